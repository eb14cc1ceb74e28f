/*
 * Converts decimals, floating-point numbers and date-times to text and reads decimals back,
 * keeping no state between calls. A decimal is an integer plus a count of digits after the point,
 * so 12.50 is 1250 with scale 2. Formatting and parsing only move the point through a run of
 * digits, without floating-point arithmetic, so no digit is lost to rounding. Rounding to an
 * integer is the one step that divides by a power of ten.
 */
#include "db/ValueText.h"

#include <QDate>

#include <array>
#include <charconv>
#include <limits>

namespace db {
namespace {

QString fromChars(const char* begin, const char* end)
{
    return QString::fromLatin1(begin, static_cast<qsizetype>(end - begin));
}

QString formatDate(std::int32_t days)
{
    return detail::julianBase().addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

// Counts in 1/10000 s: 452961234 splits into 45296 s and a rest of 1234, giving "12:34:56.1234".
QString formatTime(std::uint32_t fractions)
{
    const std::uint32_t seconds = fractions / 10000;
    const std::uint32_t rest = fractions % 10000;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Padding to four digits keeps the place value: a rest of 500 is ".0500".
    if (rest != 0)
        text += QStringLiteral(".%1").arg(rest, 4, 10, QLatin1Char('0'));
    return text;
}

} // namespace

// 10^18 is the largest power of ten an int64 holds; an exponent of 19 would overflow.
std::int64_t powerOfTen(int exponent)
{
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

QString formatDecimal(const Decimal& value)
{
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const bool negative = value.unscaled < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.unscaled)
                                             : static_cast<std::uint64_t>(value.unscaled);
    // The largest uint64 has 20 digits, so the conversion always fits and ec needs no look.
    std::array<char, 24> digits {};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude);
    QString text = fromChars(digits.data(), end);
    if (value.scale > 0) {
        // Leaves at least one digit before the point: 5 with scale 3 becomes "0005", then "0.005".
        if (text.size() <= value.scale)
            text = QString(value.scale - text.size() + 1, QLatin1Char('0')) + text;
        text.insert(text.size() - value.scale, QLatin1Char('.'));
        // The point stops this loop, so zeros of the integer part survive: "10.00" shrinks to
        // "10.", then "10".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (negative && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

QString formatDouble(double value)
{
    std::array<char, 32> buffer {};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return fromChars(buffer.data(), end);
}

QString formatFloat(float value)
{
    std::array<char, 32> buffer {};
    // The float overload matters: widened to double first, 0.1f would print as
    // 0.10000000149011612.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return fromChars(buffer.data(), end);
}

QString formatDateTime(const DateTime& value)
{
    switch (value.kind) {
    case DateTime::Kind::Date:
        return formatDate(value.days);
    case DateTime::Kind::Time:
        return formatTime(value.fractions);
    case DateTime::Kind::Timestamp:
        break;
    }
    return formatDate(value.days) + QLatin1Char(' ') + formatTime(value.fractions);
}

// Gathers all digits into one integer and counts those after the point, so "-12.50" gives -1250
// with scale 2, trailing zero included. ".5" and "5." pass; a lone sign, a lone point or a second
// point gives nullopt.
std::optional<Decimal> parseDecimal(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    std::uint64_t magnitude = 0;
    int scale = 0;
    bool point = false;
    bool anyDigit = false;
    for (const QChar c : text) {
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c.unicode() - u'0');
        // Tested before multiplying, since a wrapped magnitude could look small enough to pass the
        // limit below.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        anyDigit = true;
        if (point)
            ++scale;
    }
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A negative value may be one larger in magnitude, which admits -9223372036854775808. Scale 18
    // is the highest that powerOfTen can serve.
    if (!anyDigit || scale > 18 || magnitude > limit + (negative ? 1 : 0))
        return std::nullopt;
    const auto unscaled = negative ? static_cast<std::int64_t>(0 - magnitude)
                                   : static_cast<std::int64_t>(magnitude);
    return Decimal { unscaled, scale };
}

std::int64_t roundToInteger(const Decimal& value)
{
    if (value.scale <= 0)
        return value.unscaled;
    const std::int64_t divisor = powerOfTen(value.scale);
    // Division truncates toward zero and the remainder takes the dividend's sign: -250 with scale
    // 2 gives -2 and -50, and the half then moves it to -3.
    std::int64_t quotient = value.unscaled / divisor;
    const std::int64_t remainder = value.unscaled % divisor;
    // |remainder| * 2 could overflow for scale 18; compare against the half.
    const std::int64_t magnitude = remainder < 0 ? -remainder : remainder;
    if (magnitude >= divisor - magnitude)
        quotient += value.unscaled < 0 ? -1 : 1;
    return quotient;
}

} // namespace db
