/*
 * Compares the two databases through one transaction on each, gathering a result per copied table,
 * then one each for settings, grants and generators.
 */
#include "transfer/Verification.h"

#include "db/Transaction.h"
#include "transfer/CopyDescription.h"
#include "transfer/LostConnection.h"
#include "transfer/TransactionWords.h"

namespace transfer {

namespace {

std::vector<TableComparison> compareTables(db::Database& dbOld, db::Database& dbNew, QDate today)
{
    db::Transaction trOld(dbOld, snapshotReadWords, db::DefaultAction::Commit);
    db::Transaction trNew(dbNew, snapshotReadWords, db::DefaultAction::Commit);
    // Both start before the first comparison and end after the last, so all results come from the
    // same pair of transactions.
    trOld.StartTransaction();
    trNew.StartTransaction();
    const ComparedDatabases databases { dbOld, trOld, dbNew, trNew };
    std::vector<TableComparison> tables;
    for (const QString& table : copiedTables())
        tables.push_back(verifyCopiedTable(*copyStepOf(table), databases, today));
    tables.push_back(verifyUserSettings(databases));
    tables.push_back(verifyRoleGrants(databases));
    tables.push_back(verifyGenerators(databases));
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
        // Belongs inside the handler: it is passed no error and works on the one being handled.
        rethrowNamingLostConnection(dbOld, dbNew);
    }
}

} // namespace transfer
