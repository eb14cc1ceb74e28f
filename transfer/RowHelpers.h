#pragma once

#include "db/Query.h"
#include "db/Sql.h"
#include "transfer/LogSink.h"
#include "transfer/RowInserter.h"
#include "transfer/StepTracker.h"

#include <QString>
#include <QStringList>

namespace transfer {

// The line that closes a step in the log: Cyrillic О and К.
inline const QString ok = QStringLiteral("ОК");

// Sets the reading query to one line, opens it and reads the whole result
// into memory, standing on the first row.
void openWholeResult(db::Query& qry, const QString& selectLine);

// Runs onRow once for each row of the whole result, from the row the query
// stands on, moving to the next row after each. The row count is taken
// before the first.
template <class OnRow>
void forEachRow(db::Query& qry, OnRow&& onRow)
{
    const int rowCount = qry.RecordCount();
    for (int row = 0; row < rowCount; ++row) {
        onRow();
        qry.Next();
    }
}

// The key a rehearsal names a refused row by: its FID when the result has
// one, else its place ("#1" for the first row).
QString rowKey(const db::Query& qry, int fidIndex, int row);
int fidIndexOf(const db::Query& qry); // -1 when the result has no FID

// forEachRow for a step's rows: the step's start is reported with the row
// count, each row when done; a stop request is honoured between rows; and
// while rehearsing, a row whose statements fail is reported and the next
// row follows.
template <class OnRow>
void forEachRow(db::Query& qry, StepTracker& steps, OnRow&& onRow)
{
    const int fidIndex = fidIndexOf(qry);
    int row = 0;
    steps.rowsFound(qry.RecordCount());
    forEachRow(qry, [&] {
        ++row;
        try {
            onRow();
        } catch (const std::exception& error) {
            if (!steps.refuseRow(rowKey(qry, fidIndex, row), error))
                throw;
        }
        steps.rowDone();
    });
}

// forEachRow for a step that inserts row after row with one INSERT text:
// onRow(rows) logs its row's lines and inserts it through rows as the mode
// says. Whatever is pending is sent before an error of a row goes out and
// before the loop returns, and a block sent ahead is settled before any
// error leaves the loop (a stop between rows); the batch's blocks are freed
// with it, so that nothing keeps the table in use afterwards.
template <class OnRow>
void forEachInsertedRow(
    db::Query& qry, db::Sql& sql, LogSink& log, InsertMode mode, StepTracker& steps, OnRow&& onRow)
{
    const int fidIndex = fidIndexOf(qry);
    int row = 0;
    RowInserter rows(sql, log, mode, steps);
    steps.rowsFound(qry.RecordCount());
    try {
        forEachRow(qry, [&] {
            ++row;
            if (steps.rehearsing())
                rows.keyRow(rowKey(qry, fidIndex, row));
            try {
                onRow(rows);
            } catch (const std::exception& error) {
                rows.sendPending(); // an earlier row refused raises its own error first
                if (!steps.refuseRow(rowKey(qry, fidIndex, row), error))
                    throw;
            }
            steps.rowDone();
        });
    } catch (...) {
        rows.settleSentAhead(); // a row of it refused raises its own error instead
        throw;
    }
    rows.sendPending();
}

// The first column of every row a one-line SELECT gives, as text, read
// through a query of its own in the transaction.
QStringList firstColumnOf(
    db::Database& database, db::Transaction& transaction, const QString& selectLine);

// Clears the executor's text and sets it to the given lines.
void setLines(db::Sql& sql, std::initializer_list<QString> lines);
void setLines(db::Sql& sql, const QStringList& lines);

// Sets the executor to the given lines and executes it once.
void executeLines(db::Sql& sql, std::initializer_list<QString> lines);

} // namespace transfer
