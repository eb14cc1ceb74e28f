// What the start button does before and around the steps: the precondition
// and the transactions it starts outside its guarded part.

#include "tests/support/TransferHarness.h"

#include "db/Error.h"

#include <gtest/gtest.h>

#include <memory>

using namespace transfertest;

namespace {

// The window's objects with neither database connected.
struct UnconnectedObjects {
    RunContext run;
    RecordingLog log;
    RecordingWindow window;
    Transfer transfer { run.objects(), log, window };
};

TEST(RunPrecondition, WithAMarkClearNothingHappensAtAll)
{
    const std::pair<bool, bool> marks[] = { { false, true }, { true, false }, { false, false } };
    for (const auto& [oldMark, newMark] : marks) {
        SCOPED_TRACE(std::to_string(oldMark) + "/" + std::to_string(newMark));
        UnconnectedObjects objects;
        objects.window.oldMark = oldMark;
        objects.window.newMark = newMark;
        EXPECT_NO_THROW(objects.transfer.btnStartClick());
        EXPECT_EQ(objects.window.disableCalls, 0);
        EXPECT_TRUE(objects.window.boxes.empty());
        EXPECT_TRUE(objects.log.lines.empty());
    }
}

// Both marks ticked but a connection closed: the transactions' error goes
// to the caller, the buttons stay disabled, and the run writes nothing.
TEST(RunTransactions, StartingOnAClosedConnectionPropagates)
{
    struct Case {
        bool oldOpen;
        bool expectOldActive;
    };
    for (const Case c : { Case { false, false }, Case { true, true } }) {
        SCOPED_TRACE(c.oldOpen ? "new closed" : "old closed");
        testsupport::TempDatabase oldFile;
        UnconnectedObjects objects;
        if (c.oldOpen)
            connectTo(objects.run.dbOld, oldFile);
        try {
            objects.transfer.btnStartClick();
            ADD_FAILURE() << "the run started";
        } catch (const db::Error& error) {
            EXPECT_EQ(error.message(), "Cannot perform operation -- DB is not open");
        }
        EXPECT_EQ(objects.window.disableCalls, 1);
        EXPECT_TRUE(objects.window.boxes.empty());
        EXPECT_TRUE(objects.log.lines.empty());
        EXPECT_EQ(objects.run.trOldReading.Active(), c.expectOldActive);
        EXPECT_FALSE(objects.run.trNewWriting.Active());
        objects.run.dbOld.Close();
    }
}

TEST(RunActions, EveryNamedStepHasItsHandler)
{
    UnconnectedObjects objects;
    QStringList names;
    for (const Transfer::Action& action : Transfer::ActionList())
        names << action.name;
    EXPECT_EQ(names,
        (QStringList { "acTUSERSmove", "acTGOODSGROOP", "acTGOODS", "acTDOCUMTITLES",
            "acChangeGoodsType", "acDOCUMTITLESchangeNonCashe" }));
    // The handler's own error passes through unchanged: here, the layer's
    // refusal to run on a connection that is not open.
    for (const QString& name : names)
        EXPECT_THROW(objects.transfer.Execute(name), db::Error) << name.toStdString();
    EXPECT_THROW(objects.transfer.Execute("acNoSuchStep"), std::invalid_argument);
}

} // namespace

// A step can fail with something other than a database error (memory
// running out on a huge table); the new database must be rolled back all
// the same.
TEST(RunFailure, AnyErrorOfAStepTakesTheFailurePath)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    setup.log.failOn = QStringLiteral("Перенос таблицы TGOODS:");

    setup.transfer.btnStartClick();

    EXPECT_FALSE(setup.run.trNewWriting.Active());
    EXPECT_FALSE(setup.run.trOldReading.Active());
    EXPECT_EQ(setup.log.lines.back(), (LogLine { QStringLiteral("Критичечкая ошибка"), 1 }));
    ASSERT_EQ(setup.window.boxes.size(), 1u);
    EXPECT_EQ(
        setup.window.boxes[0].text, QStringLiteral("Не удалось записать данные.\rout of memory"));
    EXPECT_EQ(readRows(setup.newFile, "SELECT * FROM TUSERS").size(), 0u);
    EXPECT_EQ(readRows(setup.newFile, "SELECT * FROM TGOODSGROOP").size(), 0u);
}
