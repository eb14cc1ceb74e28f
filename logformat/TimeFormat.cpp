#include "logformat/TimeFormat.h"

namespace {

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
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    const QString clock = QString::number(hour).rightJustified(format.leadingZero ? 2 : 1, '0')
        + separator + QString::number(time.minute()).rightJustified(2, '0') + separator
        + QString::number(time.second()).rightJustified(2, '0');
    if (!format.twelveHour)
        return clock;
    const QString mark = time.hour() < 12 ? marker(format.am, "am") : marker(format.pm, "pm");
    return format.markerFirst ? mark + ' ' + clock : clock + ' ' + mark;
}

QString formatLogLine(QTime time, const TimeFormat& format, const QString& text, std::uint8_t level)
{
    return formatLogLine(formatTime(time, format), text, level);
}

// Put together in one string of the final size: a run writes a line per row.
QString formatLogLine(QStringView timeText, const QString& text, std::uint8_t level)
{
    const QLatin1StringView close("]  ");
    // A level outside 1..3 gives no indent rather than being clamped to the nearest one.
    const qsizetype hyphens = level >= 1 && level <= 3 ? level : 0;
    QString line;
    // The leading 1 is the opening bracket; the sum must follow the appends below to avoid a
    // second allocation.
    line.reserve(1 + timeText.size() + close.size() + hyphens + text.size());
    line.append(QLatin1Char('['));
    line.append(timeText);
    line.append(close);
    for (qsizetype i = 0; i < hyphens; ++i)
        line.append(QLatin1Char('-'));
    line.append(text);
    return line;
}
