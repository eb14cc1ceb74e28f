#include "logformat/LocaleTimeFormat.h"
#include "tests/logformat/param_names.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

void expectFormat(const TimeFormat& actual, const TimeFormat& expected, const QString& source)
{
    SCOPED_TRACE(source.toStdString());
    EXPECT_EQ(actual.leadingZero, expected.leadingZero);
    EXPECT_EQ(actual.twelveHour, expected.twelveHour);
    EXPECT_EQ(actual.markerFirst, expected.markerFirst);
    EXPECT_EQ(actual.separator, expected.separator);
    // The markers matter only on a 12-hour clock. The 24-hour cases list them as empty, whatever
    // the format under test holds.
    if (expected.twelveHour) {
        EXPECT_EQ(actual.am, expected.am);
        EXPECT_EQ(actual.pm, expected.pm);
    }
}

struct PatternCase {
    const char* pattern;
    TimeFormat format;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of its type.
void PrintTo(const PatternCase& c, std::ostream* out)
{
    *out << plainName(QString::fromUtf8(c.pattern));
}

class TimePattern : public ::testing::TestWithParam<PatternCase> { };

TEST_P(TimePattern, MapsOntoTheLogFormat)
{
    const PatternCase& c = GetParam();
    const QString pattern = QString::fromUtf8(c.pattern);
    // The markers go in with mixed case so that the pattern's effect shows: AP makes them AM and
    // PM, ap or a single a makes them am and pm, and Ap leaves them as given.
    expectFormat(timeFormatFromPattern(pattern, "Am", "Pm"), c.format, pattern);
}

INSTANTIATE_TEST_SUITE_P(Patterns, TimePattern,
    ::testing::Values(PatternCase { "HH:mm:ss t", { true, false, false, ":", {}, {} } },
        PatternCase { "H:mm:ss", { false, false, false, ":", {}, {} } },
        PatternCase { "H.mm.ss t", { false, false, false, ".", {}, {} } },
        PatternCase { "h:mm:ss AP t", { false, true, false, ":", "AM", "PM" } },
        PatternCase { "hh:mm:ss ap", { true, true, false, ":", "am", "pm" } },
        PatternCase { "h:mm:ss Ap", { false, true, false, ":", "Am", "Pm" } },
        PatternCase { "AP h:mm:ss", { false, true, true, ":", "AM", "PM" } },
        PatternCase { "ahh:mm:ss", { true, true, true, ":", "am", "pm" } },
        // "H" counts 0..23 even where a marker is shown.
        PatternCase { "H:mm:ss AP", { false, false, false, ":", {}, {} } },
        // Units spelt out after each number: no one separator to use.
        PatternCase { "AP h시 m분 s초 t", { false, true, true, "", "AM", "PM" } },
        PatternCase { "HH 'h' mm 'min' ss 's'", { true, false, false, "", {}, {} } },
        PatternCase { "HH' h 'mm' h 'ss", { true, false, false, " h ", {}, {} } },
        PatternCase { "hh''mm''ss AP", { true, true, false, "'", "AM", "PM" } },
        PatternCase { "HHmmss", { true, false, false, "", {}, {} } },
        PatternCase { "HH:mm", { true, false, false, ":", {}, {} } }));

struct LocaleCase {
    const char* locale;
    QTime time;
    const char* text;
};

void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << c.locale << " " << plainName(c.time.toString("HH:mm:ss"));
}

class LocaleTime : public ::testing::TestWithParam<LocaleCase> { };

TEST_P(LocaleTime, WritesTheTimeAsTheRegionAsksFor)
{
    const LocaleCase& c = GetParam();
    const QLocale locale(QString::fromLatin1(c.locale));
    // The expected texts rest on Qt's own locale data, so a failure also prints the pattern Qt
    // gave for the locale.
    EXPECT_EQ(formatTime(c.time, timeFormatFromLocale(locale)), QString::fromUtf8(c.text))
        << c.locale << " " << locale.timeFormat(QLocale::LongFormat).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTime,
    ::testing::Values(LocaleCase { "ru_RU", QTime(9, 5, 3), "09:05:03" },
        LocaleCase { "en_US", QTime(21, 5, 3), "9:05:03 PM" },
        LocaleCase { "en_US", QTime(0, 5, 3), "12:05:03 AM" },
        LocaleCase { "fi_FI", QTime(9, 5, 3), "9.05.03" },
        LocaleCase { "ko_KR", QTime(21, 5, 3), "오후 9:05:03" },
        LocaleCase { "ja_JP", QTime(21, 5, 3), "21:05:03" }));

} // namespace
