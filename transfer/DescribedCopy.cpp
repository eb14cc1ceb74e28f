#include "transfer/DescribedCopy.h"

#include "transfer/RowHelpers.h"

namespace transfer {

// Inserts the current old row as the step describes it: each parameter
// looked up before its old column, as the steps always have.
void insertDescribedRow(const CopyStep& step, RowLookup& row, RowInserter& rows,
    const Transfer::Today& today)
{
    row.setLines(step.insertLines);
    const auto field = [&](const char* name) { return row.field(name); };
    for (const ColumnCopy& column : step.columns) {
        const db::Param param = row.param(column.param);
        setSent(param, sentValue(column, field, today), column.mode);
    }
    rows.insert();
}

// A step of its own that copies every old row of its table with one INSERT
// text, a log line per row.
void copyDescribedRows(const CopyStep& step, db::Query& qry, db::Sql& sql, LogSink& log,
    bool batching, StepTracker& steps, const Transfer::Today& today)
{
    RowLookup row { qry, sql };
    forEachInsertedRow(qry, sql, log, batching, steps, [&](RowInserter& rows) {
        rows.logRow(QString::fromUtf8(step.rowLinePrefix) + row.field(step.rowLineColumn).AsString(),
            1);
        insertDescribedRow(step, row, rows, today);
    });
}

} // namespace transfer
