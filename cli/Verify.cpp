#include "cli/Verify.h"

#include "db/Transaction.h"
#include "transfer/CopyDescription.h"
#include "transfer/LostConnection.h"
#include "transfer/TransactionWords.h"

namespace {

std::vector<TableComparison> compareTables(db::Database& dbOld, db::Database& dbNew, QDate today)
{
    db::Transaction trOld(dbOld, snapshotReadWords, db::DefaultAction::Commit);
    db::Transaction trNew(dbNew, snapshotReadWords, db::DefaultAction::Commit);
    trOld.StartTransaction();
    trNew.StartTransaction();
    const transfer::ComparedDatabases databases { dbOld, trOld, dbNew, trNew };
    std::vector<TableComparison> tables;
    for (const QString& table : transfer::copiedTables())
        tables.push_back(
            transfer::verifyCopiedTable(*transfer::copyStepOf(table), databases, today));
    tables.push_back(transfer::verifyUserSettings(databases));
    tables.push_back(transfer::verifyRoleGrants(databases));
    tables.push_back(transfer::verifyGenerators(databases));
    trNew.Commit();
    trOld.Commit();
    return tables;
}

} // namespace

std::vector<TableComparison> verifyTransfer(db::Database& dbOld, db::Database& dbNew, QDate today)
{
    try {
        return compareTables(dbOld, dbNew, today);
    } catch (const std::exception&) {
        transfer::rethrowNamingLostConnection(dbOld, dbNew);
    }
}

QString formatComparison(const std::vector<TableComparison>& tables)
{
    const QString row = QStringLiteral("%1 %2 %3 %4  %5\n");
    QString text = row.arg(QStringLiteral("Таблица"), -14)
                       .arg(QStringLiteral("Строк было"), 11)
                       .arg(QStringLiteral("Строк стало"), 11)
                       .arg(QStringLiteral("Столбцов"), 8)
                       .arg(QStringLiteral("Расхождения"));
    for (const TableComparison& table : tables) {
        text += row.arg(table.table, -14)
                    .arg(table.oldRows, 11)
                    .arg(table.newRows, 11)
                    .arg(table.columnsChecked, 8)
                    .arg(table.differences.isEmpty() ? QStringLiteral("нет")
                                                     : table.differences.join(QStringLiteral(", ")));
    }
    return text;
}
