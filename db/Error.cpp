#include "db/Error.h"

#include <array>

namespace db {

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
        const QString text = QString::fromLocal8Bit(line.data());
        if (!first && !message.endsWith('\n'))
            message += QStringLiteral("\r\n");
        message += text;
        first = false;
    }
    return message;
}

void check(const ISC_STATUS* status)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    std::array<char, 6> state{};
    fb_sqlstate(state.data(), status);
    throw Error(statusMessage(status), status[1], QString::fromLatin1(state.data()));
}

} // namespace db
