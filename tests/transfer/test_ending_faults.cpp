// The run's end and its failure path under faults of the connections and
// the transactions themselves: what the operator is told, and that the new
// database keeps no copied row and its generators as they were.

#include "tests/transfer/FixtureRun.h"
#include "tests/support/TransferHarness.h"

#include "db/Error.h"
#include "db/client/Handles.h"

#include <gtest/gtest.h>

using namespace transfertest;

namespace {

const QString failureLine = QStringLiteral("Критичечкая ошибка");
const QString fixedLine = QStringLiteral("Не удалось записать данные.") + QChar(13);

const QString orphanGroup
    = "INSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) VALUES (9, 99, 'Сирота', 0);";

std::size_t copiedRows(const testsupport::TempDatabase& file)
{
    std::size_t rows = 0;
    for (const char* table : { "TUSERS", "TUSERSCONFIG", "TUNITS", "TGOODSGROOP", "TGOODS",
             "TDOCUMTITLES", "TCONTRACT" })
        rows += readRows(file, QStringLiteral("SELECT * FROM ") + table).size();
    return rows;
}

// Acts once the last generator has been advanced, before the commits.
void afterTheGenerators(TransferSetup& setup, std::function<void()> act)
{
    setup.log.actOn = QStringLiteral("ОК");
    setup.log.action = [&setup, act] {
        const auto& lines = setup.log.lines;
        if (lines.size() >= 2 && lines[lines.size() - 2].text.startsWith("Установка GEN"))
            act();
    };
}

// A run that fails at its commit puts the generators back, so the retry
// after the old data is mended gives the database of one clean run.
TEST(FailurePath, RetryAfterAFailedCommitAdvancesTheGeneratorsOnce)
{
    TransferSetup setup(fixtureOldScript() + "\n" + orphanGroup, fixtureNewScript());
    const auto before = generatorValues(setup.newFile);
    setup.transfer.btnStartClick();
    ASSERT_EQ(setup.window.boxes.size(), 1u);
    EXPECT_EQ(generatorValues(setup.newFile), before);

    // The retry comes with a new start of the program: new connections.
    setup.oldFile.runScript("DELETE FROM TGOODSGROOP WHERE FID = 9;");
    setup.run.dbOld.Close();
    setup.run.dbNew.Close();
    connectTo(setup.run.dbOld, setup.oldFile);
    connectTo(setup.run.dbNew, setup.newFile);
    RecordingLog log;
    RecordingWindow window;
    Transfer retry(setup.run.objects(), log, window);
    retry.btnStartClick();
    ASSERT_TRUE(window.boxes.empty()) << window.boxes.front().text.toStdString();
    EXPECT_EQ(generatorValues(setup.newFile), generatorsAfterFixtureRun());
}

// A rollback that fails for another reason than a lost connection ends the
// run at once; the general error handler reports it.
TEST(FailurePath, RollbackErrorPropagatesWithoutTheFailureLine)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    setup.log.actOn = QStringLiteral("Перенос таблицы TGOODS:");
    setup.log.action = [&setup] {
        // Ended behind the layer's back: every later use of the handle fails.
        isc_tr_handle handle = *db::detail::HandleAccess::of(setup.run.trNewWriting);
        ISC_STATUS_ARRAY status {};
        isc_rollback_transaction(status, &handle);
    };
    try {
        setup.transfer.btnStartClick();
        FAIL() << "the rollback's error was swallowed";
    } catch (const db::Error& error) {
        EXPECT_FALSE(db::isConnectionLost(error)) << error.message().toStdString();
    }
    EXPECT_NE(setup.log.lines.back().text, failureLine);
    EXPECT_TRUE(setup.window.boxes.empty());
    EXPECT_EQ(copiedRows(setup.newFile), 0u);
}

// The connection to the new database is cut while a step fails: the server
// discards the transaction, the operator gets the failure line and box with
// the step's error, and then the rollback's error.
TEST(FailurePath, LostNewConnectionStillShowsTheFailure)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    const auto before = generatorValues(setup.newFile);
    setup.log.actOn = setup.log.failOn = QStringLiteral("Перенос таблицы TGOODS:");
    setup.log.action = [&setup] { shutDownOtherAttachments(setup.newFile); };
    try {
        setup.transfer.btnStartClick();
        FAIL() << "the lost connection went unreported";
    } catch (const db::Error& error) {
        EXPECT_TRUE(db::isConnectionLost(error)) << error.message().toStdString();
    }
    EXPECT_EQ(setup.log.lines.back(), (LogLine { failureLine, 1 }));
    ASSERT_EQ(setup.window.boxes.size(), 1u);
    // Then the generators it could not look at (the next test).
    EXPECT_EQ(setup.window.boxes[0].text.section(QChar(13), 0, 1), fixedLine + "out of memory");
    EXPECT_FALSE(setup.run.trOldReading.Active());
    EXPECT_EQ(copiedRows(setup.newFile), 0u);
    EXPECT_EQ(generatorValues(setup.newFile), before);
}

// Cut after the generators were advanced: the server drops the run's
// transaction and its new values with it, but the run cannot see whether a
// trigger drew on one. Each generator is named in the log and in the box
// with the value it stood at, so the operator can check it by hand.
TEST(FailurePath, GeneratorsThatCannotBePutBackAreNamedWithTheirValues)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    const auto before = generatorValues(setup.newFile);
    afterTheGenerators(setup, [&setup] { shutDownOtherAttachments(setup.newFile); });
    // Whether the rollback reports the lost connection depends on the point
    // at which the client library noticed it.
    try {
        setup.transfer.btnStartClick();
    } catch (const db::Error& error) {
        EXPECT_TRUE(db::isConnectionLost(error)) << error.message().toStdString();
    }

    QStringList named;
    std::vector<LogLine> expectedTail;
    for (const auto& [name, stood] : before) {
        const QString value = QString::number(stood);
        named << "\"" + name + "\" = " + value;
        expectedTail.push_back(
            { "Не удалось вернуть генератор \"" + name + "\" к значению " + value, 1 });
    }
    expectedTail.push_back({ failureLine, 1 });
    ASSERT_GE(setup.log.lines.size(), expectedTail.size());
    EXPECT_EQ(std::vector<LogLine>(setup.log.lines.end() - static_cast<long>(expectedTail.size()),
                  setup.log.lines.end()),
        expectedTail);
    ASSERT_EQ(setup.window.boxes.size(), 1u);
    const QStringList boxLines = setup.window.boxes[0].text.split(QChar(13));
    ASSERT_GE(boxLines.size(), 4);
    EXPECT_EQ(boxLines[0], "Не удалось записать данные.");
    EXPECT_EQ(boxLines[1], "Потеряно соединение с новой БД.");
    // After the server's message, whose lines are the server's to count.
    EXPECT_GT(
        boxLines.indexOf("Не удалось вернуть генераторы к прежним значениям: " + named.join(", ")),
        1)
        << setup.window.boxes[0].text.toStdString();
    EXPECT_EQ(copiedRows(setup.newFile), 0u);
    EXPECT_EQ(generatorValues(setup.newFile), before);
}

// Once the new database has committed, an error of the reading side no
// longer makes the run a failure: everything is written.
TEST(FailurePath, LostOldConnectionAfterTheCommitIsStillASuccess)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    afterTheGenerators(setup, [&setup] { shutDownOtherAttachments(setup.oldFile); });
    setup.transfer.btnStartClick();

    EXPECT_TRUE(setup.window.boxes.empty()) << setup.window.boxes.front().text.toStdString();
    EXPECT_EQ(setup.log.lines.back(), (LogLine { "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!", 0 }));
    EXPECT_FALSE(setup.run.trOldReading.Active());
    EXPECT_FALSE(setup.run.trNewWriting.Active());
    EXPECT_EQ(readRows(setup.newFile, "SELECT * FROM TGOODS").size(),
        readRows(setup.oldFile, "SELECT * FROM TGOODS").size());
    EXPECT_EQ(generatorValues(setup.newFile), generatorsAfterFixtureRun());
}

} // namespace
