#pragma once

#include "db/Value.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Text forms of values that the server parses back to the same value: the
// decimal point is always ".", whatever the operator's regional settings,
// because such a text may be sent to the server as a number.
namespace db {

// Exact digits; trailing zeros after the point are dropped, and the point
// with them when nothing is left after it ("12.50" -> "12.5", "3.00" -> "3").
QString formatDecimal(const Decimal& value);

// The shortest text that reads back as the same double ("0.1", "1e+20").
QString formatDouble(double value);
// The same for a FLOAT column, so 0.1 stored as float reads "0.1".
QString formatFloat(float value);

// "YYYY-MM-DD", "hh:mm:ss" or "YYYY-MM-DD hh:mm:ss"; a fraction of a second
// is added as ".ffff" (1/10000 s, as stored) when it is not zero.
QString formatDateTime(const DateTime& value);

// "[-+]digits[.digits]" with blanks around; nothing else.
std::optional<Decimal> parseDecimal(QStringView text);

// To the nearest integer, halves away from zero.
std::int64_t roundToInteger(const Decimal& value);

// 10^exponent for 0..18.
std::int64_t powerOfTen(int exponent);

} // namespace db
