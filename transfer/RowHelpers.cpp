/*
 * Loads query results whole, names rows for refusal reports and sets or runs an executor's
 * statement text; firstColumnOf joins openWholeResult with forEachRow to turn a SELECT into a
 * list.
 */
#include "transfer/RowHelpers.h"

namespace transfer {

void openWholeResult(db::Query& qry, const QString& selectLine)
{
    qry.SQL().Clear();
    qry.SQL().Add(selectLine);
    qry.Open();
    qry.FetchAll();
    // forEachRow starts from the current row, so the cursor must return here after the fetch.
    qry.First();
}

QStringList firstColumnOf(
    db::Database& database, db::Transaction& transaction, const QString& selectLine)
{
    db::Query names(database, transaction, QStringLiteral("qryNames"));
    openWholeResult(names, selectLine);
    QStringList result;
    forEachRow(names, [&] { result << names.Fields(0).AsString(); });
    return result;
}

int fidIndexOf(const db::Query& qry)
{
    for (int i = 0; i < qry.FieldCount(); ++i) {
        // The match is case-sensitive: "fid" would not count.
        if (qry.Fields(i).FieldName() == QLatin1String("FID"))
            return i;
    }
    return -1;
}

QString rowKey(const db::Query& qry, int fidIndex, int row)
{
    if (fidIndex < 0)
        return QStringLiteral("#%1").arg(row);
    // Callers may be handling a row's error already; a failed key read must not replace it.
    try {
        return qry.Fields(fidIndex).AsString();
    } catch (const std::exception&) {
        return QStringLiteral("#%1").arg(row);
    }
}

void setLines(db::Sql& sql, std::initializer_list<QString> lines)
{
    sql.SQL().Clear();
    for (const QString& line : lines)
        sql.SQL().Add(line);
}

void setLines(db::Sql& sql, const QStringList& lines)
{
    sql.SQL().Clear();
    for (const QString& line : lines)
        sql.SQL().Add(line);
}

void executeLines(db::Sql& sql, std::initializer_list<QString> lines)
{
    // This replaces the executor's previous statement, which must be set again before reuse.
    setLines(sql, lines);
    sql.ExecQuery();
}

} // namespace transfer
