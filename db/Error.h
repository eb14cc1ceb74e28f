#pragma once

#include <QString>

#include <ibase.h>

#include <stdexcept>

namespace db {

// The one error type of the database layer. Its message is the whole text an
// operator sees; for a server error, every line of the status vector joined
// with CR LF.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, ISC_STATUS gdsCode = 0, QString sqlState = {});

    QString message() const { return message_; }
    ISC_STATUS gdsCode() const { return gdsCode_; } // first error code, 0 when not a server error
    QString sqlState() const { return sqlState_; }

private:
    QString message_;
    ISC_STATUS gdsCode_;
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

// Whether the status vector holds an error.
bool failed(const ISC_STATUS* status);

// Throws Error when the status vector holds an error; returns otherwise.
void check(const ISC_STATUS* status);

// The message of a status vector: the client library's text lines for it
// (fb_interpret), joined with CR LF, none added after a line that ends in LF.
// Where a later line names a missing generator, table or procedure, the
// lines naming it come first.
QString statusMessage(const ISC_STATUS* status);

} // namespace db
