// A line added with a time taken earlier: a batched row's line carries the
// time its row was reached, not the time it is written.

#include "log/LogView.h"
#include "log/ProgressLog.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(StampedLine, CarriesTheTimeTakenWhenItsRowWasReached)
{
    LogView view;
    QTime now { 9, 5, 3 };
    ProgressLog log(
        &view, [&] { return now; }, [] { return QLocale("ru_RU"); });

    const QTime reached = log.timeOfDay();
    now = QTime(9, 5, 7);
    log.AddLog("Перенос записи: 5", 1, reached);
    log.AddLog("ОК", 1);

    EXPECT_EQ(reached, QTime(9, 5, 3));
    EXPECT_EQ(view.toPlainText().split('\n'),
        (QStringList { "[09:05:03]  -Перенос записи: 5", "[09:05:07]  -ОК" }));
    EXPECT_EQ(view.caret(), view.end());
}

} // namespace
