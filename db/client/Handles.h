#pragma once

#include "db/ClientHandle.h"

#include <ibase.h>

#include <type_traits>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace db::detail {

static_assert(
    std::is_same_v<ClientHandle,
        isc_db_handle> && std::is_same_v<ClientHandle, isc_tr_handle> && std::is_same_v<ClientHandle, isc_stmt_handle>,
    "db/ClientHandle.h must declare the client library's handle type");

// The client library's handles of a connection and a transaction, for the
// layer's own calls to it.
struct HandleAccess {
    // Throws "Cannot perform operation -- DB is not open" when closed.
    static isc_db_handle* of(Database& database);
    // Throws "Transaction is not active" when inactive.
    static isc_tr_handle* of(Transaction& transaction);
};

} // namespace db::detail
