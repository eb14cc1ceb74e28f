// The verification after a run: nothing after a good run; a value changed
// by hand in the new database is named by table and column.

#include "cli/Verify.h"
#include "tests/cli/CliProcess.h"
#include "tests/transfer/TransferHarness.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

QString differences(const std::vector<TableComparison>& tables)
{
    QStringList found;
    for (const TableComparison& table : tables) {
        for (const QString& difference : table.differences)
            found << table.table + "." + difference;
    }
    return found.join(", ");
}

class VerifyAfterRun : public ::testing::Test {
protected:
    VerifyAfterRun()
        : setup(fixtureOldScript(), fixtureNewScript())
    {
        setup.transfer.btnStartClick();
    }
    TransferSetup setup;
};

TEST_F(VerifyAfterRun, FindsNothingAfterAGoodRunAndEveryColumnCompared)
{
    const std::vector<TableComparison> tables = verifyTransfer(setup.run.dbOld, setup.run.dbNew);
    EXPECT_EQ(differences(tables), "");
    ASSERT_EQ(tables.size(), 12u);
    for (const TableComparison& table : tables) {
        SCOPED_TRACE(table.table.toStdString());
        EXPECT_GT(table.oldRows, 0);
        EXPECT_EQ(table.newRows, table.oldRows);
        EXPECT_GT(table.columnsChecked, 3);
    }
}

TEST_F(VerifyAfterRun, NamesTheTableAndColumnOfEachValueChangedByHand)
{
    setup.newFile.runScript("UPDATE TGOODS SET FPRICE = FPRICE + 0.01 WHERE FID = 3;\n"
                            "UPDATE TGOODS SET FSTATE = 1 WHERE FID = 5;\n"
                            "UPDATE TDOCUMTITLES SET FSETTLEMENT = 1 WHERE FID = 2;\n"
                            "UPDATE TUNITS SET FSHORTNAME = 'шт.' WHERE FID = 1;\n"
                            "UPDATE TCONTRACT SET FSCAN = NULL WHERE FID = 1;\n"
                            "UPDATE TUSERS SET FLASTNAME = 'Петрова' WHERE FID = 1;\n"
                            "UPDATE TPACK SET FWEIGHT = FWEIGHT;\n" // the same value again
                            "DELETE FROM TSTORE WHERE FID = 3;");

    EXPECT_EQ(differences(verifyTransfer(setup.run.dbOld, setup.run.dbNew)),
        "TUSERS.FLASTNAME, TUNITS.FSHORTNAME, TGOODS.FSTATE, TGOODS.FPRICE, "
        "TSTORE.число строк, TDOCUMTITLES.FSETTLEMENT, TCONTRACT.FSCAN");
}

TEST_F(VerifyAfterRun, ProgramPrintsTheTableAndExitsOneOnADifference)
{
    const QStringList arguments { "verify", "--old", setup.oldFile.connectionName(), "--new",
        setup.newFile.connectionName() };
    const auto good = clitest::runCli(arguments);
    EXPECT_EQ(good.exitCode, 0) << good.out.toStdString() << good.err.toStdString();

    setup.newFile.runScript("UPDATE TPERSON SET FPHONE = '112' WHERE FID = 2;");
    const auto bad = clitest::runCli(arguments);
    EXPECT_EQ(bad.exitCode, 1);
    const QString line = bad.out.split('\n').filter(QRegularExpression("^TPERSON ")).value(0);
    EXPECT_TRUE(line.endsWith("  FPHONE")) << bad.out.toStdString();
}

} // namespace
