#include "db/client/ParamSlot.h"

#include "db/Database.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/Win1251.h"
#include "db/client/Blob.h"
#include "db/client/Handles.h"
#include "db/client/Status.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace db {
namespace {

// The most a VARCHAR value can hold.
constexpr qsizetype maxTextBytes = std::numeric_limits<short>::max() - 2;

bool isTextType(short type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

// Longer than any text the server makes of a time stamp.
constexpr short serverTextRoom = 64;

// The text the server makes of the time stamp when it converts a parameter
// into a text column, in its own format: the same conversion, asked for
// into a column wide enough to hold all of it.
QByteArray serverTextOf(Statement& owner, const ISC_TIMESTAMP& stamp)
{
    static const char select[] = "SELECT CAST(? AS VARCHAR(64)) FROM RDB$DATABASE";
    ISC_TIMESTAMP sent = stamp;
    short sentIndicator = 0;
    detail::Sqlda input(1);
    input.get()->sqld = 1;
    input[0].sqltype = SQL_TIMESTAMP | 1;
    input[0].sqllen = sizeof sent;
    input[0].sqldata = reinterpret_cast<char*>(&sent);
    input[0].sqlind = &sentIndicator;
    char text[sizeof(short) + serverTextRoom] = {};
    short textIndicator = 0;
    detail::Sqlda output(1);
    output.get()->sqld = 1;
    output[0].sqltype = SQL_VARYING | 1;
    output[0].sqllen = serverTextRoom;
    output[0].sqldata = text;
    output[0].sqlind = &textIndicator;
    ISC_STATUS_ARRAY status {};
    isc_dsql_exec_immed2(status, detail::HandleAccess::of(owner.database()),
        detail::HandleAccess::of(owner.transaction()), 0, select,
        static_cast<unsigned short>(owner.database().SQLDialect()), input.get(), output.get());
    check(status);
    unsigned short length = 0;
    std::memcpy(&length, text, sizeof length);
    return QByteArray(text + sizeof length, std::min<int>(length, serverTextRoom));
}

} // namespace

ParamSlot::ParamSlot(QString name, Statement& owner)
    : name_(std::move(name))
    , owner_(owner)
{
}

void ParamSlot::addVariable(XSQLVAR& variable)
{
    described_.push_back(Described { &variable, detail::typeOf(variable) });
    // Room for the described value and for any value sent in its own type.
    const auto room = std::max(
        static_cast<std::size_t>(variable.sqllen) + sizeof(short), sizeof(ISC_TIMESTAMP));
    if (data_.size() < room)
        data_.resize(room);
}

void ParamSlot::reset()
{
    indicator_ = -1;
    blobPending_ = false;
    bindEach([](const SqlType& described) { return described; });
}

bool ParamSlot::isTextParam() const
{
    return !described_.empty() && isTextType(described_.front().described.type);
}

bool ParamSlot::isBlobParam() const
{
    return !described_.empty() && described_.front().described.type == SQL_BLOB;
}

void ParamSlot::setNull()
{
    indicator_ = -1;
    blobPending_ = false;
}

void ParamSlot::setText(const QString& text)
{
    if (text.isEmpty() && !isTextParam() && !isBlobParam()) {
        setNull();
        return;
    }
    sendEncoded(text);
}

void ParamSlot::setInteger(std::int32_t value)
{
    sendFixed(SQL_LONG, 0, value);
}

void ParamSlot::setDateTime(const QDateTime& value)
{
    if (!value.isValid())
        throw Error(QStringLiteral("Parameter \"%1\": invalid date-time").arg(name_));
    sendDateTime(DateTime::fromQDateTime(value));
}

void ParamSlot::setValue(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        setNull();
        return;
    case Value::Type::Integer:
        sendFixed(SQL_LONG, 0, value.integer());
        return;
    case Value::Type::BigInt:
        sendFixed(SQL_INT64, 0, value.bigInt());
        return;
    case Value::Type::Decimal:
        sendFixed(SQL_INT64, static_cast<short>(-value.decimal().scale), value.decimal().unscaled);
        return;
    case Value::Type::Double:
        sendFixed(SQL_DOUBLE, 0, value.dbl());
        return;
    case Value::Type::DateTime:
        sendDateTime(value.dateTime());
        return;
    case Value::Type::Text:
        sendEncoded(value.text());
        return;
    case Value::Type::Bytes:
        sendBytes(value.bytes());
        return;
    case Value::Type::Boolean:
        sendFixed(SQL_BOOLEAN, 0, static_cast<FB_BOOLEAN>(value.boolean() ? 1 : 0));
        return;
    }
}

// Every date-time goes as a time stamp with the whole stored fraction, a
// time of day on 30 December 1899: the server then converts it to whatever
// the column is (DATE, TIME, TIMESTAMP) exactly, never taking today's date
// for a time or refusing a date for a time column. Into a text column the
// server would cut its text short without a word, so the text is asked of
// it first and sent whole: a column too short for it refuses the row with
// the server's own truncation error.
void ParamSlot::sendDateTime(const DateTime& value)
{
    ISC_TIMESTAMP stamp { value.days, value.fractions };
    if (value.kind == DateTime::Kind::Date)
        stamp.timestamp_time = 0;
    else if (value.kind == DateTime::Kind::Time)
        stamp.timestamp_date = DateTime::dayZero().days;
    if (isTextParam())
        bindText(serverTextOf(owner_, stamp));
    else
        sendFixed(SQL_TIMESTAMP, 0, stamp);
}

// Encoded into memory the slot keeps, so that a row's text costs no
// allocation of its own.
void ParamSlot::sendEncoded(QStringView text)
{
    encodeWin1251(text, encoded_);
    sendBytes(encoded_);
}

void ParamSlot::sendBytes(QByteArrayView bytes)
{
    if (isBlobParam())
        sendBlob(bytes);
    else
        sendText(bytes);
}

void ParamSlot::sendText(QByteArrayView bytes)
{
    for (const Described& d : described_) {
        if (isTextType(d.described.type) && bytes.size() > d.described.length)
            throw Error(QStringLiteral("Trying to store a string of length %1 into a field that "
                                       "can only contain %2")
                            .arg(bytes.size())
                            .arg(d.described.length));
    }
    if (bytes.size() > maxTextBytes)
        throw Error(QStringLiteral("Parameter \"%1\": a text of %2 bytes is too long to send")
                        .arg(name_)
                        .arg(bytes.size()));
    bindText(bytes);
}

// The value as a VARCHAR's buffer holds it: its length, then its bytes.
unsigned short ParamSlot::storeVarying(QByteArrayView bytes)
{
    const auto length = static_cast<unsigned short>(bytes.size());
    data_.resize(std::max(data_.size(), sizeof length + static_cast<std::size_t>(length)));
    std::memcpy(data_.data(), &length, sizeof length);
    if (length > 0)
        std::memcpy(data_.data() + sizeof length, bytes.data(), length);
    indicator_ = 0;
    return length;
}

void ParamSlot::bindText(QByteArrayView bytes)
{
    const unsigned short length = storeVarying(bytes);
    blobPending_ = false;
    // A text parameter keeps its character set; text meant for a number or a
    // date is plain ASCII for the server to parse.
    bindEach([length](const SqlType& described) {
        return SqlType { SQL_VARYING, isTextType(described.type) ? described.subtype : short { 0 },
            0, static_cast<short>(length) };
    });
}

void ParamSlot::sendBlob(QByteArrayView bytes)
{
    if (bytes.size() > inlineBlobBytes) {
        writeBlob(bytes);
        return;
    }
    pendingBlob_ = bytes.toByteArray();
    blobPending_ = true;
    const unsigned short length = storeVarying(bytes);
    // What a block declares for the blob (db/BlockLayout.h), so that a batch
    // takes the value as it takes any text.
    bindEach([length](const SqlType& described) {
        const short set = described.subtype == isc_blob_text
            ? static_cast<short>(described.scale & 0xFF)
            : short { 1 }; // OCTETS
        return SqlType { SQL_VARYING, set, 0, static_cast<short>(length) };
    });
}

// A new blob for every execute, so that a statement run again, or a row sent
// again after its block was undone, never names a blob already used.
void ParamSlot::createPendingBlob()
{
    if (blobPending_ && indicator_ >= 0) {
        const QByteArray contents = pendingBlob_;
        writeBlob(contents);
        pendingBlob_ = contents;
        blobPending_ = true;
    }
}

void ParamSlot::writeBlob(QByteArrayView bytes)
{
    const ISC_QUAD id
        = detail::createBlob(detail::BlobContext { detail::HandleAccess::of(owner_.database()),
                                 detail::HandleAccess::of(owner_.transaction()) },
            bytes);
    data_.resize(std::max(data_.size(), sizeof id));
    std::memcpy(data_.data(), &id, sizeof id);
    indicator_ = 0;
    blobPending_ = false;
    bindEach([](const SqlType& described) {
        return SqlType { SQL_BLOB, described.subtype, described.scale, short { sizeof(ISC_QUAD) } };
    });
}

template <typename T>
void ParamSlot::sendFixed(short type, short scale, const T& value)
{
    std::memcpy(data_.data(), &value, sizeof value);
    indicator_ = 0;
    blobPending_ = false;
    bindAll(type, scale, static_cast<short>(sizeof value));
}

void ParamSlot::bindAll(short type, short scale, short length)
{
    bindEach([=](const SqlType&) { return SqlType { type, 0, scale, length }; });
}

template <typename TypeOf>
void ParamSlot::bindEach(TypeOf typeOf)
{
    for (const Described& d : described_) {
        XSQLVAR& var = *d.variable;
        detail::setType(var, typeOf(d.described));
        var.sqldata = data_.data();
        var.sqlind = &indicator_;
    }
}

} // namespace db
