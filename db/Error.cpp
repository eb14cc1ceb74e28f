#include "db/Error.h"

#include "db/Win1251.h"
#include "db/client/Status.h"

#include <QStringDecoder>
#include <QStringList>

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <array>
#include <type_traits>

namespace db {

static_assert(std::is_same_v<Error::Code, ISC_STATUS>);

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

// The server reports a missing object under a generic heading ("invalid
// request BLR at offset 52", "Dynamic SQL Error"), its name on a later line.
// The operator needs the name, so the lines that name the object go first,
// the rest keep their order.
void putNameFirst(QStringList& lines)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& text = lines.at(i);
        qsizetype count = 0;
        if (text.endsWith(QLatin1String(" is not defined")))
            count = 1;
        else if (text == QLatin1String("Table unknown")
            || text == QLatin1String("Procedure unknown"))
            count = i + 1 < lines.size() ? 2 : 1; // the name is the next line
        if (count == 0)
            continue;
        std::rotate(lines.begin(), lines.begin() + i, lines.begin() + i + count);
        return;
    }
}

} // namespace

Error::Error(const QString& message, Code gdsCode, QString sqlState)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , gdsCode_(gdsCode)
    , sqlState_(std::move(sqlState))
{
}

QString statusMessage(const ISC_STATUS* status)
{
    QStringList lines;
    std::array<char, 1024> line {};
    const ISC_STATUS* cursor = status;
    while (fb_interpret(line.data(), static_cast<unsigned>(line.size()), &cursor) > 0)
        lines.append(decodeStatusLine(line.data()));
    putNameFirst(lines);
    QString message;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && !message.endsWith('\n'))
            message += QStringLiteral("\r\n");
        message += lines.at(i);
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
    std::array<char, 6> state {};
    fb_sqlstate(state.data(), status);
    throw Error(statusMessage(status), status[1], QString::fromLatin1(state.data()));
}

} // namespace db
