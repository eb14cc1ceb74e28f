/*
 * Takes a snapshot of a database that can be compared with another through ==. One RowReader
 * serves all the queries, so they share a single connection and transaction.
 */
#include "tests/support/NewDatabaseState.h"

#include "tests/support/Rows.h"

namespace testsupport {

const QStringList filledTables { "TUSERS", "TUSERSCONFIG", "TUNITS", "TWARRANTY", "TPERSON",
    "TGOODSGROOP", "TGOODS", "TSTORE", "TDOCUMTITLES", "TDOCUMCONTENT", "TPACK", "TPAYMENTS",
    "TCONTRACT" };

NewDatabaseState newDatabaseState(const QString& connectionName)
{
    RowReader reader(connectionName);
    NewDatabaseState state;
    // Snapshots compare rows by position, hence the sorting. ORDER BY 1, 2 needs at least two
    // columns in each table listed.
    for (const QString& table : filledTables)
        state.tables[table] = reader.read("SELECT * FROM " + table + " ORDER BY 1, 2").rows;
    state.ruserGrantees = ruserGrantees(reader);
    state.parentKey = reader.read("SELECT RDB$RELATION_NAME, RDB$CONSTRAINT_TYPE "
                                  "FROM RDB$RELATION_CONSTRAINTS "
                                  "WHERE RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1'")
                          .rows;
    return state;
}

NewDatabaseState newDatabaseState(const TempDatabase& file)
{
    return newDatabaseState(file.connectionName());
}

// Counts table rows only; the role's logins and the parent key are left out.
std::size_t rowCount(const NewDatabaseState& state)
{
    std::size_t count = 0;
    for (const auto& [table, rows] : state.tables)
        count += rows.size();
    return count;
}

} // namespace testsupport
