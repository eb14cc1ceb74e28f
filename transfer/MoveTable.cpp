#include "transfer/Transfer.h"

#include "transfer/Identifier.h"
#include "transfer/RowHelpers.h"

#include <QStringList>

namespace {

QStringList resultColumnNames(const db::Query& qry)
{
    QStringList names;
    names.reserve(qry.FieldCount());
    for (int i = 0; i < qry.FieldCount(); ++i)
        names.append(qry.Fields(i).FieldName());
    return names;
}

// Column names come from the old database and are written into the INSERT's
// text, so each must be a plain identifier that can only name a column.
// They are checked when that text is first needed: a table without rows
// writes no statement and is not refused.
void requireColumnIdentifiers(const QStringList& columns, const QString& tableName)
{
    for (const QString& name : columns) {
        transfer::requireRegularIdentifier(name,
            QStringLiteral("Имя столбца \"%1\" таблицы %2 не является допустимым "
                           "идентификатором")
                .arg(transfer::withoutTrailingBlanks(name), tableName));
    }
}

} // namespace

void Transfer::MoveTable(const QString& tableName)
{
    db::Query& qry = objects_.qryOldReading;
    db::Sql& sql = objects_.sqlNewWriting;

    log_.AddLog(QStringLiteral("Подготовка таблицы ") + tableName, 0);
    transfer::openWholeResult(qry, QStringLiteral("SELECT * FROM ") + tableName);

    const QStringList columns = resultColumnNames(qry);
    const QString insertLine = QStringLiteral("INSERT INTO ") + tableName + QLatin1Char(' ');
    const QString columnLine
        = QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString valuesLine = QStringLiteral("VALUES (:VIN_")
        + columns.join(QStringLiteral(", :VIN_")) + QLatin1Char(')');
    const bool logsRows = !columns.isEmpty() && columns.front() == QLatin1String("FID");

    bool columnsChecked = false;
    transfer::forEachRow(qry, [&] {
        if (logsRows) {
            const QString id = qry.FieldByName(columns.front()).AsString();
            log_.AddLog(QStringLiteral("Перенос записи: ") + id, 1);
        }
        if (!columnsChecked) {
            requireColumnIdentifiers(columns, tableName);
            columnsChecked = true;
        }
        transfer::setLines(sql, { insertLine, columnLine, valuesLine });
        for (const QString& column : columns)
            sql.ParamByName(QStringLiteral("VIN_") + column)
                .setAsVariant(qry.FieldByName(column).AsVariant());
        sql.ExecQuery();
    });
    log_.AddLog(transfer::ok, 1);
}
