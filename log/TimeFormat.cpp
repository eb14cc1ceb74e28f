/*
 * Writes a time as the format asks and sets it in brackets before the indented text of a log line.
 * formatLogLine gets its time from formatTime, which puts in ":", "am" or "pm" where the format
 * leaves the separator or a marker empty.
 */
#include "log/TimeFormat.h"

namespace {

QString levelPrefix(std::uint8_t level)
{
    return level >= 1 && level <= 3 ? QString(level, QLatin1Char('-')) : QString();
}

QString marker(const QString& text, const char* fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

QString formatTime(QTime time, const TimeFormat& format)
{
    const QString separator = format.separator.isEmpty() ? QStringLiteral(":") : format.separator;
    int hour = time.hour();
    if (format.twelveHour) {
        // Midnight and noon both leave 0 and are shown as 12; 13 becomes 1.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    const QString clock = QString::number(hour).rightJustified(format.leadingZero ? 2 : 1, '0')
                          + separator + QString::number(time.minute()).rightJustified(2, '0')
                          + separator + QString::number(time.second()).rightJustified(2, '0');
    if (!format.twelveHour)
        return clock;
    // The marker is chosen from the full hour, because the reduced one no longer tells morning
    // from afternoon.
    const QString mark = time.hour() < 12 ? marker(format.am, "am") : marker(format.pm, "pm");
    return format.markerFirst ? mark + ' ' + clock : clock + ' ' + mark;
}

QString formatLogLine(QTime time, const TimeFormat& format, const QString& text,
                      std::uint8_t level)
{
    return QLatin1Char('[') + formatTime(time, format) + QLatin1String("]  ")
           + levelPrefix(level) + text;
}
