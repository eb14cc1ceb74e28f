#include "transfer/RowHelpers.h"

namespace transfer {

void openWholeResult(db::Query& qry, const QString& selectLine)
{
    qry.SQL().Clear();
    qry.SQL().Add(selectLine);
    qry.Open();
    qry.FetchAll();
    qry.First();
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
    setLines(sql, lines);
    sql.ExecQuery();
}

} // namespace transfer
