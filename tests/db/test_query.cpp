#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

using db::Value;
using dbtest::errorOf;
using dbtest::OpenDatabase;

namespace {

const char* const goodsScript =
    "CREATE GENERATOR GEN_TGOODS_ID;\n"
    "SET GENERATOR GEN_TGOODS_ID TO 41;\n"
    "CREATE TABLE TGOODS (FID INTEGER, FNAME VARCHAR(20), FNOTE BLOB SUB_TYPE TEXT);\n"
    "INSERT INTO TGOODS VALUES (1, 'first', 'one');\n"
    "INSERT INTO TGOODS VALUES (2, 'second', NULL);\n"
    "INSERT INTO TGOODS VALUES (3, 'third', 'three');\n";

} // namespace

TEST(Query, OpenFetchAllAndMoveOverTheRows)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM TGOODS");
    query.SQL().Add("ORDER BY FID");
    query.Open();
    EXPECT_TRUE(query.Active());
    ASSERT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.Fields(0).FieldName(), "FID");
    EXPECT_EQ(query.Fields(1).FieldName(), "FNAME");
    EXPECT_EQ(query.Fields(2).FieldName(), "FNOTE");
    EXPECT_EQ(query.Fields(0).AsInteger(), 1); // the first row is there at once
    EXPECT_EQ(query.RecordCount(), 1);         // rows fetched so far
    query.FetchAll();
    EXPECT_EQ(query.RecordCount(), 3);

    QStringList seen;
    for (query.First(); !query.Eof(); query.Next())
        seen << query.FieldByName("FNAME").AsString() + "/" + query.FieldByName("FNOTE").AsString();
    EXPECT_EQ(seen, QStringList({"first/one", "second/", "third/three"}));
    // Next after the last row only marks the end: the last row stays current.
    query.Next();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.FieldByName("FID").AsInteger(), 3);
    query.First();
    EXPECT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName("FID").AsInteger(), 1);
}

TEST(Query, NextFetchesRowsNotYetRead)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT FID FROM TGOODS ORDER BY FID");
    query.Open();
    QList<int> ids;
    for (; !query.Eof(); query.Next())
        ids << query.Fields(0).AsInteger();
    EXPECT_EQ(ids, QList<int>({1, 2, 3}));
    EXPECT_EQ(query.RecordCount(), 3);
}

TEST(Query, EmptyResult)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM TGOODS WHERE FID < 0");
    query.Open();
    query.FetchAll();
    query.First();
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.FieldCount(), 3);
    EXPECT_TRUE(query.FieldByName("FID").IsNull());
}

TEST(Query, FieldNamesAsTheServerReportsThem)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT GEN_ID(GEN_TGOODS_ID, 0), FID AS \"Alias\", RDB$GENERATOR_NAME");
    query.SQL().Add("FROM RDB$GENERATORS, TGOODS WHERE RDB$GENERATOR_NAME LIKE 'GEN_%'");
    query.SQL().Add("AND FID = 1");
    query.Open();
    EXPECT_EQ(query.Fields(0).FieldName(), "GEN_ID");
    EXPECT_EQ(query.Fields(1).FieldName(), "Alias");
    EXPECT_EQ(query.Fields(2).FieldName(), "RDB$GENERATOR_NAME");
    EXPECT_EQ(query.FieldByName("GEN_ID").AsString(), "41");
    // A fixed-width system column keeps its blanks.
    EXPECT_EQ(query.FieldByName("RDB$GENERATOR_NAME").AsString(),
              QString("GEN_TGOODS_ID").leftJustified(31));
}

TEST(Query, WideResult)
{
    OpenDatabase db;
    db::Query query(db.database, db.transaction, "qryTest");
    QStringList items;
    for (int i = 1; i <= 45; ++i)
        items << QStringLiteral("%1 AS C%1").arg(i);
    query.SQL().Add("SELECT " + items.join(", ") + " FROM RDB$DATABASE");
    query.Open();
    ASSERT_EQ(query.FieldCount(), 45);
    EXPECT_EQ(query.Fields(44).FieldName(), "C45");
    EXPECT_EQ(query.FieldByName("C45").AsInteger(), 45);
    EXPECT_EQ(query.FieldByName("C1").AsInteger(), 1);
}

TEST(Query, FieldByNameIsCaseInsensitiveAndNamesTheQueryWhenMissing)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM TGOODS WHERE FID = 2");
    query.Open();
    EXPECT_EQ(query.FieldByName("fname").AsString(), "second");
    EXPECT_EQ(query.FieldByName("FName").AsString(), "second");
    EXPECT_EQ(errorOf([&] { query.FieldByName("FMISSING"); }),
              "qryTest: Field 'FMISSING' not found");
    db::Query named(db.database, db.transaction, "qryOther");
    named.SQL().Add("SELECT FID FROM TGOODS");
    named.Open();
    EXPECT_EQ(errorOf([&] { named.FieldByName("FNAME"); }), "qryOther: Field 'FNAME' not found");
}

TEST(Query, ChangingTheTextClosesTheResultAndTheNextOpenRunsTheNewText)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT FID FROM TGOODS ORDER BY FID");
    query.Open();
    query.SQL().Clear();
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(errorOf([&] { query.FieldByName("FID"); }),
              "qryTest: Cannot perform this operation on a closed dataset");
    query.SQL().Add("SELECT FNAME FROM TGOODS WHERE FID = 3");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString(), "third");
    // The same text again still closes the result and opens a fresh one.
    query.SQL().Clear();
    query.SQL().Add("SELECT FNAME FROM TGOODS WHERE FID = 3");
    EXPECT_FALSE(query.Active());
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST(Query, ErrorsOfConnectionTransactionAndText)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT FROM TGOODS");
    const QString refused = errorOf([&] { query.Open(); });
    EXPECT_TRUE(refused.contains("Token unknown")) << refused.toStdString();
    EXPECT_FALSE(query.Active());

    query.SQL().setText("SELECT FID FROM TGOODS");
    db.transaction.Commit();
    EXPECT_EQ(errorOf([&] { query.Open(); }), "Transaction is not active");
    db.transaction.StartTransaction();
    query.Open();
    db.transaction.Commit(); // closes the transaction's results first
    EXPECT_FALSE(query.Active());

    db.transaction.StartTransaction();
    query.Open();
    db.database.Close(); // frees the statement before the detach
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(errorOf([&] { query.Open(); }), "Cannot perform operation -- DB is not open");
}

TEST(Query, FetchAllReadsBlobsOfManyRows)
{
    OpenDatabase db("CREATE TABLE TNOTES (FID INTEGER, FNOTE BLOB SUB_TYPE TEXT,"
                    " FDATA BLOB SUB_TYPE 0);\n"
                    "SET TERM ^;\n"
                    "EXECUTE BLOCK AS\n"
                    "  DECLARE I INTEGER = 0;\n"
                    "  DECLARE B BLOB SUB_TYPE 0 = '';\n"
                    "BEGIN\n"
                    "  WHILE (I < 2500) DO BEGIN\n"
                    "    INSERT INTO TNOTES VALUES (:I, 'заметка ' || :I, 'short');\n"
                    "    I = I + 1;\n"
                    "  END\n"
                    "  I = 0;\n"
                    "  WHILE (I < 20) DO BEGIN\n"
                    "    B = B || LPAD('', 5000, 'x');\n"
                    "    I = I + 1;\n"
                    "  END\n"
                    "  UPDATE TNOTES SET FDATA = :B WHERE FID = 7;\n"
                    "END^\n"
                    "SET TERM ;^\n");
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM TNOTES ORDER BY FID");
    query.Open();
    query.FetchAll();
    ASSERT_EQ(query.RecordCount(), 2500);
    int checked = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        const int id = query.FieldByName("FID").AsInteger();
        ASSERT_EQ(query.FieldByName("FNOTE").AsVariant(), Value(QString("заметка %1").arg(id)));
        // One blob of several segments among many short ones.
        ASSERT_EQ(query.FieldByName("FDATA").AsVariant().bytes(),
                  id == 7 ? QByteArray(100000, 'x') : QByteArray("short"));
        ++checked;
    }
    EXPECT_EQ(checked, 2500);
}

// Results that a failure or a long fetch leaves behind: what may be read
// afterwards, and that the next Open starts clean.

TEST(QueryResult, FetchAllKeepsTheCurrentRowReadable)
{
    OpenDatabase db(dbtest::numberedRowsScript(500));
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM T ORDER BY FID");
    query.Open();
    query.FetchAll();
    ASSERT_EQ(query.RecordCount(), 500);
    EXPECT_EQ(query.FieldByName("FID").AsInteger(), 1);
    EXPECT_EQ(query.FieldByName("FNAME").AsString(), QString(200, 'x') + "1");
}

TEST(QueryResult, FailedOpenLeavesTheQueryClosedAndTheNextOpenRunsAgain)
{
    OpenDatabase db(dbtest::numberedRowsScript(1));
    db::Query query(db.database, db.transaction, "qryTest");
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
    OpenDatabase db(dbtest::numberedRowsScript(5));
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT 10 / (FID - 3) AS FQUOT FROM T ORDER BY FID");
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
