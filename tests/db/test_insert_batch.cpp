// Rows of one INSERT sent as an EXECUTE BLOCK: the block's declarations and
// size, and what lands in the table compared with the INSERT alone.

#include "db/BlockLayout.h"
#include "db/Error.h"
#include "db/InsertBatch.h"
#include "db/Query.h"
#include "db/Sql.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/Rows.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <vector>

using db::Value;
using db::detail::BlockLayout;
using db::detail::BlockLimits;
using db::detail::InputType;

namespace {

const InputType integerInput { SQL_LONG, 0, 0, 4 };
const InputType win1251Text10 { SQL_VARYING, 52, 0, 10 };

struct DeclaredCase {
    const char* name;
    InputType input;
    const char* declared; // empty: no block can declare it
};

const DeclaredCase declaredCases[] = {
    { "smallint", { SQL_SHORT, 0, 0, 2 }, "SMALLINT" },
    { "bigint", { SQL_INT64, 0, 0, 8 }, "BIGINT" },
    { "numeric kept in 16 bits", { SQL_SHORT, 1, -2, 2 }, "NUMERIC(4,2)" },
    { "numeric kept in 32 bits", { SQL_LONG, 1, -3, 4 }, "NUMERIC(9,3)" },
    { "numeric kept in 64 bits", { SQL_INT64, 1, -4, 8 }, "NUMERIC(18,4)" },
    { "decimal kept in 32 bits", { SQL_LONG, 2, -2, 4 }, "DECIMAL(9,2)" },
    { "decimal in 16 bits does not exist", { SQL_SHORT, 2, -2, 2 }, "" },
    { "scaled integer of no kind", { SQL_LONG, 0, -2, 4 }, "" },
    { "double", { SQL_DOUBLE, 0, 0, 8 }, "DOUBLE PRECISION" },
    { "time stamp", { SQL_TIMESTAMP, 0, 0, 8 }, "TIMESTAMP" },
    { "characters of one byte", { SQL_TEXT, 52, 0, 5 }, "CHAR(5) CHARACTER SET WIN1251" },
    { "characters of four bytes", { SQL_VARYING, 4, 0, 40 }, "VARCHAR(10) CHARACTER SET UTF8" },
    { "length no whole number of characters", { SQL_VARYING, 4, 0, 10 }, "" },
    { "a collation other than the set's own", { SQL_VARYING, 52 | (1 << 8), 0, 10 }, "" },
    { "character set not known", { SQL_VARYING, 99, 0, 10 }, "" },
    { "blob", { SQL_BLOB, 1, 0, 8 }, "" },
};

void PrintTo(const DeclaredCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeclaredType : public testing::TestWithParam<DeclaredCase> { };

TEST_P(DeclaredType, MatchesTheDescription)
{
    EXPECT_EQ(db::detail::declaredType(GetParam().input), QString::fromUtf8(GetParam().declared));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DeclaredType, testing::ValuesIn(declaredCases), testsupport::NameField());

struct BlobCase {
    const char* name;
    InputType blob;
    std::size_t blobBytes;
    const char* declared; // empty: the row goes alone
};

const BlobCase blobCases[] = {
    { "text of the blob's set", { SQL_BLOB, 1, 52, 8 }, 1024,
        "VARCHAR(1024) CHARACTER SET WIN1251" },
    { "whole characters of four bytes", { SQL_BLOB, 1, 4, 8 }, 1023,
        "VARCHAR(255) CHARACTER SET UTF8" },
    { "binary as octets", { SQL_BLOB, 0, 0, 8 }, 256, "VARCHAR(256) CHARACTER SET OCTETS" },
    { "no more than a VARCHAR holds", { SQL_BLOB, 0, 0, 8 }, 70000,
        "VARCHAR(32765) CHARACTER SET OCTETS" },
    { "another subtype", { SQL_BLOB, 2, 0, 8 }, 1024, "" },
    { "a set not known", { SQL_BLOB, 1, 99, 8 }, 1024, "" },
    { "no room given", { SQL_BLOB, 1, 52, 8 }, 0, "" },
};

void PrintTo(const BlobCase& c, std::ostream* out)
{
    *out << c.name;
}

class BlobInput : public testing::TestWithParam<BlobCase> { };

TEST_P(BlobInput, IsDeclaredAsATextTheInsertAssigns)
{
    const BlobCase& c = GetParam();
    const auto layout = BlockLayout::make(db::rewriteParamMarkers("INSERT INTO T VALUES (:A, :B)"),
        { integerInput, c.blob }, { 128, 1'000'000, 32767, 65535 }, c.blobBytes);
    EXPECT_EQ(layout ? layout->text(1).section(", P0_1 ", 1).section(" = ?", 0, 0) : QString(),
        QString::fromUtf8(c.declared));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlobInput, testing::ValuesIn(blobCases), testsupport::NameField());

TEST(BlockLayout, WritesTheInsertOncePerRowWithItsInputs)
{
    const auto layout
        = BlockLayout::make(db::rewriteParamMarkers("INSERT INTO T (A, B)\nVALUES (:X, :Y)"),
            { integerInput, win1251Text10 });
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->text(2),
        "EXECUTE BLOCK (\n"
        "P0_0 INTEGER = ?, P0_1 VARCHAR(10) CHARACTER SET WIN1251 = ?,\n"
        "P1_0 INTEGER = ?, P1_1 VARCHAR(10) CHARACTER SET WIN1251 = ?,\n"
        "N INTEGER = ?\n"
        ")\nAS\nBEGIN\n"
        "IF (N > 0) THEN\nINSERT INTO T (A, B)\nVALUES (:P0_0, :P0_1);\n"
        "IF (N > 1) THEN\nINSERT INTO T (A, B)\nVALUES (:P1_0, :P1_1);\n"
        "END");
}

struct LimitCase {
    const char* name;
    std::vector<InputType> inputs;
    BlockLimits limits;
    int rows; // 0: no block
};

const LimitCase limitCases[] = {
    { "small rows stop at the most rows a block is given", { integerInput, win1251Text10 }, {},
        128 },
    // Each text takes 1002 bytes, aligned 1008, and 8 for its NULL flag:
    // 1 MB holds 103 rows of ten.
    { "long texts fill the message", std::vector<InputType>(10, { SQL_VARYING, 52, 0, 1000 }), {},
        103 },
    // A number may come as a text: 42 bytes, aligned 48, and 8.
    { "a number keeps room for its text", std::vector<InputType>(200, integerInput), {}, 93 },
    // The count of rows to insert is one input more.
    { "many inputs reach the number of parameters", std::vector<InputType>(3, integerInput),
        { 1000, 10'000'000, 1000, 10'000'000 }, 333 },
    { "inputs and the count fill the parameters", std::vector<InputType>(3, integerInput),
        { 1000, 10'000'000, 999, 10'000'000 }, 332 },
    { "one row is no block", std::vector<InputType>(20, { SQL_VARYING, 52, 0, 32000 }), {}, 0 },
    { "a blob is no block", { integerInput, { SQL_BLOB, 1, 0, 8 } }, {}, 0 },
};

void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

class LayoutLimits : public testing::TestWithParam<LimitCase> { };

TEST_P(LayoutLimits, GiveTheRowsOfOneBlock)
{
    const LimitCase& c = GetParam();
    QString insert = "INSERT INTO T VALUES (:A0";
    for (std::size_t i = 1; i < c.inputs.size(); ++i)
        insert += QString(", :A%1").arg(i);
    const auto layout
        = BlockLayout::make(db::rewriteParamMarkers(insert + ")"), c.inputs, c.limits);
    EXPECT_EQ(layout ? layout->rows() : 0, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutLimits, testing::ValuesIn(limitCases), testsupport::NameField());

TEST(BlockLayout, StopsWhereTheTextWouldPassItsLimit)
{
    BlockLimits limits;
    limits.textBytes = 2000;
    const auto layout = BlockLayout::make(
        db::rewriteParamMarkers("INSERT INTO TABLE_WITH_A_LONG_NAME (COLUMN_ONE, COLUMN_TWO) "
                                "VALUES (:FIRST_VALUE, :SECOND_VALUE)"),
        { integerInput, win1251Text10 }, limits);
    ASSERT_TRUE(layout);
    EXPECT_LE(layout->text(layout->rows()).size(), 2000);
    EXPECT_GT(layout->text(layout->rows() + 1).size(), 2000);
}

TEST(BlockLayout, NeedsOneTypePerMarker)
{
    EXPECT_FALSE(BlockLayout::make(
        db::rewriteParamMarkers("INSERT INTO T VALUES (:A, :B)"), { integerInput }));
}

// Every type a block declares, and the ways values reach it: in their own
// type, as text, NULL.
const char* const everyTypeColumns
    = "(FID INTEGER, FS SMALLINT, FB BIGINT, FN4 NUMERIC(4,2), FN9 NUMERIC(9,3),"
      " FN18 NUMERIC(18,4), FD4 DECIMAL(4,2), FD18 DECIMAL(18,2), FF FLOAT, FDBL DOUBLE PRECISION,"
      " FDATE DATE, FTIME TIME, FTS TIMESTAMP, FBOOL BOOLEAN, FCHAR CHAR(5), FVC VARCHAR(10),"
      " FUTF VARCHAR(10) CHARACTER SET UTF8, FOCT CHAR(3) CHARACTER SET OCTETS,"
      " FNONE VARCHAR(5) CHARACTER SET NONE)";
const QStringList everyTypeNames { "FID", "FS", "FB", "FN4", "FN9", "FN18", "FD4", "FD18", "FF",
    "FDBL", "FDATE", "FTIME", "FTS", "FBOOL", "FCHAR", "FVC", "FUTF", "FOCT", "FNONE" };

using Row = std::vector<Value>;

db::DateTime stamp(int days, unsigned fractions)
{
    return db::DateTime { db::DateTime::Kind::Timestamp, days, fractions };
}

std::vector<Row> everyTypeRows()
{
    const Row typed { 1, 7, std::int64_t { 1 } << 40, db::Decimal { -1234, 2 },
        db::Decimal { 123456789, 3 }, db::Decimal { 12345, 4 }, db::Decimal { 9999, 2 },
        db::Decimal { -5, 2 }, 0.1, 1.0 / 3.0, stamp(60000, 0), stamp(0, 360012345),
        stamp(60000, 1), QString("true"), QString("ab"), QString("Ёлка"), QString("ёжик"),
        QByteArray("\x00\x01\xff", 3), QString("x") };
    const Row asText { 2, QString("-3"), QString("99"), QString("1.5"), QString("2.25"),
        QString("7"), QString("0.01"), QString("3"), QString("2.5"), QString("1e10"),
        QString("2024-02-29"), QString("23:59:59"), QString("2024-02-29 12:00:00"),
        QString("false"), QString("abcde"), QString(""), QString("Щука"), QString("abc"),
        QString("") };
    std::vector<Row> rows { typed, asText, Row(everyTypeNames.size()) };
    rows.back()[0] = 3; // NULL in every other column
    for (int id = 4; id <= 6; ++id) {
        Row row = typed;
        row[0] = id;
        row[15] = QString("ряд %1").arg(id);
        rows.push_back(row);
    }
    return rows;
}

void setInsert(db::Sql& sql, const QString& table)
{
    sql.SQL().Clear();
    sql.SQL().Add("INSERT INTO " + table + " (" + everyTypeNames.join(", ") + ")");
    sql.SQL().Add("VALUES (:" + everyTypeNames.join(", :") + ")");
}

void setRow(db::Sql& sql, const Row& row)
{
    for (int i = 0; i < everyTypeNames.size(); ++i)
        sql.ParamByName(everyTypeNames[i]).setAsVariant(row[static_cast<std::size_t>(i)]);
}

std::vector<Row> tableRows(
    db::Database& database, db::Transaction& transaction, const QString& table)
{
    db::Query query(database, transaction, "qryCheck");
    return testsupport::readRows(
        query, "SELECT " + everyTypeNames.join(", ") + " FROM " + table + " ORDER BY FID")
        .rows;
}

TEST(InsertBatch, EveryDeclarableTypeArrivesAsTheInsertAloneLeavesIt)
{
    dbtest::OpenDatabase db(
        QString("CREATE TABLE BATCHED %1;\nCREATE TABLE ALONE %1;\n").arg(everyTypeColumns));
    db::Sql sql(db.database, db.transaction, "sqlTest");
    const std::vector<Row> rows = everyTypeRows();

    setInsert(sql, "ALONE");
    for (const Row& row : rows) {
        setRow(sql, row);
        sql.ExecQuery();
    }

    setInsert(sql, "BATCHED");
    std::vector<int> announced;
    std::vector<Value> refused; // the FID of each row the batch would not take
    {
        std::optional<db::InsertBatch> batch;
        for (const Row& row : rows) {
            setRow(sql, row);
            if (!batch)
                batch.emplace(sql);
            ASSERT_TRUE(batch->usable());
            if (!batch->add()) {
                refused.push_back(row.front());
                sql.ExecQuery(); // alone, as the run sends it
            }
        }
        const long long executesBefore = db.database.executesSent();
        batch->send([&](int row) { announced.push_back(row); });
        EXPECT_EQ(db.database.executesSent() - executesBefore, 1);
        EXPECT_EQ(batch->pendingRows(), 0);
    }
    // Texts for a date, a time and a time stamp: the server may evaluate
    // one as it converts it ('now'), so that row goes in an INSERT alone.
    EXPECT_EQ(refused, (std::vector<Value> { 2 }));
    EXPECT_EQ(announced, (std::vector<int> { 0, 1, 2, 3, 4 }));
    const std::vector<Row> alone = tableRows(db.database, db.transaction, "ALONE");
    ASSERT_EQ(alone.size(), rows.size());
    EXPECT_EQ(tableRows(db.database, db.transaction, "BATCHED"), alone);
}

// Blocks of four: rows 1-4 and 5-8 go in the prepared block, then 9 and 10,
// too few to be worth a block of their own, in the same block with the
// other two rows left out: nothing else lands, and NULLs stay NULL.
TEST(InsertBatch, FewerRowsGoThroughTheFullBlock)
{
    dbtest::OpenDatabase db("CREATE TABLE T (FID INTEGER, FNAME VARCHAR(10) DEFAULT 'пусто');\n");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    BlockLimits limits;
    limits.rows = 4;
    std::optional<db::InsertBatch> batch;
    std::vector<int> announced;
    const long long executesBefore = db.database.executesSent();
    for (int id = 1; id <= 10; ++id) {
        sql.SQL().setText("INSERT INTO T (FID, FNAME)\nVALUES (:FID, :FNAME)");
        sql.ParamByName("FID").setAsInteger(id);
        if (id % 3 == 0)
            sql.ParamByName("FNAME").setAsVariant(Value::null());
        else
            sql.ParamByName("FNAME").setAsString(QString("n%1").arg(id));
        if (!batch)
            batch.emplace(sql, limits);
        ASSERT_TRUE(batch->add());
        if (batch->full() || id == 10)
            batch->send([&](int row) { announced.push_back(row); });
    }
    EXPECT_EQ(db.database.executesSent() - executesBefore, 3);
    EXPECT_EQ(announced, (std::vector<int> { 0, 1, 2, 3, 0, 1, 2, 3, 0, 1 }));
    db::Query query(db.database, db.transaction, "qryCheck");
    const std::vector<Row> stored
        = testsupport::readRows(query, "SELECT FID, FNAME FROM T ORDER BY FID").rows;
    std::vector<Row> expected;
    for (int id = 1; id <= 10; ++id)
        expected.push_back({ id, id % 3 == 0 ? Value::null() : Value(QString("n%1").arg(id)) });
    EXPECT_EQ(stored, expected);
}

// Forty long texts under long names: a block of 25 rows declares a message
// of about 1 MB and its text passes 64 KB, which the client library takes
// only up to its end; the rows land as they do one by one.
TEST(InsertBatch, BlockPastSixtyFourKilobytesArrivesAsTheInsertAloneLeavesIt)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QString("FCOLUMN_WITH_A_LONG_NAME_%1").arg(i, 2, 10, QChar('0'));
    const QString columns = "(FID INTEGER, " + names.join(" VARCHAR(1000), ") + " VARCHAR(1000))";
    dbtest::OpenDatabase db(
        "CREATE TABLE BATCHED " + columns + ";\nCREATE TABLE ALONE " + columns + ";\n");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    const auto set = [&](const QString& table, int id) {
        sql.SQL().setText("INSERT INTO " + table + " (FID, " + names.join(", ")
            + ")\nVALUES (:FID, :" + names.join(", :") + ")");
        sql.ParamByName("FID").setAsInteger(id);
        for (int i = 0; i < names.size(); ++i) {
            Value value = QString("ж").repeated((id * 37 + i * 101) % 1001);
            if ((id + i) % 17 == 0)
                value = Value::null();
            sql.ParamByName(names[i]).setAsVariant(value);
        }
    };
    for (int id = 1; id <= 60; ++id) {
        set("ALONE", id);
        sql.ExecQuery();
    }
    std::optional<db::InsertBatch> batch;
    const long long executesBefore = db.database.executesSent();
    for (int id = 1; id <= 60; ++id) {
        set("BATCHED", id);
        if (!batch)
            batch.emplace(sql);
        ASSERT_TRUE(batch->add());
        if (batch->full() || id == 60)
            batch->send([](int) {});
    }
    ASSERT_EQ(batch->rowsPerBlock(), 25);
    EXPECT_EQ(db.database.executesSent() - executesBefore, 3);
    db::Query query(db.database, db.transaction, "qryCheck");
    const QString select = "SELECT FID, " + names.join(", ") + " FROM %1 ORDER BY FID";
    const std::vector<Row> alone = testsupport::readRows(query, select.arg("ALONE")).rows;
    ASSERT_EQ(alone.size(), 60u);
    EXPECT_EQ(testsupport::readRows(query, select.arg("BATCHED")).rows, alone);
}

// The server undoes the refused block; its rows go again one by one, and the
// refused one fails with the error of its INSERT alone.
TEST(InsertBatch, RefusedRowFailsAsItsInsertAlone)
{
    dbtest::OpenDatabase db(
        "CREATE TABLE T (FID INTEGER NOT NULL PRIMARY KEY, FNAME VARCHAR(10));\n"
        "INSERT INTO T VALUES (3, 'old');\n");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    const auto insert = [&](int id) {
        sql.SQL().setText("INSERT INTO T (FID, FNAME)\nVALUES (:FID, :FNAME)");
        sql.ParamByName("FID").setAsInteger(id);
        sql.ParamByName("FNAME").setAsString(QString("n%1").arg(id));
    };
    const QString aloneError = dbtest::errorOf([&] {
        insert(3);
        sql.ExecQuery();
    });
    ASSERT_FALSE(aloneError.isEmpty());

    db::InsertBatch batch = [&] {
        insert(1);
        db::InsertBatch made(sql);
        made.add();
        return made;
    }();
    for (int id = 2; id <= 6; ++id) {
        insert(id);
        ASSERT_TRUE(batch.add());
    }
    std::vector<int> announced;
    EXPECT_EQ(dbtest::errorOf([&] { batch.send([&](int row) { announced.push_back(row); }); }),
        aloneError);
    EXPECT_EQ(announced, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(batch.pendingRows(), 0);
    // Those before it went in again, one by one; none after it was sent.
    EXPECT_EQ(dbtest::selectInteger(db.transaction, "SELECT COUNT(*) FROM T WHERE FID < 3"), 2);
    EXPECT_EQ(dbtest::selectInteger(db.transaction, "SELECT COUNT(*) FROM T WHERE FID > 3"), 0);
}

// Blobs of every kind a shop has, and the values that go wrong first: NULL
// and empty, bytes no text has, Cyrillic in each character set, a value
// that needs a larger block than the rows before it, one at the most a
// block of four blobs declares, and one longer, which goes alone into its
// blob.
const char* const blobColumns
    = "(FID INTEGER, FMEMO BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,"
      " FUTF BLOB SUB_TYPE TEXT CHARACTER SET UTF8, FNONE BLOB SUB_TYPE TEXT CHARACTER SET NONE,"
      " FBIN BLOB SUB_TYPE 0)";
const QStringList blobNames { "FID", "FMEMO", "FUTF", "FNONE", "FBIN" };

std::vector<Row> blobRows()
{
    const QByteArray binary("\x00\x01\xff\r\n", 5);
    std::vector<Row> rows {
        { 1, QString("Ёлка"), QString("ёжик"), QString("abc"), binary },
        { 2, Value::null(), Value::null(), Value::null(), Value::null() },
        { 3, QString(""), QString(""), QString(""), QByteArray("") },
        { 4, QString("к").repeated(300), QString("я").repeated(100), QString("x"),
            binary.repeated(70) },
        { 5, QString("м").repeated(4096), QString("ю"), QString("n").repeated(4096),
            QByteArray(4096, '\x80') },
        { 6, QString("д").repeated(40000), QString("ц").repeated(9000), QString("z"),
            QByteArray(70000, '\x01') },
        // Bytes sent to a text blob, text to a binary one.
        { 7, QByteArray("\xc0\xc1"), QString("Ш"), QByteArray("\x7f"), QString("Щ") },
    };
    for (int id = 8; id <= 12; ++id)
        rows.push_back({ id, QString("заметка %1").arg(id), QString("ё%1").arg(id), Value::null(),
            QByteArray(id, 'b') });
    return rows;
}

struct BlobTable {
    dbtest::OpenDatabase db { QString("CREATE TABLE BATCHED %1;\nCREATE TABLE ALONE %1;\n"
                                      "CREATE TABLE REFUSED %1;\n"
                                      "ALTER TABLE REFUSED ADD CHECK (FID <> 9);\n")
                                  .arg(blobColumns) };
    db::Sql sql { db.database, db.transaction, "sqlTest" };

    void set(const QString& table, const Row& row)
    {
        sql.SQL().setText("INSERT INTO " + table + " (" + blobNames.join(", ")
            + ")\nVALUES (:" + blobNames.join(", :") + ")");
        for (int i = 0; i < blobNames.size(); ++i)
            sql.ParamByName(blobNames[i]).setAsVariant(row[static_cast<std::size_t>(i)]);
    }
    // As a step does: a row no block takes goes alone, after those before it.
    QString insertBatched(const QString& table, const std::vector<Row>& rows,
        std::vector<int>& alone, const BlockLimits& limits = {})
    {
        return dbtest::errorOf([&] {
            std::optional<db::InsertBatch> batch;
            for (const Row& row : rows) {
                set(table, row);
                if (!batch)
                    batch.emplace(sql, limits);
                if (batch->add()) {
                    if (batch->full())
                        batch->send([](int) {});
                    continue;
                }
                batch->send([](int) {});
                alone.push_back(row[0].integer());
                sql.ExecQuery();
            }
            batch->send([](int) {});
        });
    }
    std::vector<Row> read(const QString& table)
    {
        db::Query query(db.database, db.transaction, "qryCheck");
        return testsupport::readRows(
            query, "SELECT " + blobNames.join(", ") + " FROM " + table + " ORDER BY FID")
            .rows;
    }
};

TEST(InsertBatch, BlobsArriveAsTheInsertAloneLeavesThem)
{
    BlobTable t;
    const std::vector<Row> rows = blobRows();
    for (const Row& row : rows) {
        t.set("ALONE", row);
        t.sql.ExecQuery();
    }
    const long long executesBefore = t.db.database.executesSent();
    std::vector<int> alone;
    // A message of 64 KB: the block row 5's blobs need holds three rows.
    BlockLimits smallMessage;
    smallMessage.messageBytes = 65535;
    ASSERT_EQ(t.insertBatched("BATCHED", rows, alone, smallMessage), "");

    // Rows 1-4 in a block; 5 sent by itself, since the block its blobs need
    // holds three rows and the next is 6, too long for any; 7-12 in a block.
    EXPECT_EQ(alone, std::vector<int> { 6 });
    EXPECT_EQ(t.db.database.executesSent() - executesBefore, 4);
    const std::vector<Row> expected = t.read("ALONE");
    ASSERT_EQ(expected.size(), rows.size());
    EXPECT_EQ(expected[1][1], Value::null());
    EXPECT_EQ(expected[2][4], Value(QByteArray("")));
    EXPECT_EQ(t.read("BATCHED"), expected);
}

// The refused block is undone, blobs and all; its rows go again one by one,
// each blob written anew, and the refused one fails as its INSERT alone.
TEST(InsertBatch, RefusedBlockSendsItsBlobRowsAgainAsTheInsertAlone)
{
    BlobTable t;
    std::vector<Row> rows = blobRows();
    rows.erase(rows.begin() + 5); // the long ones go alone in any case
    rows.erase(rows.begin() + 4);
    const QString aloneError = dbtest::errorOf([&] {
        for (const Row& row : rows) {
            t.set("REFUSED", row);
            t.sql.ExecQuery();
        }
    });
    ASSERT_FALSE(aloneError.isEmpty());
    const std::vector<Row> aloneRows = t.read("REFUSED");
    dbtest::executeImmediate(t.db.transaction, "DELETE FROM REFUSED");

    std::vector<int> alone;
    EXPECT_EQ(t.insertBatched("REFUSED", rows, alone), aloneError);
    EXPECT_TRUE(alone.empty());
    ASSERT_EQ(aloneRows.size(), 6u); // 1-4, 7 and 8
    EXPECT_EQ(t.read("REFUSED"), aloneRows);
}

} // namespace
