#pragma once

#include <QString>
#include <QTime>

#include <cstdint>

// How the time of a log line is written, as the operator's regional settings
// ask for it.
struct TimeFormat {
    bool leadingZero = true;  // "09" rather than "9" for hours below ten
    bool twelveHour = false;  // hours 1..12 with a morning/afternoon marker
    bool markerFirst = false; // marker before the time rather than after it
    QString separator;        // between hours, minutes and seconds; ":" when empty
    QString am, pm;           // the markers; "am" and "pm" when empty
};

// The time text of a log line: hours, minutes, seconds (no fraction), with
// the marker where the format has a twelve-hour clock.
QString formatTime(QTime time, const TimeFormat& format);

// "[" time "]  " then one hyphen per level 1..3 (none for any other level)
// and the text unchanged.
QString formatLogLine(
    QTime time, const TimeFormat& format, const QString& text, std::uint8_t level);
// The same with the time text already made by formatTime.
QString formatLogLine(QStringView timeText, const QString& text, std::uint8_t level);
