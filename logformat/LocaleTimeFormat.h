#pragma once

#include "logformat/TimeFormat.h"

#include <QLocale>
#include <QString>

// The log's time format from a Qt time pattern (QLocale::timeFormat syntax):
// - leading zero when the hour field is "hh" or "HH";
// - twelve-hour clock when the pattern has an AM/PM field ("AP", "ap", "A",
//   "a") and a twelve-hour field ("h"); with "H" the clock stays 24-hour;
// - the marker first when the AM/PM field stands before the hour;
// - the separator is the literal text between hours and minutes, provided
//   the same text stands between minutes and seconds; patterns that spell
//   out units ("9시 5분 3초") have no single separator and get none;
// - the markers are amText/pmText, in upper or lower case as the field asks.
TimeFormat timeFormatFromPattern(
    const QString& pattern, const QString& amText, const QString& pmText);

// The same for a locale's long time format.
TimeFormat timeFormatFromLocale(const QLocale& locale);
