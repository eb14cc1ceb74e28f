#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using db::Value;
using dbtest::errorOf;
using dbtest::OpenDatabase;

namespace {

const char* const goodsScript
    = "CREATE GENERATOR GEN_TGOODS_ID;\n"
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
    EXPECT_EQ(seen, QStringList({ "first/one", "second/", "third/three" }));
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
    EXPECT_EQ(ids, QList<int>({ 1, 2, 3 }));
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
    // The columns are known even without a row, and reading a field then yields null instead of
    // raising an error.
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
    // arg() replaces both %1 at once, so i = 45 gives "45 AS C45": each column's value equals the
    // number in its name, and a mixed-up column shows at once.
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
    EXPECT_EQ(
        errorOf([&] { query.FieldByName("FMISSING"); }), "qryTest: Field 'FMISSING' not found");
    db::Query named(db.database, db.transaction, "qryOther");
    named.SQL().Add("SELECT FID FROM TGOODS");
    named.Open();
    EXPECT_EQ(errorOf([&] { named.FieldByName("FNAME"); }), "qryOther: Field 'FNAME' not found");
}

// The first column whose name matches case-insensitively wins, also when a
// later one matches the asked name exactly.
TEST(Query, FieldByNameTakesTheFirstMatchEvenWhenALaterOneIsExact)
{
    OpenDatabase db;
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add(
        "SELECT 1 AS \"Fid\", 2 AS FID, 3 AS \"FIDX\", 4 AS \"fidx\" FROM RDB$DATABASE");
    query.Open();
    EXPECT_EQ(query.FieldByName("FID").AsInteger(), 1);
    EXPECT_EQ(query.FieldByName("fid").AsInteger(), 1);
    EXPECT_EQ(query.FieldByName("fidx").AsInteger(), 3);
    // The whole name has to match; "FI" is only the beginning of all four.
    EXPECT_EQ(errorOf([&] { query.FieldByName("FI"); }), "qryTest: Field 'FI' not found");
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
    // The select list is missing, so the server refuses the text itself, and the failed Open must
    // not leave the query active.
    query.SQL().Add("SELECT FROM TGOODS");
    const QString refused = errorOf([&] { query.Open(); });
    EXPECT_TRUE(refused.contains("Token unknown")) << refused.toStdString();
    EXPECT_FALSE(query.Active());

    query.SQL().setText("SELECT FID FROM TGOODS");
    // The query is closed at this point, so the commit has no result of it to close and the next
    // Open meets only the inactive transaction.
    db.transaction.Commit();
    EXPECT_EQ(errorOf([&] { query.Open(); }), "Transaction is not active");
    db.transaction.StartTransaction();
    query.Open();
    db.transaction.Commit(); // closes the transaction's results first
    EXPECT_FALSE(query.Active());

    db.transaction.StartTransaction();
    query.Open();
    // The transaction was started again and not ended by the test, so the error expected below is
    // the one about the database, not the one about the transaction.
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
    // First() is left out on purpose of the check: FetchAll must not move the current row, and the
    // values of row 1 must still be right after 499 more rows came in.
    EXPECT_EQ(query.FieldByName("FID").AsInteger(), 1);
    EXPECT_EQ(query.FieldByName("FNAME").AsString(), QString(200, 'x') + "1");
}

// Rows of several megabytes in all, one of them larger than a megabyte,
// read back in any order after the whole result is in.
TEST(QueryResult, EveryRowOfALargeResultStaysReadable)
{
    OpenDatabase db(dbtest::numberedRowsScript(12000)
        + "CREATE TABLE TBIG (FID INTEGER, FDATA BLOB SUB_TYPE 0);\n"
          "SET TERM ^;\n"
          "EXECUTE BLOCK AS\n"
          "  DECLARE I INTEGER = 0;\n"
          "  DECLARE B BLOB SUB_TYPE 0;\n"
          "BEGIN\n"
          "  B = LPAD('', 8000, 'z');\n"
          "  WHILE (I < 8) DO BEGIN\n"
          "    B = B || B;\n"
          "    I = I + 1;\n"
          "  END\n"
          "  INSERT INTO TBIG VALUES (7000, :B);\n"
          "END^\n"
          "SET TERM ;^\n");
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT T.FID, T.FNAME, B.FDATA FROM T LEFT JOIN TBIG B ON B.FID = T.FID");
    query.SQL().Add("ORDER BY T.FID");
    query.Open();
    query.FetchAll();
    ASSERT_EQ(query.RecordCount(), 12000);
    const auto expectRow = [&](int id) {
        ASSERT_EQ(query.FieldByName("FID").AsInteger(), id);
        ASSERT_EQ(query.FieldByName("FNAME").AsString(), QString(200, 'x') + QString::number(id));
        ASSERT_EQ(query.FieldByName("FDATA").AsVariant().isNull(), id != 7000) << id;
    };
    int id = 0;
    for (query.First(); !query.Eof(); query.Next())
        expectRow(++id);
    EXPECT_EQ(id, 12000);
    query.First();
    expectRow(1);
    for (id = 2; id <= 7000; ++id)
        query.Next();
    expectRow(7000);
    EXPECT_EQ(query.FieldByName("FDATA").AsVariant().bytes(), QByteArray(2048000, 'z'));
}

// Values just below, at and above the length a row keeps in its short form,
// each followed by a NULL and a number that must still be found.
TEST(QueryResult, ValuesOfEveryLengthReadBackWithTheColumnsAfterThem)
{
    OpenDatabase db(dbtest::numberedRowsScript(1));
    const int lengths[] = { 0, 1, 252, 253, 254, 255, 256, 1000, 32000 };
    QStringList selects;
    for (const int length : lengths) {
        selects << QString("SELECT %1 AS FLEN, CAST(LPAD('', %1, 'a') AS VARCHAR(32000)) AS FTEXT, "
                           "CAST(NULL AS INTEGER) AS FNONE, CAST('b' AS CHAR(253)) AS FSHORT, "
                           "CAST('c' AS CHAR(254)) AS FLONG, -%1 AS FAFTER FROM RDB$DATABASE")
                       .arg(length);
    }
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add(selects.join(" UNION ALL "));
    query.Open();
    query.FetchAll();
    ASSERT_EQ(query.RecordCount(), int(std::size(lengths)));
    int row = 0;
    for (query.First(); !query.Eof(); query.Next(), ++row) {
        const int length = lengths[row];
        SCOPED_TRACE(length);
        EXPECT_EQ(query.FieldByName("FLEN").AsInteger(), length);
        EXPECT_EQ(query.FieldByName("FTEXT").AsString(), QString(length, 'a'));
        EXPECT_TRUE(query.FieldByName("FNONE").AsVariant().isNull());
        EXPECT_EQ(query.FieldByName("FSHORT").AsString(), "b" + QString(252, ' '));
        EXPECT_EQ(query.FieldByName("FLONG").AsString(), "c" + QString(253, ' '));
        EXPECT_EQ(query.FieldByName("FAFTER").AsInteger(), -length);
    }
    EXPECT_EQ(row, int(std::size(lengths)));
}

TEST(QueryResult, FailedOpenLeavesTheQueryClosedAndTheNextOpenRunsAgain)
{
    OpenDatabase db(dbtest::numberedRowsScript(1));
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT 1 / (FID - 1) AS FQUOT FROM T"); // fails at its first row
    // FID is 1, so the divisor is 0. Open fetches the first row itself, which is why the error
    // comes from here and not from a later fetch.
    const QString first = errorOf([&] { query.Open(); });
    EXPECT_TRUE(first.contains("divide by zero")) << first.toStdString();
    EXPECT_FALSE(query.Active());
    // The same message again shows that the second Open really ran the select and did not trip
    // over remains of the first.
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
    // FID 1 gives 10 / -2 = -5, FID 2 gives 10 / -1 = -10, and FID 3 divides by zero. Open
    // succeeds with the first row; FetchAll adds the second and fails on the third, so two rows
    // remain.
    query.SQL().Add("SELECT 10 / (FID - 3) AS FQUOT FROM T ORDER BY FID");
    query.Open();
    const QString error = errorOf([&] { query.FetchAll(); });
    EXPECT_TRUE(error.contains("divide by zero")) << error.toStdString();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.Fields(0).AsInteger(), -5);
    query.Next();
    EXPECT_EQ(query.Fields(0).AsInteger(), -10);
    query.Close();
    // The failed fetch must not keep the transaction from being ended.
    EXPECT_NO_THROW(db.transaction.Rollback());
}

namespace {

// A text of n times the letter, in WIN1251 (an isql literal is UTF-8, and
// LPAD's result would be too long for a VARCHAR in it).
QString letters(int n, const char* letter)
{
    // Only the expression is built here; the server does the padding. With n = 3 and "n" it yields
    // 'nnn'. The letter has to be a single character, since it is cast to VARCHAR(1).
    return QString("LPAD(CAST('' AS VARCHAR(1) CHARACTER SET WIN1251), %1, "
                   "CAST('%2' AS VARCHAR(1) CHARACTER SET WIN1251))")
        .arg(n)
        .arg(QString::fromUtf8(letter));
}

// Blobs of each kind, and the values around the length a row's text takes.
QString blobRow(int id, int n, const char* name)
{
    return QString("INSERT INTO TB VALUES (%1, %2, %3, %4, %5, '%6');\n")
        .arg(id)
        .arg(letters(n, "ж"), letters(n, "ю"), letters(n, "n"), letters(n, "b"),
            QString::fromUtf8(name));
}

const QString blobKindsTable
    = "CREATE TABLE TB (FID INTEGER, FMEMO BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,"
      " FUTF BLOB SUB_TYPE TEXT CHARACTER SET UTF8, FNONE BLOB SUB_TYPE TEXT CHARACTER SET NONE,"
      " FBIN BLOB SUB_TYPE 0, FNAME VARCHAR(10));\n"
      "INSERT INTO TB VALUES (1, 'Ёлка', 'ёжик', 'abc', x'00FF0D0A', 'один');\n"
      "INSERT INTO TB VALUES (2, NULL, NULL, NULL, NULL, NULL);\n"
      "INSERT INTO TB VALUES (3, '', '', '', '', '');\n";

const QString blobKindsScript = blobKindsTable + blobRow(4, db::Query::blobTextBytes, "ровно")
    + blobRow(5, db::Query::blobTextBytes + 1, "больше")
    + QString("INSERT INTO TB VALUES (6, %1, 'a', 'b', %2, 'длинный');\n")
          .arg(letters(30000, "z"), letters(30000, "x"));

// Only short blobs: a row's text is as wide as the longest of each column.
const QString shortBlobsScript = blobKindsTable + blobRow(4, 7, "семь");

enum class BlobReading { OneByOne, WithRow, Fitted };

// What one read of a select gave. The outer index of values and texts is the row, the inner one
// the column, in the order of names; error is empty if nothing failed.
struct ReadBack {
    QStringList names;
    std::vector<std::vector<Value>> values;
    std::vector<QStringList> texts;
    QString error;
};

ReadBack readEveryField(OpenDatabase& db, const QString& select, BlobReading reading)
{
    ReadBack out;
    out.error = errorOf([&] {
        db::Query query(db.database, db.transaction, "qryTest");
        query.setBlobsWithRow(reading != BlobReading::OneByOne);
        query.setBlobTextFitted(reading == BlobReading::Fitted);
        query.SQL().setText(select);
        query.Open();
        query.FetchAll();
        for (int i = 0; i < query.FieldCount(); ++i)
            out.names << query.Fields(i).FieldName();
        for (query.First(); !query.Eof(); query.Next()) {
            out.values.emplace_back();
            out.texts.emplace_back();
            for (int i = 0; i < query.FieldCount(); ++i) {
                out.values.back().push_back(query.Fields(i).AsVariant());
                out.texts.back() << query.Fields(i).AsString();
            }
        }
    });
    return out;
}

} // namespace

// Read with their row (in a text as wide as the server says the longest
// blob is, or the widest) or one by one, the blobs give the same names,
// values and texts; texts the row cannot carry them in are read as they are.
TEST(QueryBlobsWithRow, ReadAsOneByOne)
{
    const struct {
        const QString& script;
        std::size_t rows;
    } shops[] = { { blobKindsScript, 6 }, { shortBlobsScript, 4 } };
    for (const auto& shop : shops) {
        SCOPED_TRACE(shop.rows);
        OpenDatabase db(shop.script);
        for (const QString& select : { QString("SELECT * FROM TB ORDER BY FID"),
                 QString("SELECT FNAME, FBIN AS \"Bin \"\"x\"\"\", FUTF FROM TB ORDER BY FID DESC"),
                 QString("SELECT FMEMO, FMEMO FROM TB"), QString("SELECT * FROM TB;"),
                 QString("SELECT * FROM TB WHERE FID = 2") }) {
            SCOPED_TRACE(select.toStdString());
            const ReadBack oneByOne = readEveryField(db, select, BlobReading::OneByOne);
            ASSERT_EQ(oneByOne.error, "");
            ASSERT_EQ(oneByOne.values.size(), select.contains("FID = 2") ? 1u : shop.rows);
            for (BlobReading reading : { BlobReading::WithRow, BlobReading::Fitted }) {
                const ReadBack withRow = readEveryField(db, select, reading);
                EXPECT_EQ(withRow.error, "");
                EXPECT_EQ(withRow.names, oneByOne.names);
                EXPECT_EQ(withRow.values, oneByOne.values);
                EXPECT_EQ(withRow.texts, oneByOne.texts);
            }
        }
    }
    OpenDatabase db(blobKindsScript);
    const ReadBack all = readEveryField(db, "SELECT * FROM TB ORDER BY FID", BlobReading::Fitted);
    EXPECT_EQ(all.values[1][1], Value::null());         // NULL stays NULL
    EXPECT_EQ(all.values[2][4], Value(QByteArray(""))); // an empty binary blob stays empty
    EXPECT_EQ(all.values[0][2], Value(QString("ёжик")));
    EXPECT_EQ(all.values[5][1].text().size(), 30000);
}

// A character the connection's set lacks fails the read the same way.
TEST(QueryBlobsWithRow, FailsAsOneByOne)
{
    OpenDatabase db("CREATE TABLE TB (FID INTEGER, FUTF BLOB SUB_TYPE TEXT CHARACTER SET UTF8);\n"
                    "INSERT INTO TB VALUES (1, 'ok');\n"
                    "INSERT INTO TB VALUES (2, _UTF8 x'E4B8AD');\n");
    const QString select = "SELECT * FROM TB ORDER BY FID";
    const ReadBack oneByOne = readEveryField(db, select, BlobReading::OneByOne);
    EXPECT_NE(oneByOne.error, "");
    for (BlobReading reading : { BlobReading::WithRow, BlobReading::Fitted }) {
        const ReadBack withRow = readEveryField(db, select, reading);
        EXPECT_EQ(withRow.error, oneByOne.error);
        EXPECT_EQ(withRow.values, oneByOne.values);
    }
}

// The rows may differ from those the server measured the blobs over (here
// a generator draws how many there are): a blob longer than it said is
// still read whole.
TEST(QueryBlobsWithRow, ABlobLongerThanMeasuredIsReadWhole)
{
    OpenDatabase db(
        "CREATE GENERATOR G;\n"
        "CREATE TABLE TB (FID INTEGER, FMEMO BLOB SUB_TYPE TEXT CHARACTER SET WIN1251);\n"
        "INSERT INTO TB VALUES (1, 'abc');\n"
        "INSERT INTO TB VALUES (2, "
        + letters(1000, "щ") + ");\n");
    const ReadBack read = readEveryField(
        db, "SELECT * FROM TB ORDER BY FID ROWS (GEN_ID(G, 1))", BlobReading::Fitted);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.values.size(), 2u); // the measuring saw one row, the reading two
    EXPECT_EQ(read.values[0][1], Value(QString("abc")));
    EXPECT_EQ(read.values[1][1], Value(QString(1000, QChar(0x0449))));
}

namespace {

// Starts with First(), so the position the query had does not matter, and leaves it at the end.
// Rows not fetched yet are brought in by Next.
std::vector<std::vector<Value>> rowsOf(db::Query& query)
{
    std::vector<std::vector<Value>> rows;
    for (query.First(); !query.Eof(); query.Next()) {
        rows.emplace_back();
        for (int i = 0; i < query.FieldCount(); ++i)
            rows.back().push_back(query.Fields(i).AsVariant());
    }
    return rows;
}

} // namespace

// The next result is read while the caller goes over the current one and
// writes on another connection; the Open of that text takes it whole.
TEST(QueryPrefetch, TheNextOpenTakesTheResultReadMeanwhile)
{
    OpenDatabase db(blobKindsScript + goodsScript);
    OpenDatabase other("CREATE TABLE W (ID INTEGER);\n");
    const QString next = "SELECT * FROM TB ORDER BY FID";
    db::Query plain(db.database, db.transaction, "qryPlain");
    plain.SQL().setText(next);
    plain.Open();
    plain.FetchAll();

    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().setText("SELECT * FROM TGOODS ORDER BY FID");
    query.Open();
    query.FetchAll();
    query.prefetch(next);
    for (query.First(); !query.Eof(); query.Next())
        dbtest::executeImmediate(other.transaction,
            QString("INSERT INTO W VALUES (%1)").arg(query.Fields(0).AsInteger()));
    EXPECT_EQ(query.Fields(0).AsInteger(), 3); // the current result is still there

    query.SQL().setText(next);
    query.Open();
    // The plain read, the first result and the read ahead: nothing read again.
    EXPECT_EQ(db.database.executesSent(), 3);
    EXPECT_EQ(query.RecordCount(), 6);
    EXPECT_EQ(query.Fields(0).FieldName(), "FID");
    EXPECT_EQ(rowsOf(query), rowsOf(plain));
    EXPECT_EQ(dbtest::selectInteger(other.transaction, "SELECT COUNT(*) FROM W"), 3);
}

// Texts read ahead one after another: each Open takes its own, in turn or
// passing over one, and a prefetch of the texts still waiting goes on with
// them; nothing is read twice.
TEST(QueryPrefetch, TheOpensTakeTheTextsReadOneAfterAnother)
{
    OpenDatabase db(goodsScript);
    const QString first = "SELECT FID FROM TGOODS WHERE FID = 1";
    const QString second = "SELECT FID FROM TGOODS WHERE FID = 2";
    const QString third = "SELECT FID FROM TGOODS WHERE FID = 3";
    db::Query query(db.database, db.transaction, "qryTest");
    query.prefetch(QStringList { first, second, third });
    EXPECT_EQ(query.prefetchText(), first);

    query.SQL().setText(first);
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
    query.Close();
    query.prefetch(QStringList { second, third }); // the same readings go on
    EXPECT_EQ(query.prefetchText(), second);

    query.SQL().setText(third); // the second is passed over
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.Fields(0).AsInteger(), 3);
    EXPECT_EQ(query.prefetchText(), QString());
    EXPECT_EQ(db.database.executesSent(), 3);

    query.Close();
    query.SQL().setText(second); // read again by its Open, the reading dropped
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 2);
    EXPECT_EQ(db.database.executesSent(), 4);
}

// Held, no reading begins while the caller uses the connection itself; the
// readings then go on, and each Open still takes its own.
TEST(QueryPrefetch, HeldItLeavesTheConnectionToTheCaller)
{
    OpenDatabase db(goodsScript);
    QStringList texts;
    for (int fid = 1; fid <= 3; ++fid)
        texts << QString("SELECT FNAME FROM TGOODS WHERE FID = %1").arg(fid);
    db::Query query(db.database, db.transaction, "qryTest");
    query.prefetch(texts);
    query.holdPrefetch();
    const long long begun = db.database.executesSent();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(db.database.executesSent(), begun);
    db::Query own(db.database, db.transaction, "qryOwn");
    own.SQL().setText("SELECT COUNT(*) FROM TGOODS");
    own.Open();
    EXPECT_EQ(own.Fields(0).AsInteger(), 3);
    query.resumePrefetch();

    QStringList names;
    for (const QString& text : texts) {
        query.Close();
        query.SQL().setText(text);
        query.Open();
        names << query.Fields(0).AsString();
    }
    EXPECT_EQ(names, QStringList({ "first", "second", "third" }));
    EXPECT_EQ(db.database.executesSent(), 4); // three read ahead, the count
}

// After a reading that fails, its Open raises the error the Open itself
// would have; the texts after it are left to their Opens, which read them.
TEST(QueryPrefetch, AfterAFailedReadingTheRestAreReadByTheirOpens)
{
    OpenDatabase db(goodsScript);
    const QString missing = "SELECT * FROM NO_SUCH_TABLE";
    const QString after = "SELECT FID FROM TGOODS ORDER BY FID";
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().setText(missing);
    const QString openError = errorOf([&] { query.Open(); });
    ASSERT_NE(openError, "");

    query.prefetch(QStringList { missing, after });
    EXPECT_EQ(errorOf([&] { query.Open(); }), openError);
    EXPECT_EQ(query.prefetchText(), after);
    query.SQL().setText(after);
    query.Open();
    query.FetchAll();
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
}

// A prefetch that fails raises nothing until its text is opened, and then
// the error the Open itself would have raised; another text drops it.
TEST(QueryPrefetch, FailsWhereTheOpenWouldAndGivesWayToAnotherText)
{
    OpenDatabase db(goodsScript);
    db::Query query(db.database, db.transaction, "qryTest");
    const QString missing = "SELECT * FROM NO_SUCH_TABLE";
    // Gets the message of an ordinary Open first. It must not be empty, or the comparisons below
    // would also hold for an Open that raises nothing.
    query.SQL().setText(missing);
    const QString openError = errorOf([&] { query.Open(); });
    ASSERT_NE(openError, "");

    // Stands outside errorOf: an exception thrown here would fail the test.
    query.prefetch(missing);
    EXPECT_EQ(errorOf([&] { query.Open(); }), openError);
    EXPECT_FALSE(query.Active());

    query.prefetch(missing);
    // The goods select has to run normally, untouched by the failed prefetch that is still
    // pending.
    query.SQL().setText("SELECT * FROM TGOODS ORDER BY FID");
    query.Open();
    query.FetchAll();
    EXPECT_EQ(query.RecordCount(), 3);
    query.SQL().setText(missing); // the dropped prefetch is not taken
    EXPECT_EQ(errorOf([&] { query.Open(); }), openError);
}
