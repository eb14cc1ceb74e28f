// A whole run where a generic table's columns have other types in the new
// database than in the old: each value arrives as the server converts it
// from the old column's value, exactly, and NULL stays NULL.

#include "tests/support/TransferHarness.h"

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

struct TypePair {
    const char* oldType;
    const char* newType;
    const char* oldValue; // a literal of the old type
    const char* newValue; // the same value as a literal of the new type
};

// A time of day carries 30 December 1899 as its date; a date carries
// midnight as its time.
const TypePair typePairs[] = {
    { "DATE", "TIMESTAMP", "'2024-02-29'", "'2024-02-29 00:00:00'" },
    { "TIMESTAMP", "DATE", "'2024-02-29 23:59:59.9999'", "'2024-02-29'" },
    { "TIME", "TIMESTAMP", "'13:45:12.3456'", "'1899-12-30 13:45:12.3456'" },
    { "TIMESTAMP", "TIME", "'2024-02-29 13:45:12.3456'", "'13:45:12.3456'" },
    { "DATE", "TIME", "'2024-02-29'", "'00:00:00'" },
    { "TIME", "DATE", "'13:45:12.3456'", "'1899-12-30'" },
    { "SMALLINT", "INTEGER", "-32768", "-32768" },
    { "INTEGER", "BIGINT", "2147483647", "2147483647" },
    { "SMALLINT", "BIGINT", "32767", "32767" },
    { "BIGINT", "INTEGER", "-2147483648", "-2147483648" },
    { "INTEGER", "SMALLINT", "-32768", "-32768" },
    { "INTEGER", "NUMERIC(15,2)", "123456789", "123456789.00" },
    { "NUMERIC(15,2)", "INTEGER", "42.00", "42" },
    { "NUMERIC(15,2)", "NUMERIC(18,4)", "-1234567890123.45", "-1234567890123.4500" },
    { "NUMERIC(18,4)", "NUMERIC(15,2)", "12.3400", "12.34" },
    { "VARCHAR(10)", "VARCHAR(40)", "'Привет, 1'", "'Привет, 1'" },
    { "VARCHAR(40)", "VARCHAR(10)", "'Пока'", "'Пока'" },
    { "CHAR(8)", "VARCHAR(20)", "'ab'", "'ab      '" }, // CHAR's blanks are its value
    { "VARCHAR(20)", "CHAR(8)", "'ab'", "'ab'" },
    { "VARCHAR(30)", "BLOB SUB_TYPE TEXT", "'Текст договора'", "'Текст договора'" },
    { "BLOB SUB_TYPE TEXT", "VARCHAR(30)", "'Текст договора'", "'Текст договора'" },
};

QString column(std::size_t index)
{
    return QStringLiteral("FPAIR%1").arg(index);
}

// Adds a column per pair to TCONTRACT, of the old or the new type; with
// values, row 1 gets each old value and row 2 keeps NULL.
QString pairColumns(bool newSide)
{
    QStringList added;
    QStringList values;
    for (std::size_t i = 0; i < std::size(typePairs); ++i) {
        const TypePair& pair = typePairs[i];
        added << "ADD " + column(i) + " " + (newSide ? pair.newType : pair.oldType);
        values << column(i) + " = " + pair.oldValue;
    }
    QString script
        = "ALTER TABLE TCONTRACT " + added.join(", ") + ", ADD FEMPTYSCAN BLOB SUB_TYPE 0;\n";
    if (!newSide) {
        script += "COMMIT;\nUPDATE TCONTRACT SET " + values.join(", ")
            + ", FEMPTYSCAN = '' WHERE FID = 1;\n";
    }
    return script;
}

db::Value asNewType(const testsupport::TempDatabase& newFile, const TypePair& pair)
{
    return readRows(newFile,
        QStringLiteral("SELECT CAST(%1 AS %2) FROM RDB$DATABASE").arg(pair.newValue, pair.newType))
        .rows.at(0)
        .at(0);
}

TEST(DifferingColumnTypes, WholeRunCopiesEachValueExactly)
{
    TransferSetup setup(fixtureOldScript() + "\n" + pairColumns(false),
        fixtureNewScript() + "\n" + pairColumns(true));
    setup.transfer.btnStartClick();
    ASSERT_TRUE(setup.window.boxes.empty()) << setup.window.boxes.front().text.toStdString();

    const Rows copied = readRows(setup.newFile, "SELECT * FROM TCONTRACT ORDER BY FID");
    ASSERT_EQ(copied.size(), 2u);
    for (std::size_t i = 0; i < std::size(typePairs); ++i) {
        const TypePair& pair = typePairs[i];
        SCOPED_TRACE(std::string(pair.oldType) + " -> " + pair.newType);
        EXPECT_EQ(copied.at(0, column(i)), asNewType(setup.newFile, pair));
        EXPECT_EQ(copied.at(1, column(i)), db::Value());
    }
    // An empty binary blob stays an empty blob, a NULL one NULL.
    EXPECT_EQ(copied.at(0, "FEMPTYSCAN"), db::Value(QByteArray()));
    EXPECT_EQ(copied.at(1, "FEMPTYSCAN"), db::Value());
    const Rows lengths
        = readRows(setup.newFile, "SELECT OCTET_LENGTH(FEMPTYSCAN) FROM TCONTRACT ORDER BY FID");
    EXPECT_EQ(lengths.rows.at(0).at(0), db::Value(std::int64_t { 0 }));
    EXPECT_EQ(lengths.rows.at(1).at(0), db::Value());
}

} // namespace
