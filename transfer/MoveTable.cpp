#include "transfer/Transfer.h"

#include "transfer/CopyDescription.h"
#include "transfer/Identifier.h"
#include "transfer/RowHelpers.h"
#include "transfer/RowLookup.h"

#include <QStringList>

#include <vector>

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

    const transfer::CopyStep& step = transfer::stepOfKind(transfer::StepKind::Generic);
    log_.AddLog(QString::fromUtf8(step.heading) + tableName, 0);
    openStepResult(transfer::tableSelect(tableName));

    const QStringList columns = resultColumnNames(qry);
    const QString insertLine = QStringLiteral("INSERT INTO ") + tableName + QLatin1Char(' ');
    const QString columnLine
        = QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString valuesLine = QStringLiteral("VALUES (:VIN_")
        + columns.join(QStringLiteral(", :VIN_")) + QLatin1Char(')');
    const QString rowLinePrefix = QString::fromUtf8(step.rowLinePrefix);
    const bool logsRows
        = !columns.isEmpty() && columns.front() == QLatin1String(step.rowLineColumn);

    // Looked up by name at the first row; by position after it.
    std::vector<db::Param> params;
    std::vector<int> fieldIndexes;
    transfer::forEachInsertedRow(
        qry, sql, log_, insertMode(), steps_, [&](transfer::RowInserter& rows) {
            if (logsRows)
                rows.logRow(rowLinePrefix, qry.Fields(0).AsString(), 1);
            if (params.empty()) {
                requireColumnIdentifiers(columns, tableName);
                transfer::setLines(sql, { insertLine, columnLine, valuesLine });
                for (const QString& column : columns) {
                    params.push_back(sql.ParamByName(QStringLiteral("VIN_") + column));
                    fieldIndexes.push_back(qry.FieldIndex(column));
                }
            }
            for (std::size_t i = 0; i < params.size(); ++i)
                transfer::setSent(params[i],
                    transfer::readAs(qry.Fields(fieldIndexes[i]), transfer::ReadMode::Typed),
                    transfer::ReadMode::Typed);
            rows.insert();
        });
    log_.AddLog(transfer::ok, 1);
}
