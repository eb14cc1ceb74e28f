#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>

namespace db {

// An exact fixed-point number: unscaled / 10^scale. NUMERIC and DECIMAL
// columns of any scale read into it without loss.
struct Decimal {
    std::int64_t unscaled = 0;
    int scale = 0; // digits after the point, 0..18
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

namespace detail {
// 17 November 1858: day 0 of the server's date numbering.
QDate julianBase();
} // namespace detail

// A date, time of day or time stamp as the server stores it: days since
// 17 November 1858 and time of day in units of 1/10000 second. Nothing of
// the stored fraction is lost on the way between the databases.
struct DateTime {
    enum class Kind { Date, Time, Timestamp };
    Kind kind = Kind::Timestamp;
    std::int32_t days = 0;       // unused for Kind::Time
    std::uint32_t fractions = 0; // unused for Kind::Date
    friend bool operator==(const DateTime&, const DateTime&) = default;

    // 30 December 1899 00:00, what a NULL date-time reads as.
    static DateTime dayZero();
    static DateTime fromQDateTime(const QDateTime& local); // a Timestamp
    QDateTime toQDateTime() const;                         // local time; Time on 30 Dec 1899
    // The calendar day of toQDateTime's value, read without a local time
    // being made of it: a local reading keeps its day even where the clock
    // skipped its hour.
    QDate date() const;
};

// A typed value with NULL as a state of its own, never a magic value.
// Reading a column "as typed value" gives one of these, and setting a
// parameter from one sends the value in its own type.
class Value {
public:
    enum class Type { Null, Integer, BigInt, Decimal, Double, DateTime, Text, Bytes, Boolean };

    Value() = default; // NULL
    static Value null() { return {}; }
    Value(std::int32_t v)
        : data_(v)
    {
    }
    Value(std::int64_t v)
        : data_(v)
    {
    }
    Value(db::Decimal v)
        : data_(v)
    {
    }
    Value(double v)
        : data_(v)
    {
    }
    Value(db::DateTime v)
        : data_(v)
    {
    }
    Value(QString v)
        : data_(std::move(v))
    {
    }
    Value(QByteArray v)
        : data_(std::move(v))
    {
    }
    // Not a constructor: a pointer or a number would turn into a bool
    // without a word.
    static Value fromBoolean(bool v)
    {
        Value value;
        value.data_ = v;
        return value;
    }

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Accessors for the held type; calling one for another type is a bug.
    std::int32_t integer() const { return std::get<std::int32_t>(data_); }
    std::int64_t bigInt() const { return std::get<std::int64_t>(data_); }
    db::Decimal decimal() const { return std::get<db::Decimal>(data_); }
    double dbl() const { return std::get<double>(data_); }
    db::DateTime dateTime() const { return std::get<db::DateTime>(data_); }
    const QString& text() const { return std::get<QString>(data_); }
    const QByteArray& bytes() const { return std::get<QByteArray>(data_); }
    bool boolean() const { return std::get<bool>(data_); }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::int32_t, std::int64_t, db::Decimal, double, db::DateTime,
        QString, QByteArray, bool>
        data_;
};

} // namespace db
