// The run's events against its log, and the progress bar that follows them.

#include "cli/ProgressBar.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TransferHarness.h"
#include "transfer/CopyDescription.h"
#include "transfer/RunEvents.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cstdio>

using namespace transfertest;

namespace {

class RecordingEvents : public transfer::RunEvents {
public:
    void stepRowsCounted(const transfer::StepName& step, std::int64_t oldRows) override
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
            { "acTUSERSmove", "TUSERS" },
            { "MoveTable", "TUNITS" },
            { "MoveTable", "TWARRANTY" },
            { "MoveTable", "TPERSON" },
            { "acTGOODSGROOP", "TGOODSGROOP" },
            { "acTGOODS", "TGOODS" },
            { "MoveTable", "TSTORE" },
            { "acTDOCUMTITLES", "TDOCUMTITLES" },
            { "MoveTable", "TDOCUMCONTENT" },
            { "MoveTable", "TPACK" },
            { "MoveTable", "TPAYMENTS" },
            { "MoveTable", "TCONTRACT" },
            { "acChangeGoodsType", "TGOODS" },
            { "acDOCUMTITLESchangeNonCashe", "TDOCUMTITLES" },
            { "SetGenerators", "" },
        };
        EXPECT_EQ(events.started, steps);
        EXPECT_EQ(events.ended, steps);
        // Each copy step's count is its old table's; the rows done are the
        // rows the log shows copied.
        EXPECT_EQ(events.rowsFound[0], 6);  // users
        EXPECT_EQ(events.rowsFound[4], 6);  // groups
        EXPECT_EQ(events.rowsFound[5], 11); // goods
        std::int64_t found = 0;
        for (std::size_t i = 0; i + 3 < events.rowsFound.size(); ++i)
            found += events.rowsFound[i];
        EXPECT_EQ(events.rowsDone, found);
        EXPECT_EQ(events.rowsDone, rowLines(setup.log.lines));
    }
}

TEST(RunEvents, FailedRunEndsNoStepAfterTheFailingOne)
{
    TransferSetup setup(
        fixtureOldScript(), fixtureNewScript() + "\nALTER TABLE TPERSON DROP FKPP;\nCOMMIT;");
    RecordingEvents events;
    setup.transfer.addListener(events);
    setup.transfer.btnStartClick();
    ASSERT_EQ(setup.window.boxes.size(), 1u);
    ASSERT_EQ(events.started.size(), 4u);
    EXPECT_EQ(events.started.back(), (transfer::StepName { "MoveTable", "TPERSON" }));
    EXPECT_EQ(events.ended.size(), 3u);
}

// A terminal the bar writes to: a file for its bytes, a width that a test
// may change as a resized window does, and a clock the test moves.
struct FakeTerminal {
    explicit FakeTerminal(int width, std::int64_t clockStep = 0)
        : stream(std::tmpfile())
        , columns(width)
        , step(clockStep)
        , bar(
              stream, [this] { return columns; },
              [this] {
                  now += step;
                  return now;
              })
    {
    }
    ~FakeTerminal() { std::fclose(stream); }
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    // Each piece written between two carriage returns: the bar's lines and
    // the blanks that erase them.
    QStringList pieces() { return clitest::writtenTo(stream).split(u'\r', Qt::SkipEmptyParts); }
    QStringList drawnLines()
    {
        QStringList lines = pieces();
        lines.removeIf([](const QString& piece) { return piece.trimmed().isEmpty(); });
        return lines;
    }

    std::FILE* stream;
    int columns;
    std::int64_t step;
    std::int64_t now = 0;
    ProgressBar bar;
};

class ProgressLineWidth : public ::testing::TestWithParam<int> { };

// 20,000 rows over two seconds of the fake clock, the ticker's calls among
// them: about one draw per tenth of a second, never more, each line short of
// the terminal's last column.
TEST_P(ProgressLineWidth, FitsTheTerminalAndIsDrawnAtMostTenTimesASecond)
{
    const int columns = GetParam();
    FakeTerminal terminal(columns);
    ASSERT_NE(terminal.stream, nullptr);
    const transfer::StepName contents
        = transfer::stepNameOf(*transfer::copyStepOf("TDOCUMCONTENT"));
    terminal.bar.stepBegun(contents);
    terminal.bar.stepRowsCounted(contents, 20000);
    for (int row = 1; row <= 20000; ++row) {
        if (row % 10 == 0)
            ++terminal.now;
        terminal.bar.rowDone();
        terminal.bar.redrawIfDue();
    }

    EXPECT_LE(terminal.bar.draws(), 2000 / ProgressBar::redrawInterval + 1);
    EXPECT_GE(terminal.bar.draws(), 2000 / ProgressBar::redrawInterval);
    for (const QString& piece : terminal.pieces())
        EXPECT_LE(piece.size(), columns - 1) << piece.toStdString();
    const QString last = terminal.drawnLines().constLast();
    EXPECT_TRUE(last.contains("/20000 строк")) << last.toStdString();
    if (columns >= 100) {
        EXPECT_TRUE(last.startsWith("Подготовка таблицы TDOCUMCONTENT  ")) << last.toStdString();
        EXPECT_TRUE(last.contains("  10000 строк/с  осталось 0:00")) << last.toStdString();
    } else {
        EXPECT_TRUE(last.contains("…")) << last.toStdString(); // the title shortened
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ProgressLineWidth, ::testing::Values(40, 200));

TEST(ProgressBar, FollowsAWindowMadeNarrower)
{
    FakeTerminal terminal(200, ProgressBar::redrawInterval);
    const transfer::StepName goods
        = transfer::stepNameOf(transfer::stepOfKind(transfer::StepKind::Goods));
    terminal.bar.stepBegun(goods);
    terminal.bar.stepRowsCounted(goods, 500);
    terminal.bar.rowDone();
    const qsizetype wide = terminal.pieces().size();
    EXPECT_GT(terminal.drawnLines().constLast().size(), 40);
    terminal.columns = 30;
    terminal.bar.rowDone();
    terminal.bar.rowDone();
    const QStringList after = terminal.pieces().mid(wide);
    ASSERT_FALSE(after.isEmpty());
    for (const QString& piece : after) // the erasing blanks too
        EXPECT_LE(piece.size(), 29) << piece.toStdString();
    EXPECT_EQ(terminal.drawnLines().constLast(), "Перенос таблицы…  3/500 строк");
}

// A whole run with a clock that makes every change due: each step is on the
// line by its title while it works, the corrections and the generators too.
TEST(ProgressBar, NamesEveryStepOfARunByItsTitle)
{
    TransferSetup setup(fixtureOldScript(), fixtureNewScript());
    FakeTerminal terminal(200, 1000);
    setup.transfer.addListener(terminal.bar);
    setup.transfer.btnStartClick();
    ASSERT_TRUE(setup.window.boxes.empty());

    const QStringList drawn = terminal.drawnLines();
    for (const char* title : { "Перенос таблицы пользователей  0/6 строк",
             "Подготовка таблицы TUNITS", "Перенос таблицы TGOODS  0/11 строк",
             "Подготовка таблицы TCONTRACT", "Подкотовка таблицы товаров",
             "Подготовка таблицы документов", "Установка значений генераторов" }) {
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const QString& line) {
            return line.startsWith(QString::fromUtf8(title));
        })) << title;
    }
    EXPECT_EQ(drawn.constLast(), "Установка значений генераторов");
}

} // namespace
