#pragma once

#include "db/Query.h"
#include "db/Sql.h"
#include "logformat/LogSink.h"
#include "transfer/RowInserter.h"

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

// forEachRow for a step that inserts row after row with one INSERT text:
// onRow(rows) logs its row's lines and inserts it through rows, in batches
// when batching is on. Whatever is pending is sent before an error of a row
// goes out and before the loop returns; the batch's block is freed with it,
// so that nothing keeps the table in use afterwards.
template <class OnRow>
void forEachInsertedRow(db::Query& qry, db::Sql& sql, LogSink& log, bool batching, OnRow&& onRow)
{
    RowInserter rows(sql, log, batching);
    forEachRow(qry, [&] {
        try {
            onRow(rows);
        } catch (...) {
            rows.sendPending(); // an earlier row refused raises its own error first
            throw;
        }
    });
    rows.sendPending();
}

// Clears the executor's text and sets it to the given lines.
void setLines(db::Sql& sql, std::initializer_list<QString> lines);
void setLines(db::Sql& sql, const QStringList& lines);

// Sets the executor to the given lines and executes it once.
void executeLines(db::Sql& sql, std::initializer_list<QString> lines);

// The current old row's fields and the executor's parameters, both by name:
// what a step that copies rows column by column reads and sets.
struct RowCopy {
    const db::Query& qry;
    db::Sql& sql;
    db::Field field(const char* name) const { return qry.FieldByName(QLatin1String(name)); }
    db::Param param(const char* name) const { return sql.ParamByName(QLatin1String(name)); }
};

} // namespace transfer
