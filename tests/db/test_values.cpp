/*
 * Passes values of each column type used here through db::Sql and db::Query to a real server and
 * back, and compares what arrives with fixed expectations. Reading starts from a row the server
 * filled from SQL literals, so it does not depend on the writing side; writing sets parameters,
 * executes, and reads the row back as text. Further tests copy limits and raw bytes from one
 * database to another, both as typed values and as text. Statements follow one order: set the SQL
 * text, fetch the parameters by name, set them, execute. Case tables drive the per-type tests, and
 * SCOPED_TRACE names the failing column.
 */
#include "db/Query.h"
#include "db/Sql.h"
#include "db/Win1251.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"
#include "tests/support/LocalZone.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <variant>

using db::DateTime;
using db::Decimal;
using db::Value;
using dbtest::errorOf;
using dbtest::OpenDatabase;

namespace {

// Shared by the tables T and W. The first INSERT in allTypesScript lists its values without column
// names, so a column added or moved here must be added or moved there as well.
const char* const allTypesColumns
    = "(FKEY INTEGER, FSMALL SMALLINT, FINT INTEGER, FBIG BIGINT, FN0 NUMERIC(9,0),"
      " FN1 NUMERIC(4,1), FD2 DECIMAL(9,2), FN3 NUMERIC(15,3), FN4 NUMERIC(18,4),"
      " FN6 NUMERIC(18,6), FFLOAT FLOAT, FDOUBLE DOUBLE PRECISION, FDATE DATE, FTIME TIME,"
      " FSTAMP TIMESTAMP, FCHAR CHAR(5), FVARCHAR VARCHAR(20), FNUMTEXT VARCHAR(10),"
      " FTEXT BLOB SUB_TYPE TEXT, FBIN BLOB SUB_TYPE 0)";

QString allTypesScript()
{
    // One arg() call fills both %1 places, since it replaces each occurrence of the lowest marker.
    // Row 1 has a value in every column; row 2 has only its key, which makes all its other columns
    // NULL.
    return QStringLiteral("CREATE TABLE T %1;\nCREATE TABLE W %1;\n"
                          "INSERT INTO T VALUES (1, -12, 123456, 9000000000, 42, -123.4, -1234.56,"
                          " 12.345, 3.1416, 123.456789, 0.1, 2.5, '2026-12-14', '09:05:03.1234',"
                          " '2026-12-14 09:05:03.1234', 'ab', 'Привет', ' 12.5 ', 'текст',"
                          " x'00FF10');\n"
                          "INSERT INTO T (FKEY) VALUES (2);\n")
        .arg(QLatin1String(allTypesColumns));
}

// Day 0 of the stored day count is 17 November 1858; earlier dates come out negative.
std::int32_t daysOf(const QDate& date)
{
    return static_cast<std::int32_t>(QDate(1858, 11, 17).daysTo(date));
}

// Counts ten-thousandths of a second since midnight: 09:05:03.1234 is 32703 * 10000 + 1234 =
// 327031234. The last moment of a day gives 863999999, so the sum fits a 32-bit int before the
// cast.
constexpr std::uint32_t fractionsOf(int h, int m, int s, int tenThousandths)
{
    return static_cast<std::uint32_t>(((h * 60 + m) * 60 + s) * 10000 + tenThousandths);
}

// These three equal the date, time and time stamp literals in row 1 of T, and the write cases send
// the same values back.
const Value sampleDate = DateTime { DateTime::Kind::Date, daysOf(QDate(2026, 12, 14)), 0 };
const Value sampleTime = DateTime { DateTime::Kind::Time, 0, fractionsOf(9, 5, 3, 1234) };
const Value sampleStamp = DateTime { DateTime::Kind::Timestamp, daysOf(QDate(2026, 12, 14)),
    fractionsOf(9, 5, 3, 1234) };

// An integer read: the value, or the error it raises (for notAnInteger, a
// part of it).
using IntegerRead = std::variant<int, const char*>;

// What one column of row 1 in T must give through AsString, AsInteger and AsVariant. The typed
// value also records which kind a column yields: NUMERIC(9,0) gives a Decimal of scale 0, not an
// integer.
struct ReadCase {
    const char* column;
    QString text;
    IntegerRead integer;
    Value typed;
};

// expectInteger recognises this constant by its address, so a case that wants the partial match
// has to use this very pointer and not a literal with the same words.
const char* const notAnInteger = "cannot be read as an integer";

// Integer reads round halves away from zero: 2.5 gives 3, -1234.56 gives -1235, and the text "
// 12.5 " is trimmed, parsed and rounded to 13. FBIG holds 9000000000, above the 32-bit limit of
// 2147483647, so it raises an error instead of being cut.
std::vector<ReadCase> readCases()
{
    // FFLOAT expects 0.1f widened to double, which is not the double 0.1, although its text is the
    // short "0.1". CHAR(5) arrives padded with blanks. The binary value starts with a zero byte,
    // so its length 3 is passed explicitly; without it the array would end at once.
    return {
        { "FSMALL", "-12", -12, std::int32_t { -12 } },
        { "FINT", "123456", 123456, std::int32_t { 123456 } },
        { "FBIG", "9000000000", "Значение 9000000000 поля «FBIG» не помещается в 32-битное целое",
            std::int64_t { 9000000000 } },
        { "FN0", "42", 42, Decimal { 42, 0 } },
        { "FN1", "-123.4", -123, Decimal { -1234, 1 } },
        { "FD2", "-1234.56", -1235, Decimal { -123456, 2 } },
        { "FN3", "12.345", 12, Decimal { 12345, 3 } },
        { "FN4", "3.1416", 3, Decimal { 31416, 4 } },
        { "FN6", "123.456789", 123, Decimal { 123456789, 6 } },
        { "FFLOAT", "0.1", 0, double { 0.1f } },
        { "FDOUBLE", "2.5", 3, 2.5 },
        { "FDATE", "2026-12-14", notAnInteger, sampleDate },
        { "FTIME", "09:05:03.1234", notAnInteger, sampleTime },
        { "FSTAMP", "2026-12-14 09:05:03.1234", notAnInteger, sampleStamp },
        { "FCHAR", "ab   ", "'ab   ' of field 'FCHAR' is not a valid integer value",
            QString("ab   ") },
        { "FVARCHAR", "Привет", "'Привет' of field 'FVARCHAR' is not a valid integer value",
            QString("Привет") },
        { "FNUMTEXT", " 12.5 ", 13, QString(" 12.5 ") },
        { "FTEXT", "текст", "'текст' of field 'FTEXT' is not a valid integer value",
            QString("текст") },
        { "FBIN", db::decodeWin1251(QByteArray("\x00\xFF\x10", 3)), notAnInteger,
            QByteArray("\x00\xFF\x10", 3) },
    };
}

// An int in the variant is the expected result; a string is the expected error, matched whole
// unless it is notAnInteger.
void expectInteger(const db::Field& field, const IntegerRead& expected)
{
    if (std::holds_alternative<int>(expected)) {
        EXPECT_EQ(field.AsInteger(), std::get<int>(expected)) << field.FieldName().toStdString();
        return;
    }
    const QString error = errorOf([&] { field.AsInteger(); });
    const QString text = QString::fromUtf8(std::get<const char*>(expected));
    // This compares pointers, not characters.
    if (std::get<const char*>(expected) == notAnInteger) // the type's number follows the name
        EXPECT_TRUE(error.contains(text))
            << field.FieldName().toStdString() << ": " << error.toStdString();
    else
        EXPECT_EQ(error, text) << field.FieldName().toStdString();
}

} // namespace

TEST(ValueTable, ReadModesPerType)
{
    OpenDatabase db(allTypesScript());
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM T WHERE FKEY = 1");
    query.Open();
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.column);
        const db::Field field = query.FieldByName(c.column);
        EXPECT_FALSE(field.IsNull());
        EXPECT_EQ(field.AsString(), c.text);
        expectInteger(field, c.integer);
        EXPECT_EQ(field.AsVariant(), c.typed);
    }
    // A date reads as midnight of its day. The stamp holds .1234 seconds, but QTime counts whole
    // milliseconds, so 123 remain and the last digit is lost.
    EXPECT_EQ(query.FieldByName("FDATE").AsDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(query.FieldByName("FSTAMP").AsDateTime(),
        QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3, 123)));
}

// The day is read without a local time being made; it must be the day of
// the date-time in every column, or fail as the date-time does. A reading
// the local clock skipped keeps its day too.
TEST(ValueTable, DayIsTheDayOfTheDateTime)
{
    // Stands before any date-time is read, because the local zone decides which clock readings
    // exist.
    const testsupport::LocalZone zone("Europe/Berlin"); // 02:00-03:00 on 31 March 2024 skipped
    OpenDatabase db(allTypesScript());
    db::Query query(db.database, db.transaction, "qryTest");
    // FSKIPPED is a clock reading that Berlin never showed. FOFFSET is text with an offset: 23:30
    // at -05:00 is already 1 April in UTC, so its day depends on how the offset is treated, and
    // both reads must treat it alike.
    query.SQL().Add("SELECT T.*, CAST('2024-03-31 02:30:00' AS TIMESTAMP) AS FSKIPPED, "
                    "'2024-03-31T23:30:00-05:00' AS FOFFSET FROM T ORDER BY FKEY");
    query.Open();
    int rows = 0;
    for (; !query.Eof(); query.Next(), ++rows) {
        for (int i = 0; i < query.FieldCount(); ++i) {
            const db::Field field = query.Fields(i);
            SCOPED_TRACE(field.FieldName().toStdString());
            // Both dates start out null and stay so when their read raises, so the comparison
            // below also holds for columns that are no date at all.
            QDate fromDateTime;
            const QString dateTimeError
                = errorOf([&] { fromDateTime = field.AsDateTime().date(); });
            QDate day;
            const QString dayError = errorOf([&] { day = field.AsDate(); });
            EXPECT_EQ(dayError, dateTimeError);
            EXPECT_EQ(day, fromDateTime);
        }
        // Two reads that agree could still be wrong together, so this column is held against a
        // fixed day too.
        EXPECT_EQ(query.FieldByName("FSKIPPED").AsDate(), QDate(2024, 3, 31));
    }
    // Guards against an empty result, which would pass without running a single check; the rows
    // are the filled one and the NULL one.
    EXPECT_EQ(rows, 2);
}

TEST(ValueTable, ReadModesOfNull)
{
    OpenDatabase db(allTypesScript());
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM T WHERE FKEY = 2");
    query.Open();
    const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0));
    // Only the column names of the cases are used here; their expected values belong to row 1.
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.column);
        const db::Field field = query.FieldByName(c.column);
        EXPECT_TRUE(field.IsNull());
        EXPECT_EQ(field.AsString(), "");
        EXPECT_EQ(field.AsInteger(), 0);
        EXPECT_EQ(field.AsDateTime(), dayZero);
        // Text blobs included: a NULL comment must not arrive as an empty one.
        EXPECT_EQ(field.AsVariant(), Value());
    }
}

namespace {

// One way of setting a parameter for one column of W, with the expected result. The mode only
// labels the failure message; the work is done by the set function.
struct WriteCase {
    const char* column;
    const char* mode;
    // The parameter is passed by value, yet the caller checks its own copy afterwards and executes
    // the statement, so copies of a Param have to refer to the same parameter.
    std::function<void(db::Param)> set;
    // Checked twice: on the parameter right after it is set, and on the stored column.
    bool null;    // read back
    QString text; // read back as text when not NULL
};

std::vector<WriteCase> writeCases()
{
    // Each of these three helpers returns a function that runs long after the helper has ended, so
    // the value is captured by copy; a reference would dangle.
    auto text = [](QString value) { return [value](db::Param p) { p.setAsString(value); }; };
    auto integer
        = [](std::int32_t value) { return [value](db::Param p) { p.setAsInteger(value); }; };
    auto typed = [](Value value) { return [value](db::Param p) { p.setAsVariant(value); }; };
    // Empty text depends on the column: character and blob columns store it as empty text, with
    // CHAR(5) padded to five blanks, while number and date columns take it as NULL. Typed values
    // convert to the column's type: a date put into a time stamp gets midnight, and a time stamp
    // put into a date or time column keeps only that part.
    return {
        { "FSMALL", "text", text("-12"), false, "-12" },
        { "FN6", "text", text("123.456789"), false, "123.456789" },
        { "FDOUBLE", "text", text("2.5"), false, "2.5" },
        { "FDATE", "text", text("2026-12-14"), false, "2026-12-14" },
        { "FTIME", "text", text("09:05:03.1234"), false, "09:05:03.1234" },
        { "FSTAMP", "text", text("2026-12-14 09:05:03.1234"), false, "2026-12-14 09:05:03.1234" },
        { "FCHAR", "text", text("ab"), false, "ab   " },
        { "FVARCHAR", "text", text("Привет"), false, "Привет" },
        { "FTEXT", "text", text("текст"), false, "текст" },
        { "FBIN", "text", text("abc"), false, "abc" },
        { "FVARCHAR", "empty text", text(""), false, "" },
        { "FCHAR", "empty text", text(""), false, "     " },
        { "FTEXT", "empty text", text(""), false, "" },
        { "FINT", "empty text", text(""), true, "" },
        { "FD2", "empty text", text(""), true, "" },
        { "FDATE", "empty text", text(""), true, "" },
        { "FSTAMP", "empty text", text(""), true, "" },
        { "FINT", "integer", integer(-7), false, "-7" },
        { "FBIG", "integer", integer(std::numeric_limits<std::int32_t>::min()), false,
            "-2147483648" },
        { "FD2", "integer", integer(7), false, "7" },
        { "FDOUBLE", "integer", integer(7), false, "7" },
        { "FVARCHAR", "integer", integer(7), false, "7" },
        { "FSMALL", "typed", typed(std::int32_t { -12 }), false, "-12" },
        { "FBIG", "typed", typed(std::int64_t { 9000000000 }), false, "9000000000" },
        { "FD2", "typed", typed(Decimal { -123456, 2 }), false, "-1234.56" },
        { "FN4", "typed", typed(Decimal { 31416, 4 }), false, "3.1416" },
        { "FD2", "typed double", typed(2.5), false, "2.5" },
        { "FVARCHAR", "typed decimal", typed(Decimal { -123456, 2 }), false, "-1234.56" },
        { "FINT", "typed text", typed(QString("42")), false, "42" },
        { "FFLOAT", "typed", typed(double { 0.1f }), false, "0.1" },
        { "FDATE", "typed", typed(sampleDate), false, "2026-12-14" },
        { "FTIME", "typed", typed(sampleTime), false, "09:05:03.1234" },
        { "FSTAMP", "typed", typed(sampleStamp), false, "2026-12-14 09:05:03.1234" },
        { "FSTAMP", "typed date", typed(sampleDate), false, "2026-12-14 00:00:00" },
        // A time of day stands on 30 December 1899, never on today's date.
        { "FSTAMP", "typed time", typed(sampleTime), false, "1899-12-30 09:05:03.1234" },
        { "FDATE", "typed time", typed(sampleTime), false, "1899-12-30" },
        { "FDATE", "typed time stamp", typed(sampleStamp), false, "2026-12-14" },
        { "FTIME", "typed date", typed(sampleDate), false, "00:00:00" },
        { "FTIME", "typed time stamp", typed(sampleStamp), false, "09:05:03.1234" },
        { "FTEXT", "typed", typed(QString("текст")), false, "текст" },
        { "FBIN", "typed", typed(QByteArray("xyz")), false, "xyz" },
        { "FVARCHAR", "typed NULL", typed(Value()), true, "" },
        { "FTEXT", "typed NULL", typed(Value()), true, "" },
        { "FSTAMP", "date-time",
            [](db::Param p) {
                // QTime carries milliseconds, so the fourth digit reads back as 0: 123 becomes
                // .1230.
                p.setAsDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3, 123)));
            },
            false, "2026-12-14 09:05:03.1230" },
        { "FINT", "set then NULL",
            [](db::Param p) {
                // The later call wins: the 5 set before must not be sent.
                p.setAsInteger(5);
                p.setNull();
            },
            true, "" },
    };
}

} // namespace

TEST(ValueTable, WriteModesPerType)
{
    OpenDatabase db(allTypesScript());
    db::Sql sql(db.database, db.transaction, "sqlTest");
    db::Query query(db.database, db.transaction, "qryTest");
    // Each case writes a row of its own, so the SELECT by key finds just what that case stored.
    int key = 0;
    for (const WriteCase& c : writeCases()) {
        SCOPED_TRACE(std::string(c.column) + " as " + c.mode);
        ++key;
        sql.SQL().Clear();
        // The column name goes in as text, because a parameter can stand for a value but not for a
        // name.
        sql.SQL().Add(QStringLiteral("INSERT INTO W (FKEY, %1) VALUES (:K, :V)").arg(c.column));
        sql.ParamByName("K").setAsInteger(key);
        // Fetched anew for each case, after the SQL text has been replaced, since the parameter
        // takes its type from the column in the new statement.
        db::Param param = sql.ParamByName("V");
        c.set(param);
        // Whether the value is NULL is settled when it is set, before the server sees it.
        EXPECT_EQ(param.IsNull(), c.null);
        sql.ExecQuery();
        query.SQL().Clear();
        query.SQL().Add(QStringLiteral("SELECT %1 FROM W WHERE FKEY = %2").arg(c.column).arg(key));
        // The query shares the transaction of the INSERT, so it sees the new row without a commit.
        query.Open();
        EXPECT_EQ(query.Fields(0).IsNull(), c.null);
        EXPECT_EQ(query.Fields(0).AsString(), c.text);
    }
}

// A parameter set row after row keeps no part of an earlier, longer text,
// and a text that cannot be encoded leaves the value set before it.
TEST(ValueTable, TextSetAgainSendsOnlyTheNewText)
{
    OpenDatabase db("CREATE TABLE T (FKEY INTEGER, FTEXT VARCHAR(40), FNOTE BLOB SUB_TYPE TEXT);");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    // The order matters: a long text comes first, so leftovers of it would show in the shorter and
    // the empty ones that follow.
    const QStringList texts { "длинный текст строки", "ab", "", "ёж" };
    int key = 0;
    for (const QString& text : texts) {
        sql.SQL().Clear();
        // :V appears twice, so one call sets both the VARCHAR and the text blob.
        sql.SQL().Add("INSERT INTO T VALUES (:K, :V, :V)");
        sql.ParamByName("K").setAsInteger(++key);
        sql.ParamByName("V").setAsVariant(Value(text));
        // On the last row a second set fails after "ёж" has been set. The row is then executed
        // without setting V again, and reading back "ёж" proves that the earlier value stayed.
        if (key == texts.size()) {
            EXPECT_EQ(errorOf([&] { sql.ParamByName("V").setAsString("漢"); }),
                "Character U+6F22 cannot be stored in code page 1251");
        }
        sql.ExecQuery();
    }
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT FTEXT, FNOTE FROM T ORDER BY FKEY");
    query.Open();
    // The loop below starts reading without a call to First(), so it relies on FetchAll leaving
    // the query on the first row.
    query.FetchAll();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(query.Fields(0).AsVariant(), Value(text));
        EXPECT_EQ(query.Fields(1).AsVariant(), Value(text));
        query.Next();
    }
}

// An empty binary blob is a value of its own: it reads as empty bytes and
// is written back as an empty blob, not as NULL.
TEST(ValueTable, EmptyBinaryBlobStaysEmpty)
{
    OpenDatabase db("CREATE TABLE B (FBIN BLOB SUB_TYPE 0, FTEXT BLOB SUB_TYPE TEXT);");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().Add("INSERT INTO B VALUES (:B, :T)");
    // On a binary blob empty text means an empty blob, unlike on numbers and dates, where it means
    // NULL.
    sql.ParamByName("B").setAsString("");
    sql.ParamByName("T").setAsString("");
    sql.ExecQuery();
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT FBIN, FTEXT, OCTET_LENGTH(FBIN) AS FLEN FROM B");
    query.Open();
    EXPECT_EQ(query.FieldByName("FLEN").AsInteger(), 0); // stored as an empty blob
    // Kept as a value of its own, because the query's text is replaced before this is used for the
    // second row.
    const Value empty = query.FieldByName("FBIN").AsVariant();
    EXPECT_EQ(empty, Value(QByteArray()));
    EXPECT_EQ(query.FieldByName("FTEXT").AsVariant(), Value(QString()));
    EXPECT_FALSE(query.FieldByName("FTEXT").IsNull());

    sql.SQL().Clear();
    // FTEXT is left out, so it is NULL in this row; the check concerns FBIN alone.
    sql.SQL().Add("INSERT INTO B (FBIN) VALUES (:B)");
    sql.ParamByName("B").setAsVariant(empty);
    sql.ExecQuery();
    query.SQL().Clear();
    // Counts one row written from empty text and one from the value read back, hence 2. A NULL
    // blob would not be counted, which makes this the check that tells empty from NULL.
    query.SQL().Add("SELECT COUNT(*) FROM B WHERE FBIN IS NOT NULL AND OCTET_LENGTH(FBIN) = 0");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 2);
}

namespace {

QByteArray allByteValues()
{
    QByteArray bytes(256, Qt::Uninitialized);
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

// Used both as column names and as parameter names. The prefix FB marks the blobs and the test
// below tests for it, so a new column must follow that naming.
const QStringList textColumns { "FV1251", "FC1251", "FB1251", "FVNONE", "FCNONE", "FBNONE" };

// The width of 256 is exactly the length of the test data, so the CHAR columns add no blanks that
// would spoil the comparison.
const char* const textColumnsTable
    = "CREATE TABLE R (FKEY INTEGER,"
      " FV1251 VARCHAR(256) CHARACTER SET WIN1251, FC1251 CHAR(256) CHARACTER SET WIN1251,"
      " FB1251 BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,"
      " FVNONE VARCHAR(256) CHARACTER SET NONE, FCNONE CHAR(256) CHARACTER SET NONE,"
      " FBNONE BLOB SUB_TYPE TEXT CHARACTER SET NONE);\n";

} // namespace

// Every byte value stored in a WIN1251 or NONE text column arrives unchanged
// in the other database, passed as typed value and as text. The source is
// filled and the target checked by the server itself, as raw octets.
TEST(ByteRoundTrip, AllByteValuesThroughWin1251AndNoneColumns)
{
    const QByteArray all = allByteValues();
    // As a hex literal the bytes travel through the script in plain ASCII; raw zero bytes and
    // quotes would break the statement text.
    const QString hex = QString::fromLatin1(all.toHex());
    // A single arg() call fills all six places, so the six columns of the source hold the same
    // bytes.
    OpenDatabase source(QLatin1String(textColumnsTable)
        + QStringLiteral("INSERT INTO R VALUES (1, x'%1', x'%1', x'%1', x'%1', "
                         "x'%1', x'%1');")
              .arg(hex));
    OpenDatabase target { QString::fromLatin1(textColumnsTable) };

    db::Query read(source.database, source.transaction, "qryTest");
    read.SQL().Add("SELECT * FROM R");
    // The source has one row and the query stays on it, so both passes below read the same fields.
    read.Open();
    db::Sql write(target.database, target.transaction, "sqlTest");
    // The typed pass writes row 1 and the text pass row 2, and the check later labels its failures
    // by that key.
    for (const bool typed : { true, false }) {
        write.SQL().Clear();
        write.SQL().Add("INSERT INTO R (FKEY, " + textColumns.join(", ") + ")");
        // The separator carries the colon: joining with ", :" behind a leading ":" turns each
        // column name into a parameter, as in ":FKEY, :FV1251, :FC1251".
        write.SQL().Add("VALUES (:FKEY, :" + textColumns.join(", :") + ")");
        write.ParamByName("FKEY").setAsInteger(typed ? 1 : 2);
        for (const QString& column : textColumns) {
            const db::Field field = read.FieldByName(column);
            if (typed)
                write.ParamByName(column).setAsVariant(field.AsVariant());
            else
                write.ParamByName(column).setAsString(field.AsString());
        }
        write.ExecQuery();
    }

    db::Query check(target.database, target.transaction, "qryTest");
    check.SQL().Add("SELECT FKEY");
    for (const QString& column : textColumns) {
        // Blobs are cast to the binary subtype and the rest to OCTETS, so the server hands out the
        // stored bytes without treating them as characters of a character set.
        const bool blob = column.startsWith("FB");
        check.SQL().Add(
            QStringLiteral(", CAST(%1 AS %2) AS %1")
                .arg(column, blob ? "BLOB SUB_TYPE 0" : "VARCHAR(256) CHARACTER SET OCTETS"));
    }
    check.SQL().Add("FROM R ORDER BY FKEY");
    check.Open();
    // RecordCount and the walk from First() below are meant to cover the whole result, so all rows
    // are fetched beforehand.
    check.FetchAll();
    ASSERT_EQ(check.RecordCount(), 2);
    for (check.First(); !check.Eof(); check.Next()) {
        for (const QString& column : textColumns) {
            SCOPED_TRACE(column.toStdString()
                + (check.FieldByName("FKEY").AsInteger() == 1 ? " as typed value" : " as text"));
            const db::Field field = check.FieldByName(column);
            // A blob gives its bytes directly. An OCTETS column is read as text decoded from code
            // page 1251, and encoding it again restores the bytes; that holds only while decoding
            // maps each of the 256 byte values to a character of its own.
            const QByteArray stored = column.startsWith("FB") ? field.AsVariant().bytes()
                                                              : db::encodeWin1251(field.AsString());
            EXPECT_EQ(stored.toHex(), all.toHex());
        }
    }
}

namespace {

// The texts expected for one source row. The key doubles as the position in the table, so the keys
// must run from 1 without gaps.
struct ExtremeRow {
    int key;
    const char* numeric;
    const char* bigint;
    const char* stamp;
    const char* time;
};

// These are the texts a read gives, not those of the script: '12:00:00.5' comes back as
// "12:00:00.5000", and the bare date '1899-12-30' as a time stamp at "00:00:00" with no fraction.
const ExtremeRow extremeRows[] = {
    { 1, "999999999999.999999", "9223372036854775807", "2026-12-14 23:59:59.9999",
        "23:59:59.9999" },
    { 2, "-999999999999.999999", "-9223372036854775808", "0001-01-01 00:00:00.0001",
        "00:00:00.0001" },
    { 3, "9223372036854.775807", "0", "9999-12-31 12:00:00.0500", "12:00:00.5000" },
    { 4, "-9223372036854.775808", "-1", "1899-12-30 00:00:00", "00:00:00" },
};

QString extremesScript()
{
    // The CREATE TABLE has to stay alone on the first line, because the target database is built
    // from that line only. The two lowest numbers are written as a subtraction: the minus applies
    // to a positive literal, and 9223372036854775808 is one more than 64 bits can hold.
    return "CREATE TABLE E (FKEY INTEGER, FN6 NUMERIC(18,6), FBIG BIGINT, FSTAMP TIMESTAMP,"
           " FTIME TIME);\n"
           "INSERT INTO E VALUES (1, 999999999999.999999, 9223372036854775807,"
           " '2026-12-14 23:59:59.9999', '23:59:59.9999');\n"
           "INSERT INTO E VALUES (2, -999999999999.999999, -9223372036854775807 - 1,"
           " '0001-01-01 00:00:00.0001', '00:00:00.0001');\n"
           "INSERT INTO E VALUES (3, 9223372036854.775807, 0, '9999-12-31 12:00:00.05',"
           " '12:00:00.5');\n"
           "INSERT INTO E VALUES (4, -9223372036854.775807 - 0.000001, -1, '1899-12-30',"
           " '00:00:00');\n";
}

} // namespace

// NUMERIC(18,6) and BIGINT at their limits and time stamps with their
// fraction of a second arrive exactly, as typed value and as text.
TEST(ValueExtremes, ExactAcrossDatabasesAsTypedValueAndText)
{
    OpenDatabase source(extremesScript());
    // Takes the first line of the script, so the target has the same table but starts empty.
    OpenDatabase target(extremesScript().section('\n', 0, 0) + "\n");
    db::Query read(source.database, source.transaction, "qryTest");
    read.SQL().Add("SELECT * FROM E");
    read.Open();
    // The whole source is fetched before writing begins, so that RecordCount below counts all four
    // rows.
    read.FetchAll();
    ASSERT_EQ(read.RecordCount(), 4);
    db::Sql write(target.database, target.transaction, "sqlTest");
    const QStringList columns { "FN6", "FBIG", "FSTAMP", "FTIME" };
    for (read.First(); !read.Eof(); read.Next()) {
        for (const bool typed : { true, false }) {
            write.SQL().Clear();
            write.SQL().Add("INSERT INTO E VALUES (:FKEY, :FN6, :FBIG, :FSTAMP, :FTIME)");
            // Typed copies keep the keys 1 to 4, copies made as text get 11 to 14, which gives the
            // 8 rows checked at the end.
            write.ParamByName("FKEY").setAsInteger(
                read.FieldByName("FKEY").AsInteger() + (typed ? 0 : 10));
            for (const QString& column : columns) {
                if (typed)
                    write.ParamByName(column).setAsVariant(read.FieldByName(column).AsVariant());
                else
                    write.ParamByName(column).setAsString(read.FieldByName(column).AsString());
            }
            write.ExecQuery();
        }
    }
    db::Query check(target.database, target.transaction, "qryTest");
    check.SQL().Add("SELECT * FROM E ORDER BY FKEY");
    check.Open();
    check.FetchAll();
    ASSERT_EQ(check.RecordCount(), 8);
    for (check.First(); !check.Eof(); check.Next()) {
        const int key = check.FieldByName("FKEY").AsInteger();
        SCOPED_TRACE(key);
        // Both copies of a row share the last digit of the key: 3 and 13 both lead to index 2.
        const ExtremeRow& row = extremeRows[key % 10 - 1];
        // Compared as text, because a detour through a double could not hold 18 digits and might
        // hide a small error.
        EXPECT_EQ(check.FieldByName("FN6").AsString(), row.numeric);
        EXPECT_EQ(check.FieldByName("FBIG").AsString(), row.bigint);
        EXPECT_EQ(check.FieldByName("FSTAMP").AsString(), row.stamp);
        EXPECT_EQ(check.FieldByName("FTIME").AsString(), row.time);
    }
}

TEST(ParamErrors, TextLongerThanItsParameterFailsWhenSet)
{
    OpenDatabase db("CREATE TABLE S (FCHAR CHAR(5), FVARCHAR VARCHAR(3), FINT INTEGER);");
    db::Sql sql(db.database, db.transaction, "sqlTest");
    sql.SQL().Add("INSERT INTO S VALUES (:C, :V, :I)");
    // Both parameters are fetched once and kept: the failed sets, the good ones and the execution
    // all concern the same statement, whose text does not change.
    db::Param fixed = sql.ParamByName("C");
    db::Param varying = sql.ParamByName("V");
    // The length is checked when the value is set, so the error comes before anything is sent to
    // the server.
    EXPECT_EQ(errorOf([&] { fixed.setAsString("abcdef"); }),
        "Trying to store a string of length 6 into a field that can only contain 5");
    // Bytes of the code page, one per Cyrillic letter.
    EXPECT_EQ(errorOf([&] { varying.setAsVariant(QString("Приве")); }),
        "Trying to store a string of length 5 into a field that can only contain 3");
    // A refused value leaves the parameter as it was, here still NULL because nothing had been set
    // before.
    EXPECT_TRUE(fixed.IsNull());
    EXPECT_TRUE(varying.IsNull());
    // One character is within the length limit of 3, so this failure comes from the encoding and
    // not from the length.
    EXPECT_EQ(errorOf([&] { varying.setAsString(QString::fromUtf8("中")); }),
        "Character U+4E2D cannot be stored in code page 1251");
    EXPECT_TRUE(varying.IsNull());
    // Text for a number has no such limit: the server converts it.
    sql.ParamByName("I").setAsString(" 000000000012 ");
    // These texts fill their columns exactly, 5 of 5 and 3 of 3, which shows that the limit itself
    // is allowed and that a parameter still works after a refused value.
    fixed.setAsString("abcde");
    varying.setAsString("При");
    sql.ExecQuery();
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT * FROM S");
    query.Open();
    EXPECT_EQ(query.FieldByName("FCHAR").AsString(), "abcde");
    EXPECT_EQ(query.FieldByName("FVARCHAR").AsString(), "При");
    EXPECT_EQ(query.FieldByName("FINT").AsInteger(), 12);
}

// Blobs are written and read in segments of at most 32 KiB; a blob whose
// length falls on or near a segment edge, or past 64 KiB, or is empty,
// arrives byte for byte.
TEST(BlobSegments, AroundSegmentEdgesAndEmptyArriveWhole)
{
    OpenDatabase db("CREATE TABLE B (FKEY INTEGER, FBIN BLOB SUB_TYPE 0,"
                    " FTEXT BLOB SUB_TYPE TEXT);");
    // The values lie one below, at and one above 32768 and 65536. The last, cut into full
    // segments, makes six of 32768 and a rest of 3393, so the loops run several times and end on a
    // partial segment.
    const int sizes[] = { 0, 1, 32767, 32768, 32769, 65535, 65536, 65537, 200001 };
    auto contents = [](int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        // The i * 7 part repeats every 256 bytes, and i / 256 shifts each such block by one.
        // Offset 0 holds 0 and offset 32768 holds 128, so neighbouring segments differ and a
        // swapped or repeated one is noticed.
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
        return bytes;
    };
    db::Sql sql(db.database, db.transaction, "sqlTest");
    for (const int size : sizes) {
        sql.SQL().setText("INSERT INTO B VALUES (:K, :BIN, :TXT)");
        // The size is also the key, so the check can rebuild the expected contents from the row
        // alone.
        sql.ParamByName("K").setAsInteger(size);
        sql.ParamByName("BIN").setAsVariant(contents(size));
        // This letter takes one byte in code page 1251, so the text blob has as many bytes as the
        // binary one and meets the same segment edges.
        sql.ParamByName("TXT").setAsString(QString(size, QChar(u'ж')));
        sql.ExecQuery();
    }
    db::Query query(db.database, db.transaction, "qryTest");
    query.SQL().Add("SELECT FKEY, FBIN, FTEXT, OCTET_LENGTH(FBIN) AS FLEN FROM B ORDER BY FKEY");
    query.Open();
    query.FetchAll();
    // Stops the test if a row is missing; the loop below would otherwise check only those that are
    // there.
    ASSERT_EQ(query.RecordCount(), static_cast<int>(std::size(sizes)));
    for (query.First(); !query.Eof(); query.Next()) {
        const int size = query.FieldByName("FKEY").AsInteger();
        SCOPED_TRACE(size);
        // The length counted by the server tells a blob stored short from one cut while being
        // read.
        EXPECT_EQ(query.FieldByName("FLEN").AsInteger(), size);
        EXPECT_EQ(query.FieldByName("FBIN").AsVariant(), Value(contents(size)));
        EXPECT_EQ(query.FieldByName("FTEXT").AsString(), QString(size, QChar(u'ж')));
    }
}
