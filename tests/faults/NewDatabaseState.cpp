/*
 * Reads a database into plain values that a test can hold and compare after the connection is
 * gone. One query object in one transaction serves the listed tables, the role members and the
 * check for one constraint, each select passing through the same helper. The overload for a
 * temporary file only supplies its connection name.
 */
#include "tests/faults/NewDatabaseState.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/support/Connect.h"
#include "transfer/Transfer.h"

namespace faulttest {
namespace {

const QStringList filledTables { "TUSERS", "TUSERSCONFIG", "TUNITS", "TWARRANTY", "TPERSON",
    "TGOODSGROOP", "TGOODS", "TSTORE", "TDOCUMTITLES", "TDOCUMCONTENT", "TPACK", "TPAYMENTS",
    "TCONTRACT" };

std::vector<std::vector<db::Value>> rowsOf(db::Query& query, const QString& select)
{
    query.SQL().Clear();
    query.SQL().Add(select);
    query.Open();
    // The loop below is bounded by RecordCount(), so the whole result is fetched before it is
    // counted.
    query.FetchAll();
    query.First();
    std::vector<std::vector<db::Value>> rows;
    for (int row = 0; row < query.RecordCount(); ++row) {
        std::vector<db::Value> values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values.push_back(query.Fields(i).AsVariant());
        rows.push_back(std::move(values));
        query.Next();
    }
    // Closed here because the caller hands the same query in again for its next select.
    query.Close();
    return rows;
}

} // namespace

NewDatabaseState newDatabaseState(const QString& connectionName)
{
    db::Database database;
    testsupport::connectTo(database, connectionName);
    db::Transaction reading(database, trOldReadingParams, trOldReadingDefault);
    reading.StartTransaction();
    db::Query query(database, reading, "qryState");

    NewDatabaseState state;
    for (const QString& table : filledTables)
        state.tables[table] = rowsOf(query, "SELECT * FROM " + table + " ORDER BY 1");
    for (const auto& row : rowsOf(query,
             "SELECT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES "
             "WHERE RDB$RELATION_NAME = 'RUSER' AND RDB$PRIVILEGE = 'M' ORDER BY 1"))
        state.ruserGrantees << row.at(0).text();
    // The select yields a row only if the constraint exists, so a non-empty result means it is
    // present.
    state.parentKeyPresent = !rowsOf(query,
        "SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1'")
                                   .empty();
    reading.Commit();
    return state;
}

NewDatabaseState newDatabaseState(const testsupport::TempDatabase& file)
{
    return newDatabaseState(file.connectionName());
}

// Grantees and the constraint do not count: tables of 2, 0 and 3 rows give 5.
std::size_t rowCount(const NewDatabaseState& state)
{
    std::size_t count = 0;
    for (const auto& [table, rows] : state.tables)
        count += rows.size();
    return count;
}

} // namespace faulttest
