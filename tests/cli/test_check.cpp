// The check before a run: each problem the run would stop at is found on a
// fixture made for it, with table, column and keys; the clean fixtures give
// nothing, and the check writes nothing.

#include "cli/Check.h"
#include "tests/cli/CliProcess.h"
#include "tests/transfer/TransferHarness.h"

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

struct ProblemCase {
    const char* name;
    const char* oldChange; // isql run on the fixture's old database
    const char* newChange; // and on its new one
    const char* table;
    const char* column;
    const char* what; // part of the problem's text
    const char* key;  // one of the keys it names; empty when it names none
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.name; }

const ProblemCase problemCases[] = {
    { "ColumnTheNewTableLacks", "", "ALTER TABLE TUNITS DROP FFRACTIONAL;", "TUNITS", "FFRACTIONAL",
        "в новой таблице нет столбца", "" },
    { "TypesTheServerCannotConvert", "",
        "ALTER TABLE TPACK DROP FWEIGHT; ALTER TABLE TPACK ADD FWEIGHT DATE;", "TPACK", "FWEIGHT",
        "не переводит", "" },
    { "TextLongerThanTheNewColumn", "",
        "ALTER TABLE TUNITS DROP FUNITNAME; ALTER TABLE TUNITS ADD FUNITNAME VARCHAR(5);",
        "TUNITS", "FUNITNAME", "длиннее", "2" },
    { "NumberBeyondTheNewPrecision", "UPDATE TPERSON SET FDISCOUNT = 999.99 WHERE FID = 2;",
        "ALTER TABLE TPERSON DROP FDISCOUNT; ALTER TABLE TPERSON ADD FDISCOUNT NUMERIC(4,2);",
        "TPERSON", "FDISCOUNT", "вне диапазона", "2" },
    { "IntegerBeyond32BitsReadAsInteger",
        "ALTER TABLE TUSERS ALTER FTYPE TYPE BIGINT; UPDATE TUSERS SET FTYPE = 5000000000 WHERE "
        "FID = 5;",
        "", "TUSERS", "FTYPE", "не читается", "5" },
    { "NullBoundForNotNull", "",
        "ALTER TABLE TPACK DROP FPACKNAME; ALTER TABLE TPACK ADD FPACKNAME VARCHAR(50) NOT NULL;",
        "TPACK", "FPACKNAME", "NULL", "3" },
    { "DuplicateKey",
        "ALTER TABLE TUNITS DROP CONSTRAINT PK_TUNITS; COMMIT; "
        "INSERT INTO TUNITS (FID, FUNITNAME) VALUES (3, 'ещё литр');",
        "", "TUNITS", "FID", "повторяющийся ключ", "3" },
    { "GroupWithoutItsParent", "DELETE FROM TGOODSGROOP WHERE FID = 2;", "", "TGOODSGROOP",
        "FIDPARENT", "нет родительской группы", "5 → 2" },
    { "LoginThatIsNoIdentifier", "UPDATE TUSERS SET FLOGIN = 'new kassir' WHERE FID = 8;", "",
        "TUSERS", "FLOGIN", "логин", "8 «new kassir»" },
    { "GeneratorNameThatIsNoIdentifier", "CREATE SEQUENCE \"GEN BAD\";", "", "", "GEN BAD",
        "имя генератора", "" },
    { "GeneratorTheNewDatabaseLacks", "", "DROP SEQUENCE GENXDOC;", "", "GENXDOC",
        "нет генератора", "" },
    { "NewDatabaseNotEmpty", "", "INSERT INTO TUNITS (FID) VALUES (100);", "TUNITS", "",
        "не пуста", "" },
    { "NewDatabaseWithoutTheGroupKey", "",
        "ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1;", "TGOODSGROOP", "",
        "FK_TGOODSGROOP_1", "" },
};

class CheckFinds : public ::testing::TestWithParam<ProblemCase> { };

TEST_P(CheckFinds, TheProblemWithItsTableColumnAndKeys)
{
    const ProblemCase& c = GetParam();
    TransferSetup setup(fixtureOldScript() + "\n" + c.oldChange + "\nCOMMIT;",
        fixtureNewScript() + "\n" + c.newChange + "\nCOMMIT;");

    const std::vector<Problem> problems = checkTransfer(setup.run.dbOld, setup.run.dbNew);

    const auto found = std::find_if(problems.begin(), problems.end(), [&](const Problem& p) {
        return p.table == c.table && p.column == c.column && p.what.contains(c.what);
    });
    QStringList all;
    for (const Problem& p : problems)
        all << describe(p);
    ASSERT_NE(found, problems.end()) << all.join('\n').toStdString();
    EXPECT_TRUE(found->stopsRun);
    if (*c.key != '\0') {
        EXPECT_TRUE(found->keys.contains(c.key)) << describe(*found).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CheckFinds, ::testing::ValuesIn(problemCases), testsupport::NameField());

TEST(Check, FindsNothingOnTheCleanFixturesAndWritesNothing)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    const auto generatorsBefore = generatorValues(setup.newFile);

    const std::vector<Problem> problems = checkTransfer(setup.run.dbOld, setup.run.dbNew);

    for (const Problem& p : problems)
        ADD_FAILURE() << describe(p).toStdString();
    EXPECT_EQ(generatorValues(setup.newFile), generatorsBefore);
    EXPECT_EQ(readRows(setup.newFile, "SELECT * FROM TUNITS").size(), 0u);
    EXPECT_TRUE(ruserGrantees(setup.newFile).isEmpty());
}

TEST(Check, FindsNothingForAnOldDatabaseWithoutRows)
{
    TransferSetup setup(testsupport::fixtureScript("schema_2_0_6.sql"), fixtureNewScript());
    for (const Problem& p : checkTransfer(setup.run.dbOld, setup.run.dbNew))
        ADD_FAILURE() << describe(p).toStdString();
}

TEST(Check, ProgramExitsOneAndNamesTheProblemWhenTheRunWouldStop)
{
    const testsupport::TempDatabase oldFile(
        fixtureOldScript() + "\nUPDATE TUSERS SET FLOGIN = 'a,b' WHERE FID = 7;\nCOMMIT;");
    const testsupport::TempDatabase newFile(fixtureNewScript());
    const auto clean = clitest::runCli({ "check", "--old", oldFile.connectionName(), "--new",
        newFile.connectionName() });
    EXPECT_EQ(clean.exitCode, 1) << clean.err.toStdString();
    EXPECT_TRUE(clean.out.contains("TUSERS.FLOGIN")) << clean.out.toStdString();
    EXPECT_TRUE(clean.out.contains("7 «a,b»")) << clean.out.toStdString();
}

} // namespace
