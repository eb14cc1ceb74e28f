#pragma once

#include <QByteArray>

#include <vector>

namespace db {

// The words a transaction of this program may be started with. Only these
// can be written, so no word is ever lost on its way into the block.
enum class TransactionWord {
    Concurrency,
    Consistency,
    ReadCommitted,
    RecVersion,
    NoRecVersion,
    Wait,
    NoWait,
    Read,
    Write,
};

// In the order the block carries them.
using TransactionWords = std::vector<TransactionWord>;

// The transaction parameter block: isc_tpb_version3, then each word's
// isc_tpb_ byte in list order. Without Read or Write the server's default,
// read-write, applies.
QByteArray buildTransactionBlock(const TransactionWords& words);

} // namespace db
