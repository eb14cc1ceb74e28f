#include "db/Error.h"

#include "db/Win1251.h"

#include <QStringDecoder>

#include <iberror.h>

#include <array>

namespace db {

namespace {

// The server's own texts are ASCII, file names come in the local code page
// (UTF-8 here), and the texts of exceptions raised by the database's own
// procedures come in the connection's character set, WIN1251. A line that is
// valid UTF-8 is taken as such; any other is WIN1251, whose Cyrillic letters
// are practically never valid UTF-8.
QString decodeStatusLine(const char* line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(line));
    return utf8.hasError() ? decodeWin1251(QByteArrayView(line)) : text;
}

} // namespace

Error::Error(const QString& message, ISC_STATUS gdsCode, QString sqlState)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , gdsCode_(gdsCode)
    , sqlState_(std::move(sqlState))
{
}

QString statusMessage(const ISC_STATUS* status)
{
    QString message;
    std::array<char, 1024> line{};
    const ISC_STATUS* cursor = status;
    bool first = true;
    while (fb_interpret(line.data(), static_cast<unsigned>(line.size()), &cursor) > 0) {
        const QString text = decodeStatusLine(line.data());
        if (!first && !message.endsWith('\n'))
            message += QStringLiteral("\r\n");
        message += text;
        first = false;
    }
    return message;
}

QString messageOf(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const Error*>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

bool isConnectionLost(const std::exception& error)
{
    const auto* dbError = dynamic_cast<const Error*>(&error);
    if (dbError == nullptr)
        return false;
    switch (dbError->gdsCode()) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_conn_lost:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

bool failed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}

void check(const ISC_STATUS* status)
{
    if (!failed(status))
        return;
    std::array<char, 6> state{};
    fb_sqlstate(state.data(), status);
    throw Error(statusMessage(status), status[1], QString::fromLatin1(state.data()));
}

} // namespace db
