/*
 * Turns one cell of a fetched row into the form a caller asks for: a typed value, text, a 32-bit
 * integer or a date-time. Each reader settles NULL first, then tests the column's described type
 * through the small predicates, and only then takes the raw bytes from the cell with the width
 * that type implies. Integers, rounding and range checks meet in a few shared helpers, so a number
 * gives the same result or the same error whether it was stored as an integer, a float or text. A
 * type that no test accepts ends in an exception naming the column.
 */
#include "db/CellValues.h"

#include "db/Error.h"
#include "db/ValueText.h"
#include "db/Win1251.h"

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace db::detail {
namespace {

// Copies the bytes out instead of casting the pointer, so the cell's data needs no particular
// alignment. The cell must hold at least sizeof(T) bytes; its size is not looked at here.
template <typename T>
T read(const Cell& cell)
{
    T value {};
    std::memcpy(&value, cell.data, sizeof value);
    return value;
}

// A view, not a copy: it lives no longer than the cell's buffer. No length prefix is skipped for a
// VARCHAR, so the cell's data must already point at the text itself.
QByteArrayView bytesOf(const Cell& cell)
{
    return QByteArrayView(cell.data, static_cast<qsizetype>(cell.size));
}

bool isText(const ResultColumn& column)
{
    return column.type == SQL_TEXT || column.type == SQL_VARYING;
}

bool isTextBlob(const ResultColumn& column)
{
    return column.type == SQL_BLOB && column.subtype == isc_blob_text;
}

bool isIntegral(const ResultColumn& column)
{
    return column.type == SQL_SHORT || column.type == SQL_LONG || column.type == SQL_INT64;
}

// NUMERIC and DECIMAL are stored as integers with a scale; the subtype
// tells them apart from plain integers also where the scale is 0.
bool isFixedPoint(const ResultColumn& column)
{
    return column.scale < 0 || column.subtype == 1 || column.subtype == 2;
}

// The default branch reads eight bytes, so callers ask isIntegral first; a narrower type arriving
// here would be read past its end.
std::int64_t integral(const ResultColumn& column, const Cell& cell)
{
    switch (column.type) {
    case SQL_SHORT:
        return read<std::int16_t>(cell);
    case SQL_LONG:
        return read<std::int32_t>(cell);
    default:
        return read<std::int64_t>(cell);
    }
}

double floating(const ResultColumn& column, const Cell& cell)
{
    return column.type == SQL_FLOAT ? read<float>(cell) : read<double>(cell);
}

bool isFloating(const ResultColumn& column)
{
    return column.type == SQL_FLOAT || column.type == SQL_DOUBLE || column.type == SQL_D_FLOAT;
}

// The default branch takes the cell for a timestamp, which holds only after isDateTime has
// accepted the column. A DATE gets a zero time part and a TIME a zero day, with the kind telling
// them apart.
DateTime dateTime(const ResultColumn& column, const Cell& cell)
{
    switch (column.type) {
    case SQL_TYPE_DATE:
        return DateTime { DateTime::Kind::Date, read<ISC_DATE>(cell), 0 };
    case SQL_TYPE_TIME:
        return DateTime { DateTime::Kind::Time, 0, read<ISC_TIME>(cell) };
    default: {
        const auto stamp = read<ISC_TIMESTAMP>(cell);
        return DateTime { DateTime::Kind::Timestamp, stamp.timestamp_date, stamp.timestamp_time };
    }
    }
}

bool isDateTime(const ResultColumn& column)
{
    return column.type == SQL_TYPE_DATE || column.type == SQL_TYPE_TIME
        || column.type == SQL_TIMESTAMP;
}

bool isBoolean(const ResultColumn& column)
{
    return column.type == SQL_BOOLEAN;
}

// The server's own words for a BOOLEAN as text, which it parses back.
QString booleanText(const Cell& cell)
{
    return read<FB_BOOLEAN>(cell) != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Being noreturn, it can stand as the last statement of readers that return a value.
[[noreturn]] void unsupported(const ResultColumn& column, const char* mode)
{
    throw Error(QStringLiteral("Field '%1' (SQL type %2) cannot be read as %3")
                    .arg(column.name)
                    .arg(column.type)
                    .arg(QLatin1String(mode)));
}

// The operator reads it in the failure box and in check's report.
QString outOfInt32Range(const QString& value, const QString& column)
{
    return QStringLiteral("Значение %1 поля «%2» не помещается в 32-битное целое")
        .arg(value, column);
}

std::int32_t checkedInt32(const ResultColumn& column, std::int64_t value)
{
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        throw Error(outOfInt32Range(QString::number(value), column.name));
    return static_cast<std::int32_t>(value);
}

// Rounds halves away from zero, so the limits lie half a unit beyond the integer range:
// 2147483647.4 passes and becomes 2147483647, while 2147483647.5 would round to 2147483648 and is
// refused.
std::int32_t roundedInt32(const ResultColumn& column, double value)
{
    // The bounds are exact doubles; anything outside them, NaN included, fails.
    if (!(value > -2147483648.5 && value < 2147483647.5))
        throw Error(outOfInt32Range(formatDouble(value), column.name));
    // The check above keeps the rounded result within 32 bits, so it also fits a long where that
    // type is only 32 bits wide, as on Windows.
    return static_cast<std::int32_t>(std::lround(value));
}

std::int32_t parsedInt32(const ResultColumn& column, const QString& text)
{
    if (const std::optional<Decimal> number = parseDecimal(text))
        return checkedInt32(column, roundToInteger(*number));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' of field '%2' is not a valid integer value")
                        .arg(text, column.name));
    return roundedInt32(column, value);
}

} // namespace

Value cellValue(const ResultColumn& column, const Cell& cell)
{
    // NULL stays NULL for every type, text blobs included: a copy by typed
    // value must not turn a missing comment into an empty one.
    if (cell.null)
        return Value::null();
    // Text blobs must be caught here, before the general blob test further down, which would hand
    // them back as undecoded bytes.
    if (isText(column) || isTextBlob(column))
        return Value(decodeWin1251(bytesOf(cell)));
    if (isIntegral(column)) {
        const std::int64_t raw = integral(column, cell);
        // Asked before the width, so a NUMERIC of scale 0 stays a Decimal too. The server's scale
        // is negative and Decimal's is positive: raw 12345 with scale -2 becomes Decimal { 12345,
        // 2 }, that is 123.45.
        if (isFixedPoint(column))
            return Value(Decimal { raw, -column.scale });
        if (column.type == SQL_INT64)
            return Value(raw);
        // Only SHORT and LONG get this far, so the cast loses nothing.
        return Value(static_cast<std::int32_t>(raw));
    }
    if (isFloating(column))
        return Value(floating(column, cell));
    if (isDateTime(column))
        return Value(dateTime(column, cell));
    if (isBoolean(column))
        return Value::fromBoolean(read<FB_BOOLEAN>(cell) != 0);
    if (column.type == SQL_BLOB)
        return Value(QByteArray(bytesOf(cell).data(), bytesOf(cell).size())); // empty stays empty
    if (column.type == SQL_NULL)
        return Value::null();
    unsupported(column, "a typed value");
}

QString cellText(const ResultColumn& column, const Cell& cell)
{
    if (cell.null)
        return QString();
    if (isText(column) || column.type == SQL_BLOB)
        return decodeWin1251(bytesOf(cell)); // a binary blob byte for byte, too
    if (isIntegral(column)) {
        const std::int64_t raw = integral(column, cell);
        return isFixedPoint(column) ? formatDecimal(Decimal { raw, -column.scale })
                                    : QString::number(raw);
    }
    // Must precede the isFloating test, which accepts SQL_FLOAT as well: the line after it reads
    // eight bytes, and this cell holds four.
    if (column.type == SQL_FLOAT)
        return formatFloat(read<float>(cell));
    if (isFloating(column))
        return formatDouble(read<double>(cell));
    if (isDateTime(column))
        return formatDateTime(dateTime(column, cell));
    if (isBoolean(column))
        return booleanText(cell);
    unsupported(column, "text");
}

std::int32_t cellInteger(const ResultColumn& column, const Cell& cell)
{
    if (cell.null)
        return 0;
    // Plain integers take the same path with scale 0. Raw 1260 with scale -2 is 12.60 and reads as
    // 13; the range is checked after rounding, so a large raw value with decimals can still fit.
    if (isIntegral(column))
        return checkedInt32(
            column, roundToInteger(Decimal { integral(column, cell), -column.scale }));
    if (isFloating(column))
        return roundedInt32(column, floating(column, cell));
    if (isText(column) || isTextBlob(column))
        return parsedInt32(column, decodeWin1251(bytesOf(cell)));
    unsupported(column, "an integer");
}

QDateTime cellDateTime(const ResultColumn& column, const Cell& cell)
{
    if (cell.null)
        return DateTime::dayZero().toQDateTime();
    if (isDateTime(column))
        return dateTime(column, cell).toQDateTime();
    // Text blobs are not accepted here, unlike in cellInteger; they end in the error below.
    if (isText(column)) {
        const QDateTime parsed
            = QDateTime::fromString(decodeWin1251(bytesOf(cell)).trimmed(), Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
        throw Error(QStringLiteral("'%1' of field '%2' is not a valid date-time value")
                        .arg(decodeWin1251(bytesOf(cell)), column.name));
    }
    unsupported(column, "a date-time");
}

QDate cellDate(const ResultColumn& column, const Cell& cell)
{
    if (cell.null)
        return DateTime::dayZero().date();
    if (isDateTime(column))
        return dateTime(column, cell).date();
    // Reached by text columns, whose parsed day is taken, and by unsupported types, for which
    // cellDateTime throws.
    return cellDateTime(column, cell).date();
}

} // namespace db::detail
