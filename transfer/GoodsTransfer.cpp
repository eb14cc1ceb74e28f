#include "transfer/Transfer.h"

#include "transfer/CopyDescription.h"
#include "transfer/CopyRows.h"
#include "transfer/RowHelpers.h"

// The parent key is dropped while the groups go in, since the old table may
// list a child before its parent; the server checks the whole tree once the
// key is re-created. A rehearsal keeps the key in force until its groups
// are in, so that the server itself refuses, at its row, a group whose
// parent is not among them: it never commits, and the re-created key would
// only be checked at a commit.
void Transfer::acTGOODSGROOPExecute()
{
    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Groups);
    const transfer::SelfReference& parent = *step.selfReference;
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(QString::fromUtf8(step.heading), 0);
    openStepResult(transfer::readingSelect(step));
    log_.AddLog(QStringLiteral("Отключение проверки"), 0);
    if (!steps_.rehearsing())
        transfer::executeLines(sql, { parent.dropKey });

    transfer::copyDescribedRows(step, qry, sql, log_, insertMode(), steps_, today_);

    if (steps_.rehearsing())
        transfer::executeLines(sql, { parent.dropKey });
    log_.AddLog(QStringLiteral("Включение проверки"), 0);
    transfer::executeLines(sql, { parent.addKey });
    log_.AddLog(transfer::ok, 1);
}

void Transfer::acTGOODSExecute()
{
    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Goods);
    db::Query& qry = objects_.qryOldReading;

    log_.AddLog(QString::fromUtf8(step.heading), 0);
    openStepResult(transfer::readingSelect(step));
    transfer::copyDescribedRows(
        step, qry, objects_.sqlNewWriting, log_, insertMode(), steps_, today_);
    log_.AddLog(transfer::ok, 1);
}
