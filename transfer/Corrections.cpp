/*
 * Runs the two corrections on rows already in the new database, with texts taken from the step
 * description. Each must follow the copy of its table, or it finds no rows to rewrite.
 */
#include "transfer/Transfer.h"

#include "transfer/CopyDescription.h"
#include "transfer/RowHelpers.h"

namespace {

// The statements in their order: a later one reads what the earlier left.
void runCorrection(const transfer::CopyStep& step, db::Sql& sql, LogSink& log)
{
    log.AddLog(QString::fromUtf8(step.stepLine), 1);
    for (const transfer::CorrectionStatement& statement : step.corrections) {
        transfer::executeLines(
            sql, { QLatin1String(statement.firstLine), QLatin1String(statement.secondLine) });
    }
}

} // namespace

// Must run once per copy: a second run would halve the types again, turning 5 into 2 and then 1.
void Transfer::acChangeGoodsTypeExecute()
{
    runCorrection(
        transfer::stepOfKind(transfer::StepKind::GoodsCorrection), objects_.sqlNewWriting, log_);
}

void Transfer::acDOCUMTITLESchangeNonCasheExecute()
{
    runCorrection(transfer::stepOfKind(transfer::StepKind::SettlementCorrection),
        objects_.sqlNewWriting, log_);
}
