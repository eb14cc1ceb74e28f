#include "db/TransactionBlock.h"

#include <ibase.h>

namespace db {
namespace {

// Every enumerator has its case and there is no default, so a word added to
// the enum without its byte is a compiler warning, not a silent gap.
char codeOf(TransactionWord word)
{
    switch (word) {
    case TransactionWord::Concurrency:
        return isc_tpb_concurrency;
    case TransactionWord::Consistency:
        return isc_tpb_consistency;
    case TransactionWord::ReadCommitted:
        return isc_tpb_read_committed;
    case TransactionWord::RecVersion:
        return isc_tpb_rec_version;
    case TransactionWord::NoRecVersion:
        return isc_tpb_no_rec_version;
    case TransactionWord::Wait:
        return isc_tpb_wait;
    case TransactionWord::NoWait:
        return isc_tpb_nowait;
    case TransactionWord::Read:
        return isc_tpb_read;
    case TransactionWord::Write:
        return isc_tpb_write;
    }
    Q_UNREACHABLE();
}

} // namespace

QByteArray buildTransactionBlock(const TransactionWords& words)
{
    QByteArray block(1, isc_tpb_version3);
    block.reserve(1 + static_cast<qsizetype>(words.size()));
    for (TransactionWord word : words)
        block.append(codeOf(word));
    return block;
}

} // namespace db
