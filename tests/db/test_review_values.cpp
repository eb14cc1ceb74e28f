// Values that must arrive exactly: where a parameter's value lands, and
// blobs around the sizes where segments split.

#include "db/Query.h"
#include "db/Sql.h"
#include "tests/db/connection_helpers.h"
#include "tests/db/statement_fixture.h"

#include <gtest/gtest.h>

#include <iterator>

using db::Value;
using dbtest::OpenDatabase;

// A "?" written into the text takes a place of its own among the markers:
// the named values after it land in their own columns, and it stays NULL.
TEST(ParamPlaces, QuestionMarkBeforeNamedMarkersKeepsTheirPlaces)
{
    OpenDatabase db("CREATE TABLE T (FA INTEGER, FB INTEGER, FC VARCHAR(5));");
    db::Sql sql(db.database, db.transaction);
    sql.SQL().Add("INSERT INTO T VALUES (?, :B, :C)");
    sql.ParamByName("B").setAsInteger(7);
    sql.ParamByName("C").setAsString("seven");
    sql.ExecQuery();
    EXPECT_EQ(dbtest::selectInteger(db.transaction, "SELECT COUNT(*) FROM T WHERE FA IS NULL"
                                                    " AND FB = 7 AND FC = 'seven'"),
              1);
}

// Blobs are written and read in segments of at most 32 KiB; a blob whose
// length falls on or near a segment edge, or past 64 KiB, or is empty,
// arrives byte for byte.
TEST(BlobSegments, AroundSegmentEdgesAndEmptyArriveWhole)
{
    OpenDatabase db("CREATE TABLE B (FKEY INTEGER, FBIN BLOB SUB_TYPE 0,"
                    " FTEXT BLOB SUB_TYPE TEXT);");
    const int sizes[] = {0, 1, 32767, 32768, 32769, 65535, 65536, 65537, 200001};
    auto contents = [](int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
        return bytes;
    };
    db::Sql sql(db.database, db.transaction);
    for (const int size : sizes) {
        sql.SQL().setText("INSERT INTO B VALUES (:K, :BIN, :TXT)");
        sql.ParamByName("K").setAsInteger(size);
        sql.ParamByName("BIN").setAsVariant(contents(size));
        sql.ParamByName("TXT").setAsString(QString(size, QChar(u'ж')));
        sql.ExecQuery();
    }
    db::Query query(db.database, db.transaction);
    query.SQL().Add("SELECT FKEY, FBIN, FTEXT, OCTET_LENGTH(FBIN) AS FLEN FROM B ORDER BY FKEY");
    query.Open();
    query.FetchAll();
    ASSERT_EQ(query.RecordCount(), static_cast<int>(std::size(sizes)));
    for (query.First(); !query.Eof(); query.Next()) {
        const int size = query.FieldByName("FKEY").AsInteger();
        SCOPED_TRACE(size);
        EXPECT_EQ(query.FieldByName("FLEN").AsInteger(), size);
        EXPECT_EQ(query.FieldByName("FBIN").AsVariant(), Value(contents(size)));
        EXPECT_EQ(query.FieldByName("FTEXT").AsString(), QString(size, QChar(u'ж')));
    }
}
