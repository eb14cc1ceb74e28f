/*
 * Converts between Qt's dates and times and the server's day count and 1/10000-second units. Day
 * numbers count from julianBase, while a bare time of day is shown on dayZeroDate.
 */
#include "db/Value.h"

#include <QDate>
#include <QTime>

namespace db {
namespace detail {

QDate julianBase()
{
    return QDate(1858, 11, 17);
}

} // namespace detail

namespace {

using detail::julianBase;
const QDate dayZeroDate(1899, 12, 30); // what a NULL date-time reads as
constexpr std::uint32_t fractionsPerMillisecond = 10;

} // namespace

DateTime DateTime::dayZero()
{
    // This comes to 15018 days.
    const auto days = static_cast<std::int32_t>(julianBase().daysTo(dayZeroDate));
    return DateTime { Kind::Timestamp, days, 0 };
}

DateTime DateTime::fromQDateTime(const QDateTime& local)
{
    const QDateTime value = local.toLocalTime();
    const auto days = static_cast<std::int32_t>(julianBase().daysTo(value.date()));
    // One hour is 3600000 ms, or 36000000 units; a whole day stays below 864000000 and fits 32
    // bits.
    const auto fractions
        = static_cast<std::uint32_t>(value.time().msecsSinceStartOfDay()) * fractionsPerMillisecond;
    return DateTime { Kind::Timestamp, days, fractions };
}

QDate DateTime::date() const
{
    return kind == Kind::Time ? dayZeroDate : julianBase().addDays(days);
}

QDateTime DateTime::toQDateTime() const
{
    // The division drops what is finer than a millisecond: 12345 units read as 1234 ms.
    const QTime time = kind == Kind::Date
        ? QTime(0, 0)
        : QTime::fromMSecsSinceStartOfDay(static_cast<int>(fractions / fractionsPerMillisecond));
    return QDateTime(date(), time);
}

} // namespace db
