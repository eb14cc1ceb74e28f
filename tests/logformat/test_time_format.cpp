#include "logformat/TimeFormat.h"
#include "tests/logformat/param_names.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const TimeFormat kPlain24 { false, false, false, ":", {}, {} };

struct LevelCase {
    std::uint8_t level;
    const char* text;
    const char* line;
};

// gtest finds this overload through the argument's namespace, so it must stay beside LevelCase.
void PrintTo(const LevelCase& c, std::ostream* out)
{
    const QString text = QString::fromUtf8(c.text);
    *out << "level " << int(c.level) << " text " << (text.isEmpty() ? "empty" : plainName(text));
}

class LogLineLevels : public ::testing::TestWithParam<LevelCase> { };

TEST_P(LogLineLevels, PrefixesTheTextByLevel)
{
    const LevelCase& c = GetParam();
    EXPECT_EQ(formatLogLine(QTime(9, 5, 3), kPlain24, QString::fromUtf8(c.text), c.level),
        QString::fromUtf8(c.line));
}

INSTANTIATE_TEST_SUITE_P(Levels, LogLineLevels,
    ::testing::Values(LevelCase { 0, "ОК", "[9:05:03]  ОК" },
        LevelCase { 1, "ОК", "[9:05:03]  -ОК" }, LevelCase { 2, "ОК", "[9:05:03]  --ОК" },
        LevelCase { 3, "ОК", "[9:05:03]  ---ОК" }, LevelCase { 4, "ОК", "[9:05:03]  ОК" },
        LevelCase { 255, "ОК", "[9:05:03]  ОК" }, LevelCase { 0, "", "[9:05:03]  " },
        LevelCase { 1, "", "[9:05:03]  -" }, LevelCase { 1, " - a  b ", "[9:05:03]  - - a  b " }));

struct TimeCase {
    TimeFormat format;
    QTime time;
    const char* text;
};

void PrintTo(const TimeCase& c, std::ostream* out)
{
    *out << plainName(c.time.toString("HH:mm:ss.zzz")) << (c.format.twelveHour ? " 12h" : " 24h")
         << (c.format.markerFirst ? " first" : "") << (c.format.leadingZero ? " zero" : "")
         << " sep " << (c.format.separator.isEmpty() ? "none" : plainName(c.format.separator))
         << (c.format.am.isEmpty() ? " no markers" : "");
}

class TimeText : public ::testing::TestWithParam<TimeCase> { };

TEST_P(TimeText, FollowsTheFormat)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(formatTime(c.time, c.format), QString::fromUtf8(c.text));
}

const TimeFormat kZero24 { true, false, false, ":", {}, {} };
const TimeFormat kDots { false, false, false, ".", {}, {} };
const TimeFormat kNoSeparator { false, false, false, {}, {}, {} };
const TimeFormat kMarkerAfter { false, true, false, ":", "AM", "PM" };
const TimeFormat kMarkerFirst { true, true, true, ":", "오전", "오후" };
const TimeFormat kNoMarkers { false, true, false, ":", {}, {} };

INSTANTIATE_TEST_SUITE_P(Formats, TimeText,
    ::testing::Values(TimeCase { kPlain24, QTime(9, 5, 3), "9:05:03" },
        TimeCase { kPlain24, QTime(0, 0, 0), "0:00:00" },
        TimeCase { kPlain24, QTime(23, 59, 59, 999), "23:59:59" },
        TimeCase { kZero24, QTime(9, 5, 3), "09:05:03" },
        TimeCase { kZero24, QTime(21, 5, 3), "21:05:03" },
        TimeCase { kDots, QTime(9, 5, 3), "9.05.03" },
        TimeCase { kNoSeparator, QTime(9, 5, 3), "9:05:03" },
        TimeCase { kMarkerAfter, QTime(21, 5, 3), "9:05:03 PM" },
        TimeCase { kMarkerAfter, QTime(0, 30, 0), "12:30:00 AM" },
        TimeCase { kMarkerAfter, QTime(11, 59, 59), "11:59:59 AM" },
        TimeCase { kMarkerAfter, QTime(12, 0, 0), "12:00:00 PM" },
        TimeCase { kMarkerFirst, QTime(9, 5, 3), "오전 09:05:03" },
        TimeCase { kMarkerFirst, QTime(13, 0, 7), "오후 01:00:07" },
        TimeCase { kNoMarkers, QTime(9, 5, 3), "9:05:03 am" },
        TimeCase { kNoMarkers, QTime(15, 5, 3), "3:05:03 pm" }));

} // namespace
