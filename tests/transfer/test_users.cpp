// The user step on users the fixture shop does not have: flag texts shorter
// than their layout, and an empty user table.

#include "tests/support/TransferHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace transfertest;

namespace {

// These tests run the user step alone on a database made from the old schema script plus at most
// one inserted user, then check what the new database and the log hold. The step needs both
// transactions started before it and committed after it. settingsOf gathers one user's settings by
// name, so a comparison ignores row order, and it shows a stored NULL as "<NULL>" to keep it apart
// from an empty text.
std::map<QString, QString> settingsOf(const testsupport::TempDatabase& file, int userId)
{
    std::map<QString, QString> settings;
    const Rows rows = readRows(
        file, "SELECT FNAME, FVALUE FROM TUSERSCONFIG WHERE FUSERID = " + QString::number(userId));
    for (const auto& row : rows.rows)
        settings[row.at(0).text()] = row.at(1).isNull() ? QString("<NULL>") : row.at(1).text();
    return settings;
}

// Positions past the end of a short flag text get no setting: the new
// application's default stands for them.
TEST(UserTransfer, ShortFlagTextsGiveSettingsOnlyForTheirCharacters)
{
    // 'AB ' has three characters, so three settings are due, and the trailing space counts as a
    // value. The empty FCHILDBAR and the NULL FOTHERSET give none.
    TransferSetup setup(testsupport::fixtureScript("schema_2_0_6.sql")
            + "INSERT INTO TUSERS (FID, FTYPE, FLOGIN, FMAINBAR, FCHILDBAR, FOTHERSET, FDISCOUNT)"
              " VALUES (4, NULL, 'SHORT', 'AB ', '', NULL, NULL);",
        fixtureNewScript());
    setup.startTransactions();
    setup.transfer.acTUSERSmoveExecute();
    setup.commitTransactions();

    // Comparing the whole map also rules out a fourth flag. edDiscount is written even for a NULL
    // discount, as an empty text.
    EXPECT_EQ(settingsOf(setup.newFile, 4),
        (std::map<QString, QString> { { "btnJournal", "A" }, { "btnSale", "B" },
            { "btnReturn", " " }, { "edDiscount", "" } }));
    const Rows user = readRows(setup.newFile, "SELECT FID, FTYPE, FLOGIN, FNAME FROM TUSERS");
    ASSERT_EQ(user.size(), 1u);
    // The NULL FTYPE arrives as 0, and the FNAME left out of the insert as an empty text.
    EXPECT_EQ(
        user.rows[0], (std::vector<db::Value> { integer(4), integer(0), text("SHORT"), text("") }));
    EXPECT_EQ(ruserGrantees(setup.newFile), QStringList { "SHORT" });
    EXPECT_EQ(setup.log.lines,
        (std::vector<LogLine> { { "Перенос пользователя SHORT", 1 },
            { "Привязка пользователя к роли", 1 }, { "Установка параметров пользователя", 1 } }));
}

TEST(UserTransfer, PositionEighteenIsNotCarriedOver)
{
    // Each text is longer than its layout: 26 characters for 20 positions, 13 for 10 and 5 for 4.
    // The surplus must be dropped.
    TransferSetup setup(testsupport::fixtureScript("schema_2_0_6.sql")
            + "INSERT INTO TUSERS (FID, FLOGIN, FMAINBAR, FCHILDBAR, FOTHERSET,"
              " FDISCOUNT) VALUES (1, 'U', 'abcdefghijklmnopqrstuvwxyz',"
              " '0123456789XYZ', 'wxyz!', '12,5%');",
        fixtureNewScript());
    setup.startTransactions();
    setup.transfer.acTUSERSmoveExecute();
    setup.commitTransactions();

    const auto settings = settingsOf(setup.newFile, 1);
    // 19 from FMAINBAR, 10 from FCHILDBAR, 4 from FOTHERSET and edDiscount make 34.
    EXPECT_EQ(settings.size(), 34u);
    EXPECT_EQ(settings.at("btnReportSale"), "q");
    EXPECT_EQ(settings.at("btnVisualSet"), "s");
    EXPECT_EQ(settings.at("btnBarCode"), "t");
    EXPECT_EQ(settings.at("btnFindItem"), "9");
    EXPECT_EQ(settings.at("chkGiveNonCash"), "w");
    EXPECT_EQ(settings.at("chkPayNoncash"), "x");
    EXPECT_EQ(settings.at("chkViewOtherUser"), "z");
    EXPECT_EQ(settings.at("edDiscount"), "12,5%");
    // The letter r stands at position 18 and nowhere else in the inserted texts, so no setting may
    // hold it.
    for (const auto& [name, value] : settings)
        EXPECT_NE(value, "r") << name.toStdString();
}

TEST(UserTransfer, EmptyUserTableWritesNothing)
{
    TransferSetup setup(testsupport::fixtureScript("schema_2_0_6.sql"), fixtureNewScript());
    setup.startTransactions();
    setup.transfer.acTUSERSmoveExecute();
    setup.commitTransactions();
    EXPECT_TRUE(setup.log.lines.empty());
    EXPECT_TRUE(readRows(setup.newFile, "SELECT * FROM TUSERS").rows.empty());
    EXPECT_TRUE(ruserGrantees(setup.newFile).isEmpty());
}

} // namespace
