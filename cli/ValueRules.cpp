/*
 * Works out what one value becomes on its way from an old column to a new one, without writing it.
 * sentValue reads the field as the run does, misfit judges the result against the new column, and
 * canonical turns a value into text for comparing. sentFamily and unconvertible deal with whole
 * columns instead: they go by the kinds alone, with no value at hand.
 */
#include "cli/ValueRules.h"

#include "db/ValueText.h"
#include "transfer/CopyDescription.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// An unknown column counts as holding no text, so sentValue turns an empty text bound for it into
// NULL.
bool holdsText(const ColumnInfo* column)
{
    return column != nullptr
        && (column->family() == Family::Text || column->family() == Family::TextBlob
            || column->family() == Family::Blob);
}

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// 10^exponent for the scales and precisions of the server's numbers, 0..18,
// from a table: the check calls it for every number it reads.
long double tenTo(int exponent)
{
    // Filled once, on the first call: entry 0 is 1, entry 2 is 100, entry 18 is 10^18.
    static const auto powers = [] {
        std::array<long double, 19> table {};
        long double power = 1;
        for (long double& entry : table) {
            entry = power;
            power *= 10;
        }
        return table;
    }();
    // An exponent outside the table is clamped, not refused: a negative one gives 1.
    return powers.at(static_cast<std::size_t>(std::clamp(exponent, 0, 18)));
}

// The number a value stands for; nullopt when it is none.
std::optional<long double> numberOf(const db::Value& value)
{
    switch (value.type()) {
    case db::Value::Type::Integer:
        return value.integer();
    case db::Value::Type::BigInt:
        return static_cast<long double>(value.bigInt());
    case db::Value::Type::Decimal:
        // Unscaled 1250 with scale 2 is 1250 / 100 = 12.5.
        return static_cast<long double>(value.decimal().unscaled)
            / tenTo(value.decimal().scale);
    case db::Value::Type::Double:
        return value.dbl();
    case db::Value::Type::Text: {
        // A text is tried as an exact decimal first and then takes the Decimal case above; the
        // floating-point reading is left for what parseDecimal refuses.
        if (const auto decimal = db::detail::parseDecimal(value.text()))
            return numberOf(db::Value(*decimal));
        bool ok = false;
        const double number = value.text().trimmed().toDouble(&ok);
        return ok ? std::optional<long double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The largest unscaled integer the column's storage takes: 16 bits for type 7, 32 bits for type 8,
// 64 bits for the rest.
long double storageLimit(const ColumnInfo& column)
{
    switch (column.type) {
    case 7:
        return std::numeric_limits<std::int16_t>::max();
    case 8:
        return std::numeric_limits<std::int32_t>::max();
    default:
        return static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    }
}

// The tests go from the gravest to the mildest, and the first that applies is returned. No number
// and a number beyond the storage stop the run; too many digits and lost decimals are reported
// with stopsRun false. NULL must be dealt with before the call, as misfit does.
std::optional<Misfit> numberMisfit(const db::Value& sent, const ColumnInfo& target)
{
    const std::optional<long double> number = numberOf(sent);
    if (!number)
        return Misfit { QStringLiteral("не число для столбца ") + target.typeName() };
    if (!target.isExactNumber())
        return std::nullopt;
    // The integer the column would store. With scale 2 and type 7, 327.68 becomes 32768, which is
    // above 32767 and so out of range.
    const long double scaled = std::fabs(*number) * tenTo(target.scale);
    if (std::round(scaled) > storageLimit(target))
        return Misfit { QStringLiteral("число вне диапазона ") + target.typeName() };
    // The value still fits the storage here, only not the declared digits: for precision 4 and
    // scale 2, 99.99 gives 9999 and passes, 100 gives 10000 and is reported.
    if (target.precision > 0 && std::round(scaled) >= tenTo(target.precision))
        return Misfit { QStringLiteral("число больше точности ") + target.typeName(), false };
    // Only digits that are not zero count as lost. From scale 3 to scale 2 the divisor is 10:
    // unscaled 1250 leaves no remainder and passes, 1255 leaves 5 and is reported.
    if (sent.type() == db::Value::Type::Decimal && sent.decimal().scale > target.scale) {
        const std::int64_t dropped
            = db::detail::powerOfTen(sent.decimal().scale - target.scale);
        if (sent.decimal().unscaled % dropped != 0)
            return Misfit {
                QStringLiteral("число округлится до %1 знаков после точки").arg(target.scale),
                false };
    }
    return std::nullopt;
}

qsizetype textBytes(const db::Value& value)
{
    switch (value.type()) {
    case db::Value::Type::Text:
        return value.text().size(); // one byte per character in WIN1251
    case db::Value::Type::Bytes:
        return value.bytes().size();
    default:
        // A number or a date is measured by its text form: the integer 125 takes 3 bytes.
        return canonical(value, Family::Other).size();
    }
}

// Any one of the four forms is enough, and blanks around the text are ignored.
bool parsesAsDateTime(const QString& text)
{
    const QString t = text.trimmed();
    return QDateTime::fromString(t, Qt::ISODateWithMs).isValid()
        || QDate::fromString(t, Qt::ISODate).isValid() || QTime::fromString(t, Qt::ISODateWithMs).isValid()
        || QDate::fromString(t, QStringLiteral("dd.MM.yyyy")).isValid();
}

} // namespace

// The run's own reading; then what its parameter makes of an empty text.
db::Value sentValue(const db::Query& row, const ColumnCopy& copy, const ColumnInfo* target,
    QDate today)
{
    const db::Field field = row.FieldByName(copy.oldColumn);
    db::Value sent;
    // This mode is given the whole row, through a reader by column name, and the day, where the
    // other modes need just the one field.
    if (copy.mode == ReadMode::DocumentState) {
        // Owns the characters that described points to, so it has to live until the call below is
        // over.
        const QByteArray name = copy.oldColumn.toLatin1();
        const transfer::ColumnCopy described { name.constData(), "", name.constData(), copy.mode };
        sent = transfer::sentValue(described,
            [&](const char* column) { return row.FieldByName(QLatin1String(column)); },
            [today] { return today; });
    } else {
        sent = transfer::readAs(field, copy.mode);
    }
    // An empty text becomes NULL for a number, a date or an unknown column, and misfit then
    // reports it if the column is NOT NULL. A text or blob column receives the empty text itself.
    if (copy.mode == ReadMode::Text && sent.text().isEmpty() && !holdsText(target))
        return {};
    return sent;
}

std::optional<Misfit> misfit(const db::Value& sent, const ColumnInfo& target)
{
    // NULL is settled first, so the tests below can count on a value being there.
    if (sent.isNull()) {
        if (target.notNull)
            return Misfit { QStringLiteral("NULL в столбце NOT NULL") };
        return std::nullopt;
    }
    switch (target.family()) {
    case Family::Number:
        return numberMisfit(sent, target);
    case Family::Text:
        if (textBytes(sent) > target.length)
            return Misfit { QStringLiteral("значение длиннее %1 байт столбца %2")
                                .arg(target.length)
                                .arg(target.typeName()) };
        return std::nullopt;
    case Family::Date:
    case Family::Time:
    case Family::Timestamp:
        // Only a text has to be parsed; a value of another type passes here, its kind being the
        // concern of unconvertible.
        if (sent.type() == db::Value::Type::Text && !parsesAsDateTime(sent.text()))
            return Misfit { QStringLiteral("текст не читается как ") + target.typeName() };
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

Family sentFamily(const ColumnCopy& copy, const ColumnInfo& oldColumn)
{
    switch (copy.mode) {
    case ReadMode::Text:
        return Family::Text;
    case ReadMode::Integer:
    case ReadMode::DocumentState:
        return Family::Number;
    case ReadMode::Typed:
        // A text blob read in this mode counts as plain text, so unconvertible judges it by the
        // rules for Text.
        return oldColumn.family() == Family::TextBlob ? Family::Text : oldColumn.family();
    }
    return Family::Other;
}

std::optional<QString> unconvertible(Family sent, const ColumnInfo& target)
{
    const Family to = target.family();
    const bool toMoment = to == Family::Date || to == Family::Time || to == Family::Timestamp;
    // Lists the refused pairs, and a pair not named here passes: a date goes into a timestamp and
    // a timestamp into a date. Text is never refused by kind, because whether it converts depends
    // on the value, which misfit looks at.
    const bool refused = (sent == Family::Number && toMoment)
        || (sent == Family::Date && (to == Family::Time || to == Family::Number))
        || (sent == Family::Time && (to == Family::Date || to == Family::Number))
        || (sent == Family::Timestamp && to == Family::Number)
        || (sent == Family::Blob && (to == Family::Number || toMoment));
    if (!refused)
        return std::nullopt;
    // Indexed by the enumerator's number, so the order must stay that of Family, and a new family
    // needs its name at the same place.
    static const char* const names[]
        = { "число", "текст", "текстовый BLOB", "BLOB", "дата", "время", "дата и время", "иное" };
    return QStringLiteral("сервер не переводит значение типа «%1» в %2")
        .arg(QString::fromUtf8(names[static_cast<int>(sent)]), target.typeName());
}

QString canonical(const db::Value& value, Family column)
{
    switch (value.type()) {
    case db::Value::Type::Null:
        // The leading control character keeps NULL apart from a text that reads "NULL".
        return QStringLiteral("\x01NULL");
    case db::Value::Type::Integer:
        return QString::number(value.integer());
    case db::Value::Type::BigInt:
        return QString::number(value.bigInt());
    case db::Value::Type::Decimal:
        return db::detail::formatDecimal(value.decimal());
    case db::Value::Type::Double:
        return db::detail::formatDouble(value.dbl());
    case db::Value::Type::DateTime:
        return db::detail::formatDateTime(value.dateTime());
    case db::Value::Type::Text:
        // A text meant for a number column is compared as a number, so "12.50" matches the decimal
        // 12.5. If it does not parse, it is compared as text.
        if (column == Family::Number) {
            if (const auto decimal = db::detail::parseDecimal(value.text()))
                return db::detail::formatDecimal(*decimal);
        }
        return withoutTrailingBlanks(value.text());
    case db::Value::Type::Bytes:
        // The prefix keeps bytes apart from a text that happens to spell the same hex digits.
        return QStringLiteral("\x02") + QString::fromLatin1(value.bytes().toHex());
    case db::Value::Type::Boolean:
        return value.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
}
