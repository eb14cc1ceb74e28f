/*
 * Checks the conversions between db values and text, and between db date-times and Qt's, with no
 * database involved. Decimals, floating-point numbers and date-times are formatted, decimals are
 * also parsed and rounded, and each result is compared with a fixed expectation. Limits of the
 * 64-bit range recur throughout, because that is where scaling, negating or rounding can overflow.
 */
#include "db/Value.h"
#include "db/ValueText.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <limits>

using db::DateTime;
using db::Decimal;
using namespace db;

TEST(ValueText, DecimalExactWithPointAndTrailingZerosDropped)
{
    // A decimal is a whole number and its count of decimal places: { 1250, 2 } is 12.50 and prints
    // as "12.5". The smallest 64-bit number has no positive counterpart, so its sign cannot be
    // handled by plain negation.
    const struct {
        Decimal value;
        const char* text;
    } cases[] = {
        { { 0, 0 }, "0" },
        { { 1250, 2 }, "12.5" },
        { { 300, 2 }, "3" },
        { { -50, 2 }, "-0.5" },
        { { -1, 4 }, "-0.0001" },
        { { 0, 4 }, "0" },
        { { 123456789012345678, 6 }, "123456789012.345678" },
        { { 999999999999999999, 6 }, "999999999999.999999" },
        { { std::numeric_limits<std::int64_t>::max(), 0 }, "9223372036854775807" },
        { { std::numeric_limits<std::int64_t>::min(), 0 }, "-9223372036854775808" },
        { { std::numeric_limits<std::int64_t>::min(), 18 }, "-9.223372036854775808" },
        { { 7, 18 }, "0.000000000000000007" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDecimal(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(ValueText, FloatingPointShortestRoundTripWithPoint)
{
    EXPECT_EQ(formatDouble(0.1), "0.1");
    EXPECT_EQ(formatDouble(-2.5), "-2.5");
    EXPECT_EQ(formatDouble(1e20), "1e+20");
    EXPECT_EQ(formatDouble(1234567.125), "1234567.125");
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    // The comparison is exact: the printed digits must lead back to the same double, at the edges
    // of the normal range too.
    for (const double value : { 0.1, 1.0 / 3, 2.2250738585072014e-308, 1.7976931348623157e308 })
        EXPECT_EQ(formatDouble(value).toDouble(), value);
}

TEST(ValueText, DateTimeFormsTheServerParsesBack)
{
    const auto days = static_cast<std::int32_t>(QDate(1858, 11, 17).daysTo(QDate(2026, 12, 14)));
    // Time counts ten-thousandths of a second: 09:05:03 is 32703 seconds, so 327030000. A fraction
    // prints as four digits or, when zero, not at all; 10 more gives ".0010".
    const std::uint32_t fractions = ((9 * 60 + 5) * 60 + 3) * 10000u;
    EXPECT_EQ(formatDateTime({ DateTime::Kind::Date, days, 0 }), "2026-12-14");
    EXPECT_EQ(formatDateTime({ DateTime::Kind::Time, 0, fractions }), "09:05:03");
    EXPECT_EQ(formatDateTime({ DateTime::Kind::Time, 0, fractions + 1234 }), "09:05:03.1234");
    EXPECT_EQ(formatDateTime({ DateTime::Kind::Timestamp, days, fractions + 10 }),
        "2026-12-14 09:05:03.0010");
    EXPECT_EQ(formatDateTime({ DateTime::Kind::Timestamp, -678575, 0 }), "0001-01-01 00:00:00");
}

TEST(ValueText, ParseDecimal)
{
    // Parsing keeps the written scale: 12.50 stays { 1250, 2 } and is not reduced to { 125, 1 }.
    EXPECT_EQ(parseDecimal(u" 12.50 "), (Decimal { 1250, 2 }));
    EXPECT_EQ(parseDecimal(u"-7"), (Decimal { -7, 0 }));
    EXPECT_EQ(parseDecimal(u"+.5"), (Decimal { 5, 1 }));
    EXPECT_EQ(parseDecimal(u"-9223372036854775808"),
        (Decimal { std::numeric_limits<std::int64_t>::min(), 0 }));
    for (const char16_t* bad :
        { u"", u"-", u".", u"1,5", u"1.2.3", u"12a", u"9223372036854775808", u"1e5" })
        EXPECT_FALSE(parseDecimal(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(ValueText, RoundToIntegerHalvesAwayFromZero)
{
    EXPECT_EQ(roundToInteger({ 25, 1 }), 3);
    EXPECT_EQ(roundToInteger({ -25, 1 }), -3);
    // 2.4999 must be rounded in one step; going digit by digit would reach 2.5 and then 3.
    EXPECT_EQ(roundToInteger({ 24999, 4 }), 2);
    EXPECT_EQ(roundToInteger({ -24999, 4 }), -2);
    EXPECT_EQ(roundToInteger({ 5, 0 }), 5);
    // Adding half the divisor before dividing would overflow here.
    EXPECT_EQ(roundToInteger({ std::numeric_limits<std::int64_t>::max(), 18 }), 9);
}

TEST(DateTimeValue, DayZeroAndLocalConversionsKeepMilliseconds)
{
    EXPECT_EQ(DateTime::dayZero().toQDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    const QDateTime local(QDate(2026, 12, 14), QTime(9, 5, 3, 123));
    const DateTime stamp = DateTime::fromQDateTime(local);
    EXPECT_EQ(stamp.kind, DateTime::Kind::Timestamp);
    // 123 milliseconds are 1230 ten-thousandths.
    EXPECT_EQ(stamp.fractions, ((9 * 60 + 5) * 60 + 3) * 10000u + 1230);
    EXPECT_EQ(stamp.toQDateTime(), local);
    EXPECT_EQ((DateTime { DateTime::Kind::Time, 0, 36000000 }).toQDateTime(),
        QDateTime(QDate(1899, 12, 30), QTime(1, 0)));
}
