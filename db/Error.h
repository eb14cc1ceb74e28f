#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace db {

// The one error type of the database layer. Its message is the whole text an
// operator sees; for a server error, every line of the status vector joined
// with CR LF.
class Error : public std::runtime_error {
public:
    // The server's error codes as the client library gives them (ISC_STATUS).
    using Code = std::intptr_t;

    explicit Error(const QString& message, Code gdsCode = 0, QString sqlState = {});

    QString message() const { return message_; }
    Code gdsCode() const { return gdsCode_; } // first error code, 0 when not a server error
    QString sqlState() const { return sqlState_; }

private:
    QString message_;
    Code gdsCode_;
    QString sqlState_;
};

// The text an operator sees for any error: an Error's whole message, else
// what() of the standard exception.
QString messageOf(const std::exception& error);

// True for a server error that says the connection is gone: the network
// failed, the attachment or the database was shut down, or the client no
// longer holds the connection. The server then ends the connection's
// transactions by itself, rolling back what they wrote.
bool isConnectionLost(const std::exception& error);

} // namespace db
