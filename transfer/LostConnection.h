#pragma once

#include "db/Database.h"

#include <exception>

namespace transfer {

// An error that says a connection is gone, led by a line that names the
// database it was to, the current one or the new one, as the connections
// answer now; the server's lines follow. Its code stays the server's, so
// that it is still taken as a lost connection. Any other error is given
// back as it is.
std::exception_ptr namingLostConnection(
    std::exception_ptr error, db::Database& dbOld, db::Database& dbNew);

// Rethrows the error being handled, so named.
[[noreturn]] void rethrowNamingLostConnection(db::Database& dbOld, db::Database& dbNew);

} // namespace transfer
