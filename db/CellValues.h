#pragma once

#include "db/Descriptors.h"
#include "db/Value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// The reading modes of one result value, by the column's described type.
namespace db::detail {

// As typed value: NULL stays NULL (text blobs included); an empty binary
// blob reads as empty bytes, so a copy keeps it an empty blob.
Value cellValue(const ResultColumn& column, const Cell& cell);

// As text: NULL reads as empty text; CHAR keeps its trailing blanks.
QString cellText(const ResultColumn& column, const Cell& cell);

// As integer: NULL reads 0; fractions go to the nearest integer; text is
// parsed; a value outside the 32-bit range is an error naming the column.
std::int32_t cellInteger(const ResultColumn& column, const Cell& cell);

// As date-time: NULL reads as 30 December 1899 00:00. As a date: the day of
// that value, without a local time made of it where the column holds one.
QDateTime cellDateTime(const ResultColumn& column, const Cell& cell);
QDate cellDate(const ResultColumn& column, const Cell& cell);

} // namespace db::detail
