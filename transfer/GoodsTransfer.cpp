#include "transfer/Transfer.h"

#include "transfer/CopyDescription.h"
#include "transfer/DescribedCopy.h"
#include "transfer/RowHelpers.h"


// The parent key is dropped while the groups go in, since the old table may
// list a child before its parent; the server checks the whole tree once the
// key is re-created.
void Transfer::acTGOODSGROOPExecute()
{
    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Groups);
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(QString::fromUtf8(step.heading), 0);
    openStepResult(transfer::readingSelect(step));
    log_.AddLog(QStringLiteral("Отключение проверки"), 0);
    transfer::executeLines(
        sql, { QStringLiteral("ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1;") });

    transfer::copyDescribedRows(step, qry, sql, log_, insertBatching_, steps_, today_);

    log_.AddLog(QStringLiteral("Включение проверки"), 0);
    transfer::executeLines(sql,
        { QStringLiteral("ALTER TABLE TGOODSGROOP ADD CONSTRAINT "
                         "FK_TGOODSGROOP_1 FOREIGN KEY (FIDPARENT) "
                         "REFERENCES TGOODSGROOP (FID);") });
    log_.AddLog(transfer::ok, 1);
}

void Transfer::acTGOODSExecute()
{
    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Goods);
    db::Query& qry = objects_.qryOldReading;

    log_.AddLog(QString::fromUtf8(step.heading), 0);
    openStepResult(transfer::readingSelect(step));
    transfer::copyDescribedRows(step, qry, objects_.sqlNewWriting, log_, insertBatching_, steps_, today_);
    log_.AddLog(transfer::ok, 1);
}
