// The run's events against its log, and the progress bar that follows them.

#include "cli/ProgressBar.h"
#include "tests/transfer/TransferHarness.h"
#include "transfer/RunEvents.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace transfertest;

namespace {

class RecordingEvents : public transfer::RunEvents {
public:
    void stepStarted(const transfer::StepName& step, std::int64_t oldRows) override
    {
        started.push_back(step);
        rowsFound.push_back(oldRows);
    }
    void rowDone() override { ++rowsDone; }
    void stepEnded(const transfer::StepName& step) override { ended.push_back(step); }

    std::vector<transfer::StepName> started;
    std::vector<std::int64_t> rowsFound;
    std::vector<transfer::StepName> ended;
    std::int64_t rowsDone = 0;
};

// One line per copied row in the log: a user, a group, a good, a document,
// a row of a generic copy.
std::int64_t rowLines(const std::vector<LogLine>& log)
{
    const QStringList prefixes { "Перенос записи: ", "Перенос пользователя ", "Перенос группы ",
        "Перенос товара ", "Перенос документа " };
    return std::count_if(log.begin(), log.end(), [&](const LogLine& line) {
        return std::any_of(prefixes.begin(), prefixes.end(),
            [&](const QString& prefix) { return line.text.startsWith(prefix); });
    });
}

TEST(RunEvents, AgreeWithTheLogBatchedAndRowByRow)
{
    for (const bool batching : { true, false }) {
        SCOPED_TRACE(batching ? "batched" : "row by row");
        TransferSetup setup(fixtureOldScript(), fixtureNewScript());
        setup.transfer.setInsertBatching(batching);
        RecordingEvents events;
        setup.transfer.addListener(events);
        setup.transfer.btnStartClick();
        ASSERT_TRUE(setup.window.boxes.empty()) << setup.window.boxes[0].text.toStdString();

        const std::vector<transfer::StepName> steps {
            { "acTUSERSmove", "TUSERS" }, { "MoveTable", "TUNITS" }, { "MoveTable", "TWARRANTY" },
            { "MoveTable", "TPERSON" }, { "acTGOODSGROOP", "TGOODSGROOP" },
            { "acTGOODS", "TGOODS" }, { "MoveTable", "TSTORE" },
            { "acTDOCUMTITLES", "TDOCUMTITLES" }, { "MoveTable", "TDOCUMCONTENT" },
            { "MoveTable", "TPACK" }, { "MoveTable", "TPAYMENTS" }, { "MoveTable", "TCONTRACT" },
            { "acChangeGoodsType", "TGOODS" }, { "acDOCUMTITLESchangeNonCashe", "TDOCUMTITLES" },
            { "SetGenerators", "" },
        };
        EXPECT_EQ(events.started, steps);
        EXPECT_EQ(events.ended, steps);
        // Each copy step's count is its old table's; the rows done are the
        // rows the log shows copied.
        EXPECT_EQ(events.rowsFound[0], 6);                 // users
        EXPECT_EQ(events.rowsFound[4], 6);                 // groups
        EXPECT_EQ(events.rowsFound[5], 11);                // goods
        std::int64_t found = 0;
        for (std::size_t i = 0; i + 3 < events.rowsFound.size(); ++i)
            found += events.rowsFound[i];
        EXPECT_EQ(events.rowsDone, found);
        EXPECT_EQ(events.rowsDone, rowLines(setup.log.lines));
    }
}

TEST(RunEvents, FailedRunEndsNoStepAfterTheFailingOne)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript() + "\nALTER TABLE TPERSON DROP FKPP;\nCOMMIT;");
    RecordingEvents events;
    setup.transfer.addListener(events);
    setup.transfer.btnStartClick();
    ASSERT_EQ(setup.window.boxes.size(), 1u);
    ASSERT_EQ(events.started.size(), 4u);
    EXPECT_EQ(events.started.back(), (transfer::StepName { "MoveTable", "TPERSON" }));
    EXPECT_EQ(events.ended.size(), 3u);
}

TEST(ProgressBar, ShowsTheStepsTableAndItsRowsFromTheEvents)
{
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    ProgressBar bar(sink);
    const transfer::StepName units { "MoveTable", "TUNITS" };

    bar.stepStarted(units, 5);
    EXPECT_TRUE(bar.text().startsWith("TUNITS  0/5 строк")) << bar.text().toStdString();
    bar.rowDone();
    bar.rowDone();
    EXPECT_TRUE(bar.text().startsWith("TUNITS  2/5 строк")) << bar.text().toStdString();
    bar.stepEnded(units);
    bar.stepStarted({ "SetGenerators", "" }, 0);
    EXPECT_TRUE(bar.text().startsWith("SetGenerators  0/0 строк")) << bar.text().toStdString();
    std::fclose(sink);
}

} // namespace
