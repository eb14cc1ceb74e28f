/*
 * Checks db::rewriteParamMarkers, which turns named markers in SQL into "?" and reports a name and
 * a position for each one. The cases are rows of one table, and a single parameterized test body
 * runs once per row. Each row gives the input, the expected text and the expected names; positions
 * are not listed but checked against the rewritten text.
 */
#include "db/ParamMarkers.h"
#include "tests/support/CaseName.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct MarkerCase {
    const char* name;
    QString sql;
    QString text;      // as sent
    // A "?" already in the input has an empty name, and one inside a literal has no entry: "VALUES
    // (?, :B, '?')" gives { "", "B" }.
    QStringList names; // one per "?"
};

const MarkerCase markerCases[] = {
    { "plain names upper-cased", "VALUES (:vin_id, :Vin_Name)", "VALUES (?, ?)",
        { "VIN_ID", "VIN_NAME" } },
    { "comma right after a name", "(:A,:B, :C)", "(?,?, ?)", { "A", "B", "C" } },
    { "quoted name kept as written", "WHERE X = :\"Mixed Name\"", "WHERE X = ?", { "Mixed Name" } },
    { "doubled quote inside a quoted name", ":\"a\"\"b\"", "?", { "a\"b" } },
    { "dollar and underscore in names", ":RDB$X_1 + :_y$", "? + ?", { "RDB$X_1", "_Y$" } },
    { "repeated name, one entry per marker", ":A + :a + :B", "? + ? + ?", { "A", "A", "B" } },
    { "double colon is no marker", "SELECT a::b, ::c", "SELECT a::b, ::c", {} },
    { "colon at the end", "SELECT 1 :", "SELECT 1 :", {} },
    { "colon before a blank", "a : b", "a : b", {} },
    { "colon before an empty quoted name", "x :\"\" y", "x :\"\" y", {} },
    { "marker inside a literal untouched", "WHERE A = ':NOT' AND B = :YES",
        "WHERE A = ':NOT' AND B = ?", { "YES" } },
    { "doubled quotes inside a literal", "'it''s :X' || :Y", "'it''s :X' || ?", { "Y" } },
    { "Cyrillic in a literal", "'Перенос :ИМЯ' || :Z", "'Перенос :ИМЯ' || ?", { "Z" } },
    { "quoted identifier untouched", "SELECT \":COL\" FROM T WHERE C = :P",
        "SELECT \":COL\" FROM T WHERE C = ?", { "P" } },
    { "block comment untouched", "/* :A */ :B /* :C\n:D */", "/* :A */ ? /* :C\n:D */", { "B" } },
    { "line comment untouched up to the line end", "-- :A\n:B -- :C", "-- :A\n? -- :C", { "B" } },
    { "unclosed literal runs to the end", "SELECT ':A", "SELECT ':A", {} },
    { "unclosed comment runs to the end", ":A /* :B", "? /* :B", { "A" } },
    { "trailing semicolon stays", "ALTER TABLE T DROP CONSTRAINT FK_1;",
        "ALTER TABLE T DROP CONSTRAINT FK_1;", {} },
    { "lines and blanks unchanged", "INSERT INTO T \n(A,  B)\nVALUES ( :VIN_A,   :VIN_B)",
        "INSERT INTO T \n(A,  B)\nVALUES ( ?,   ?)", { "VIN_A", "VIN_B" } },
    { "single slash and dash are plain text", "a / :B - :C", "a / ? - ?", { "B", "C" } },
    { "question mark is a marker without a name", "VALUES (?, :B, '?')", "VALUES (?, ?, '?')",
        { "", "B" } },
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MarkerCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const MarkerCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

class ParamMarkers : public testing::TestWithParam<MarkerCase> { };

} // namespace

TEST_P(ParamMarkers, Rewrite)
{
    const MarkerCase& c = GetParam();
    const db::RewrittenSql rewritten = db::rewriteParamMarkers(c.sql);
    EXPECT_EQ(rewritten.text, c.text) << c.name;
    EXPECT_EQ(rewritten.markerNames, c.names) << c.name;
    // The cast matches the signed size of QStringList to the unsigned one.
    ASSERT_EQ(rewritten.markerPositions.size(), std::size_t(c.names.size())) << c.name;
    // Positions index the rewritten text, not the input: "(:A,:B, :C)" becomes "(?,?, ?)", with
    // markers at 1, 3 and 6 instead of 1, 4 and 8. A position past the end makes mid() return an
    // empty string, so the comparison fails without an out-of-range read.
    for (const qsizetype at : rewritten.markerPositions)
        EXPECT_EQ(rewritten.text.mid(at, 1), QStringLiteral("?")) << c.name << " at " << at;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParamMarkers, testing::ValuesIn(markerCases), testsupport::NameField());
