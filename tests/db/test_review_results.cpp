// Results that a failure or a long fetch leaves behind: what may be read
// afterwards, and that the next Open or ExecQuery starts clean.

#include "db/Query.h"
#include "db/Sql.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

using dbtest::errorOf;
using dbtest::OpenDatabase;

namespace {

// Rows 1..n whose text is long enough that fetching the rest of the result
// moves the memory the first row was read into.
QString numberedRowsScript(int rows)
{
    return QStringLiteral("CREATE TABLE T (FID INTEGER, FNAME VARCHAR(210));\n"
                          "SET TERM ^;\n"
                          "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                          "  WHILE (I <= %1) DO BEGIN\n"
                          "    INSERT INTO T VALUES (:I, LPAD('', 200, 'x') || :I);\n"
                          "    I = I + 1;\n"
                          "  END\n"
                          "END^\n"
                          "SET TERM ;^\n")
        .arg(rows);
}

const char* const failingSelect = "SELECT 10 / (FID - 3) AS FQUOT FROM T ORDER BY FID";

} // namespace

TEST(QueryResult, FetchAllKeepsTheCurrentRowReadable)
{
    OpenDatabase db(numberedRowsScript(500));
    db::Query query(db.database, db.transaction);
    query.SQL().Add("SELECT * FROM T ORDER BY FID");
    query.Open();
    query.FetchAll();
    ASSERT_EQ(query.RecordCount(), 500);
    EXPECT_EQ(query.FieldByName("FID").AsInteger(), 1);
    EXPECT_EQ(query.FieldByName("FNAME").AsString(), QString(200, 'x') + "1");
}

TEST(QueryResult, FailedOpenLeavesTheQueryClosedAndTheNextOpenRunsAgain)
{
    OpenDatabase db(numberedRowsScript(1));
    db::Query query(db.database, db.transaction);
    query.SQL().Add("SELECT 1 / (FID - 1) AS FQUOT FROM T"); // fails at its first row
    const QString first = errorOf([&] { query.Open(); });
    EXPECT_TRUE(first.contains("divide by zero")) << first.toStdString();
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(errorOf([&] { query.Open(); }), first);
    EXPECT_FALSE(query.Active());
    query.SQL().setText("SELECT FID FROM T");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
}

TEST(QueryResult, RowsBeforeAFailedFetchStayReadable)
{
    OpenDatabase db(numberedRowsScript(5));
    db::Query query(db.database, db.transaction);
    query.SQL().Add(failingSelect);
    query.Open();
    const QString error = errorOf([&] { query.FetchAll(); });
    EXPECT_TRUE(error.contains("divide by zero")) << error.toStdString();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.Fields(0).AsInteger(), -5);
    query.Next();
    EXPECT_EQ(query.Fields(0).AsInteger(), -10);
    query.Close();
    EXPECT_NO_THROW(db.transaction.Rollback());
}

TEST(SqlResult, FailedSelectIsNotLeftOpen)
{
    OpenDatabase db(numberedRowsScript(3));
    db::Sql sql(db.database, db.transaction);
    sql.SQL().Add("SELECT 1 / (FID - 1) AS FQUOT FROM T WHERE FID = 1");
    const QString first = errorOf([&] { sql.ExecQuery(); });
    EXPECT_TRUE(first.contains("divide by zero")) << first.toStdString();
    EXPECT_FALSE(sql.Open());
    // The same statement again reports its own error, not "IBSQL Open".
    EXPECT_EQ(errorOf([&] { sql.ExecQuery(); }), first);
    sql.SQL().setText("SELECT FID FROM T WHERE FID = 2");
    sql.ExecQuery();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 2);
    sql.Close();
}
