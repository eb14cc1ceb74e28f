/*
 * Reads a database back into values that tests can compare with ==. The state is gathered through
 * a single RowReader: the rows of each filled table, the grantees and the catalogue's record of
 * the parent key. The key's behaviour is probed separately, by counting through its index and by
 * trying an insert that is rolled back whatever its outcome.
 */
#include "tests/support/NewDatabaseState.h"

#include "tests/support/Connect.h"
#include "tests/support/Rows.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace testsupport {

const QStringList filledTables { "TUSERS", "TUSERSCONFIG", "TUNITS", "TWARRANTY", "TPERSON",
    "TGOODSGROOP", "TGOODS", "TSTORE", "TDOCUMTITLES", "TDOCUMCONTENT", "TPACK", "TPAYMENTS",
    "TCONTRACT" };

// Built from filledTables, which must stay defined above it in this file. mid(2) skips the first
// two names, whose selects are written out, so the order of that list matters: 2 selects plus 11
// make 13.
const QStringList sameInEveryRun = [] {
    QStringList selects { "SELECT FID, FTYPE, FLOGIN, FNAME, FLASTNAME, FPATRONIMIC FROM TUSERS "
                          "ORDER BY 1",
        "SELECT * FROM TUSERSCONFIG ORDER BY 1, 2" };
    for (const QString& table : filledTables.mid(2))
        selects << "SELECT * FROM " + table + " ORDER BY 1";
    return selects;
}();

ParentKeyGuard parentKeyGuard(const QString& connectionName)
{
    ParentKeyGuard guard;
    const Rows index = readRows(connectionName,
        "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1' AND RDB$RELATION_NAME = 'TGOODSGROOP'");
    // Without the key both answers stay false and no insert is tried.
    if (index.rows.empty())
        return guard;
    // An index whose pages were lost finds nothing, though the table has
    // the rows and the key is still listed.
    const QString indexName = index.rows.front().front().text();
    const Rows parents
        = readRows(connectionName, "SELECT COUNT(*) FROM TGOODSGROOP WHERE FIDPARENT IS NOT NULL");
    // The bound is the smallest 32-bit integer, so the condition leaves out only nulls, and the
    // PLAN forces the read through the index. With 5 child groups and an emptied index the counts
    // are 5 and 0, and the comparison fails.
    const Rows indexed = readRows(connectionName,
        "SELECT COUNT(*) FROM TGOODSGROOP WHERE FIDPARENT >= -2147483648 PLAN (TGOODSGROOP INDEX ("
            + indexName + "))");
    guard.indexFindsEveryParent = parents.rows == indexed.rows;

    db::Database database;
    connectTo(database, connectionName);
    db::Transaction writing(database,
        { db::TransactionWord::ReadCommitted, db::TransactionWord::NoRecVersion,
            db::TransactionWord::NoWait },
        db::DefaultAction::Rollback);
    writing.StartTransaction();
    db::Sql sql(database, writing, "sqlOrphan");
    // Keys no copy uses, so that no row of another transaction is in the way.
    sql.SQL().Add("INSERT INTO TGOODSGROOP (FID, FIDPARENT) VALUES (-2147483647, -2147483646)");
    try {
        sql.ExecQuery();
    } catch (const db::Error& error) {
        // An error of another kind leaves this false, as does an insert that succeeds.
        guard.refusesOrphan = error.message().contains("FOREIGN KEY");
    }
    writing.Rollback();
    return guard;
}

NewDatabaseState newDatabaseState(const QString& connectionName)
{
    RowReader reader(connectionName);
    NewDatabaseState state;
    // Rows are compared by position, so they are sorted; the second column orders rows that share
    // the first.
    for (const QString& table : filledTables)
        state.tables[table] = reader.read("SELECT * FROM " + table + " ORDER BY 1, 2").rows;
    state.ruserGrantees = ruserGrantees(reader);
    state.parentKey = reader
                          .read("SELECT RDB$RELATION_NAME, RDB$CONSTRAINT_TYPE "
                                "FROM RDB$RELATION_CONSTRAINTS "
                                "WHERE RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1'")
                          .rows;
    return state;
}

NewDatabaseState newDatabaseState(const TempDatabase& file)
{
    return newDatabaseState(file.connectionName());
}

std::size_t rowCount(const NewDatabaseState& state)
{
    std::size_t count = 0;
    for (const auto& [table, rows] : state.tables)
        count += rows.size();
    return count;
}

} // namespace testsupport
