// The generic copy of one table: its log lines and what lands in the new
// table, for layouts the fixture shop does not have.

#include "tests/support/TransferHarness.h"

#include "db/Error.h"

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

using RowList = std::vector<std::vector<db::Value>>;

struct MoveCase {
    const char* name;
    QString oldScript;
    QString newScript;
    std::vector<LogLine> log;
    RowList newRows; // SELECT * FROM TX ORDER BY 1 afterwards; unchecked when TX is absent
};

const MoveCase moveCases[] = {
    // Nothing is prepared on the new side, so its missing table goes unnoticed.
    { "EmptyTableMissingInTheNewDatabase", "CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(10));", {},
        { { "Подготовка таблицы TX", 0 }, { "ОК", 1 } }, {} },
    // The column names are checked when the INSERT is first written.
    { "EmptyTableWithAColumnNameThatIsNoIdentifier",
        "CREATE TABLE TX (FID INTEGER, \"A B\" INTEGER);", "CREATE TABLE TX (FID INTEGER);",
        { { "Подготовка таблицы TX", 0 }, { "ОК", 1 } }, {} },
    { "FirstColumnNotFid",
        "CREATE TABLE TX (FNAME VARCHAR(10), FID INTEGER);"
        "INSERT INTO TX VALUES ('b', 2); INSERT INTO TX VALUES ('a', 1);",
        "CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(10), FEXTRA INTEGER DEFAULT 5);",
        { { "Подготовка таблицы TX", 0 }, { "ОК", 1 } },
        { { integer(1), text("a"), integer(5) }, { integer(2), text("b"), integer(5) } } },
    { "FirstColumnFidInAnotherCase",
        "CREATE TABLE TX (\"Fid\" INTEGER, FNAME VARCHAR(10)); INSERT INTO TX VALUES (1, 'a');",
        "CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(10));",
        { { "Подготовка таблицы TX", 0 }, { "ОК", 1 } }, { { integer(1), text("a") } } },
    { "SingleFidColumn",
        "CREATE TABLE TX (FID INTEGER); INSERT INTO TX VALUES (7);"
        "INSERT INTO TX VALUES (3);",
        "CREATE TABLE TX (FID INTEGER);",
        { { "Подготовка таблицы TX", 0 }, { "Перенос записи: 7", 1 }, { "Перенос записи: 3", 1 },
            { "ОК", 1 } },
        { { integer(3) }, { integer(7) } } },
    { "NullFidAndNullValues",
        "CREATE TABLE TX (FID INTEGER, FNAME VARCHAR(10)); INSERT INTO TX VALUES (NULL, NULL);",
        "CREATE TABLE TX (FNAME VARCHAR(10), FID INTEGER);",
        { { "Подготовка таблицы TX", 0 }, { "Перенос записи: ", 1 }, { "ОК", 1 } },
        { { db::Value(), db::Value() } } },
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.name;
}

class MoveTableCase : public ::testing::TestWithParam<MoveCase> { };

TEST_P(MoveTableCase, CopiesAndLogs)
{
    const MoveCase& c = GetParam();
    TransferSetup setup(c.oldScript, c.newScript);
    setup.startTransactions();
    setup.transfer.MoveTable("TX");
    setup.commitTransactions();

    EXPECT_EQ(setup.log.lines, c.log);
    if (!c.newScript.isEmpty()) {
        EXPECT_EQ(readRows(setup.newFile, "SELECT * FROM TX ORDER BY 1").rows, c.newRows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MoveTableCase, ::testing::ValuesIn(moveCases), testsupport::NameField());

// A column name of the old table is written into the INSERT's text: one
// that is not a plain identifier is refused before the first row is written.
TEST(MoveTable, RefusesAColumnNameThatIsNoRegularIdentifier)
{
    TransferSetup setup("CREATE TABLE TX (FID INTEGER, \"F) VALUES (1); --\" INTEGER);"
                        "INSERT INTO TX VALUES (1, 2);",
        "CREATE TABLE TX (FID INTEGER, F INTEGER);");
    setup.startTransactions();
    try {
        setup.transfer.MoveTable("TX");
        FAIL() << "the column was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(db::messageOf(error),
            "Имя столбца \"F) VALUES (1); --\" таблицы TX не является "
            "допустимым идентификатором");
    }
    setup.commitTransactions();
    EXPECT_EQ(setup.log.lines,
        (std::vector<LogLine> { { "Подготовка таблицы TX", 0 }, { "Перенос записи: 1", 1 } }));
    EXPECT_TRUE(readRows(setup.newFile, "SELECT * FROM TX").rows.empty());
}

} // namespace
