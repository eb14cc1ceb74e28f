// The verification after a run: nothing after a clean run, batched or row by
// row, values the server converts on insert included; each kind of change
// made by hand in the new database is named by table and column or keys.

#include "cli/Verify.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CaseName.h"
#include "tests/support/TransferHarness.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

// Flattens the comparison into one string, "TABLE.difference" joined by ", ", in the order the
// tables and their differences come. No differences gives an empty string, and so does an empty
// vector, so a caller that expects "" must also check that tables were compared at all.
QString differences(const std::vector<TableComparison>& tables)
{
    QStringList found;
    for (const TableComparison& table : tables) {
        for (const QString& difference : table.differences)
            found << table.table + "." + difference;
    }
    return found.join(", ");
}

// Columns whose old and new types differ, with the values the server
// converts on insert: a double rounded into NUMERIC(18,4), a time stamp at
// midnight and a late one into a DATE, the smallest SMALLINT and BIGINT,
// and a CHAR that pads. TGOODS.FSTATE gets a default the run leaves alone.
const QString convertingOld = R"(
ALTER TABLE TPACK ADD FRATIO DOUBLE PRECISION;
ALTER TABLE TCONTRACT ADD FSENT TIMESTAMP;
ALTER TABLE TPAYMENTS ADD FSMALL SMALLINT;
ALTER TABLE TPAYMENTS ADD FCODE VARCHAR(3);
COMMIT;
UPDATE TPACK SET FRATIO = 1.23456789 WHERE FID = 1;
UPDATE TPACK SET FRATIO = 0.1 WHERE FID = 2;
UPDATE TCONTRACT SET FSENT = '2024-03-01 23:59:59.9999' WHERE FID = 1;
UPDATE TCONTRACT SET FSENT = '2024-03-02 00:00:00' WHERE FID = 2;
UPDATE TPAYMENTS SET FSMALL = -32768, FRRN = -9223372036854775808, FCODE = 'ab' WHERE FID = 1;
COMMIT;
)";
// The new side of the same columns. FRATIO 1.23456789 is stored here as 1.2346, FSENT keeps only
// the day 2024-03-01 of 23:59:59.9999, and FCODE 'ab' is padded to five characters. FRRN is added
// by neither script, so the fixtures must already have it.
const QString convertingNew = R"(
ALTER TABLE TPACK ADD FRATIO NUMERIC(18,4);
ALTER TABLE TCONTRACT ADD FSENT DATE;
ALTER TABLE TPAYMENTS ADD FSMALL SMALLINT;
ALTER TABLE TPAYMENTS ADD FCODE CHAR(5);
ALTER TABLE TGOODS ALTER FSTATE SET DEFAULT 0;
COMMIT;
)";

struct CleanRun {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    bool batching;
    bool converting;
};

class VerifyAfterCleanRun : public ::testing::TestWithParam<CleanRun> { };

TEST_P(VerifyAfterCleanRun, FindsNothingAndComparesEveryTable)
{
    const CleanRun& run = GetParam();
    // Both sides get their script or neither does: a column added to one database alone would
    // leave the two tables with different columns.
    TransferSetup setup(fixtureOldScript() + (run.converting ? convertingOld : QString()),
        fixtureNewScript() + (run.converting ? convertingNew : QString()));
    setup.transfer.setInsertBatching(run.batching);
    setup.transfer.btnStartClick();
    // A run that failed leaves the new database without its rows, so the comparison below means
    // something only after this last line.
    ASSERT_EQ(setup.log.lines.back().text, "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!");

    const std::vector<TableComparison> tables = verifyTransfer(setup.run.dbOld, setup.run.dbNew);
    EXPECT_EQ(differences(tables), "");
    // The exact count catches a table dropped from the comparison, which the empty string above
    // would not show.
    ASSERT_EQ(tables.size(), 15u); // twelve tables, the settings, the grants, the generators
    for (const TableComparison& table : tables) {
        SCOPED_TRACE(table.table.toStdString());
        // An empty table has nothing to differ in, so each one needs rows for its clean result to
        // count.
        EXPECT_GT(table.oldRows, 0);
        EXPECT_EQ(table.newRows, table.oldRows);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, VerifyAfterCleanRun,
    ::testing::Values(CleanRun { "Batched", true, false }, CleanRun { "PerRow", false, false },
        CleanRun { "BatchedConverting", true, true }, CleanRun { "PerRowConverting", false, true }),
    testsupport::NameField());

// One change made in the new database after the run, and the whole text that differences() must
// then give. A changed value reads as column and key, as in "FPRICE (FID 3)"; a missing or extra
// row is listed by its key alone.
struct PlantedChange {
    const char* name;
    const char* script;
    const char* found;
};

class VerifyAfterChange : public ::testing::TestWithParam<PlantedChange> { };

TEST_P(VerifyAfterChange, NamesWhatChanged)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    setup.transfer.btnStartClick();
    // Has to follow the run, so that the change lands on copied rows and is not itself part of
    // what the run works on.
    setup.newFile.runScript(QString::fromUtf8(GetParam().script));
    // Compared as a whole, so a second difference reported beside the planted one fails the case
    // too.
    EXPECT_EQ(differences(verifyTransfer(setup.run.dbOld, setup.run.dbNew)),
        QString::fromUtf8(GetParam().found));
}

// Some cases guard against a comparison that is too lenient. SQL equality ignores trailing blanks,
// so the added blank shows only if the strings are compared exactly. The two FSTATE cases go
// opposite ways, a value set on good 5 and one removed from good 6, so skipping the column would
// miss both.
INSTANTIATE_TEST_SUITE_P(Changes, VerifyAfterChange,
    ::testing::Values(
        PlantedChange { "Value", "UPDATE TGOODS SET FPRICE = FPRICE + 0.01 WHERE FID = 3;",
            "TGOODS.FPRICE (FID 3)" },
        PlantedChange { "TrailingBlankInVarchar",
            "UPDATE TUNITS SET FUNITNAME = FUNITNAME || ' ' WHERE FID = 2;",
            "TUNITS.FUNITNAME (FID 2)" },
        PlantedChange {
            "RowDeleted", "DELETE FROM TSTORE WHERE FID = 3;", "TSTORE.нет строк: FID 3" },
        PlantedChange { "RowAdded", "INSERT INTO TWARRANTY (FID) VALUES (77);",
            "TWARRANTY.лишние строки: FID 77" },
        PlantedChange { "StateSetWhereTheRunLeavesIt",
            "UPDATE TGOODS SET FSTATE = 1 WHERE FID = 5;", "TGOODS.FSTATE (FID 5)" },
        PlantedChange { "StateTakenWhereTheCorrectionSetIt",
            "UPDATE TGOODS SET FSTATE = NULL WHERE FID = 6;", "TGOODS.FSTATE (FID 6)" },
        PlantedChange { "Settlement", "UPDATE TDOCUMTITLES SET FSETTLEMENT = 1 WHERE FID = 2;",
            "TDOCUMTITLES.FSETTLEMENT (FID 2)" },
        PlantedChange { "RoleRevoked", "REVOKE RUSER FROM \"ADMIN\";", "RUSER.нет роли у: ADMIN" },
        PlantedChange { "GeneratorSetBack", "SET GENERATOR GEN_TGOODS_ID TO 5;",
            "Генераторы.GEN_TGOODS_ID (было 1500, стало 5)" },
        PlantedChange { "UserSetting",
            "UPDATE TUSERSCONFIG SET FVALUE = '0' WHERE FUSERID = 1 AND FNAME = 'btnSale';",
            "TUSERSCONFIG.FVALUE (1 btnSale)" },
        PlantedChange { "UserSettingDeleted",
            "DELETE FROM TUSERSCONFIG WHERE FUSERID = 1 AND FNAME = 'edDiscount';",
            "TUSERSCONFIG.нет строк: 1 edDiscount" }),
    testsupport::NameField());

TEST(VerifyProgram, PrintsTheTableAndExitsOneOnADifference)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    setup.transfer.btnStartClick();
    const QStringList arguments { "verify", "--old", setup.oldFile.connectionName(), "--new",
        setup.newFile.connectionName() };
    // The clean pass comes first with the same arguments, so the exit code 1 below can only come
    // from the phone number changed in between.
    const auto good = clitest::runCli(arguments);
    EXPECT_EQ(good.exitCode, 0) << good.out.toStdString() << good.err.toStdString();

    setup.newFile.runScript("UPDATE TPERSON SET FPHONE = '112' WHERE FID = 2;");
    const auto bad = clitest::runCli(arguments);
    EXPECT_EQ(bad.exitCode, 1);
    // The blank after the name keeps out tables whose names merely begin with TPERSON. With no
    // such line value(0) gives an empty string, and the check below fails with the program's
    // output.
    const QString line = bad.out.split('\n').filter(QRegularExpression("^TPERSON ")).value(0);
    EXPECT_TRUE(line.endsWith("  FPHONE (FID 2)")) << bad.out.toStdString();
}

} // namespace
