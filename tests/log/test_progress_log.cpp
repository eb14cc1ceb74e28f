/*
 * Tests how a ProgressLog turns calls into lines of a LogView, with their time stamp and level
 * mark, and how it moves the caret, scrolls and repaints. The log gets the time and the regional
 * settings through callbacks that read the fixture's fields, so a test changes a field to change
 * what the log is told. The settings take effect when the log is built or a locale change is
 * announced, not in between.
 */
#include "log/LogView.h"
#include "log/ProgressLog.h"
#include "tests/support/QtPrinting.h"

#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

class ProgressLogTest : public ::testing::Test {
protected:
    // The callbacks read the fixture's fields when they are called, so the log must not outlive
    // the fixture. The tests hold it in a local variable, which is destroyed before the view.
    std::unique_ptr<ProgressLog> makeLog()
    {
        return std::make_unique<ProgressLog>(
            &view, [this] { return now; }, [this] { return region; });
    }

    QStringList lines() const { return view.toPlainText().split('\n'); }

    LogView view;
    QTime now { 9, 5, 3 };
    QLocale region { "ru_RU" };
};

TEST_F(ProgressLogTest, AppendsOneLinePerCallInOrderWithTheCaretAtTheEnd)
{
    auto log = makeLog();
    log->AddLog("Перенос таблицы пользователей:", 0);
    log->AddLog("Перенос пользователя ADMIN", 1);
    // An empty text still makes a line: the stamp and the two spaces after it. Level 0 adds no
    // mark, level 1 a dash.
    log->AddLog("", 0);
    now = QTime(9, 5, 4);
    log->AddLog("ОК", 1);

    EXPECT_EQ(lines(),
        (QStringList { "[09:05:03]  Перенос таблицы пользователей:",
            "[09:05:03]  -Перенос пользователя ADMIN", "[09:05:03]  ", "[09:05:04]  -ОК" }));
    EXPECT_EQ(view.caret(), view.end());
}

class LocaleChangeTest : public ProgressLogTest, public ::testing::WithParamInterface<bool> { };

// The first format is read at construction; a change announced to the view
// or to the application is picked up for the lines after it only.
TEST_P(LocaleChangeTest, LinesAfterTheChangeUseTheNewFormat)
{
    const bool toApplication = GetParam();
    region = QLocale("en_US");
    auto log = makeLog();
    // An evening hour tells the formats apart: "9:05:03 PM" in en_US, "21.05.03" in fi_FI.
    now = QTime(21, 5, 3);
    log->AddLog("до", 1);

    region = QLocale("fi_FI");
    log->AddLog("ещё до", 1); // nothing announced yet

    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(toApplication ? static_cast<QObject*>(qApp) : &view, &change);
    log->AddLog("после", 1);

    EXPECT_EQ(lines(),
        (QStringList { "[9:05:03 PM]  -до", "[9:05:03 PM]  -ещё до", "[21.05.03]  -после" }));
}

INSTANTIATE_TEST_SUITE_P(ViewOrApplication, LocaleChangeTest, ::testing::Bool());

TEST_F(ProgressLogTest, OtherEventsLeaveTheFormatAlone)
{
    auto log = makeLog();
    region = QLocale("en_US");
    QEvent other(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&view, &other);
    log->AddLog("x", 0);
    EXPECT_EQ(lines(), QStringList { "[09:05:03]  x" });
}

TEST_F(ProgressLogTest, BringsBackACaretTheOperatorMovedAway)
{
    auto log = makeLog();
    log->AddLog("1", 0);
    log->AddLog("2", 0);
    view.setCaret({ 0, 0 });
    log->AddLog("3", 0);
    EXPECT_EQ(view.caret(), view.end());
    EXPECT_FALSE(view.hasSelection());
    EXPECT_EQ(lines(), (QStringList { "[09:05:03]  1", "[09:05:03]  2", "[09:05:03]  3" }));
}

// Lines written before the window is first shown (the start-up sequence)
// and lines written while it is shown both leave the end in sight.
TEST_F(ProgressLogTest, ShowsTheEndOfTheLog)
{
    auto log = makeLog();
    for (int i = 0; i < 200; ++i)
        log->AddLog(QString::number(i), 1);
    view.resize(400, 200);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    for (int i = 0; i < 50; ++i)
        log->AddLog(QString::number(i), 1);
    // No events are processed after the last lines, so the scroll bar must have moved within the
    // calls themselves.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view.lineCount(), 250);
}

// Counts the paint events of the view's viewport.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class RepaintTest : public ProgressLogTest {
protected:
    void SetUp() override
    {
        view.resize(400, 200);
        view.show();
        // Showing the view brings paint events of its own. They are worked off before the counter
        // goes in, so that it counts only later ones.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        view.viewport()->installEventFilter(&counter);
    }
    PaintCounter counter;
};

// With no event loop running, only the log's own repaints reach the screen.
TEST_F(RepaintTest, RepaintsSynchronouslyWhenTheIntervalHasPassed)
{
    auto log = makeLog();
    // An interval of zero has passed at every call, so five lines give five paints.
    log->setRepaintInterval(std::chrono::milliseconds(0));
    for (int i = 0; i < 5; ++i)
        log->AddLog(QString::number(i), 1);
    EXPECT_EQ(counter.paints, 5);
}

TEST_F(RepaintTest, DoesNotRepaintForEveryLine)
{
    auto log = makeLog();
    // The hour does not pass during the loop, so no line causes a paint, not even the first, yet
    // all 1000 are in the view.
    log->setRepaintInterval(std::chrono::hours(1));
    for (int i = 0; i < 1000; ++i)
        log->AddLog(QString::number(i), 1);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(view.lineCount(), 1000);
}

} // namespace
