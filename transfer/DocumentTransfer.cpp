/*
 * Copies document titles to the new database; the reading result is opened first because the copy
 * starts from its current row, and an escaping exception skips the closing ok line.
 */
#include "transfer/Transfer.h"

#include "transfer/CopyDescription.h"
#include "transfer/CopyRows.h"
#include "transfer/RowHelpers.h"

void Transfer::acTDOCUMTITLESExecute()
{
    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Documents);
    db::Query& qry = objects_.qryOldReading;

    log_.AddLog(QString::fromUtf8(step.heading), 0);
    openStepResult(transfer::readingSelect(step));
    transfer::copyDescribedRows(
        step, qry, objects_.sqlNewWriting, log_, insertMode(), steps_, today_);
    log_.AddLog(transfer::ok, 1);
}
