#include "db/TransactionBlock.h"

#include <ibase.h>

#include <array>

namespace db {
namespace {

struct TransactionWord {
    const char* word;
    char code;
};

// The words that stand alone; those that need a value (lock_read,
// lock_write, lock_timeout) are not offered.
constexpr std::array transactionWords{
    TransactionWord{"consistency", isc_tpb_consistency},
    TransactionWord{"concurrency", isc_tpb_concurrency},
    TransactionWord{"shared", isc_tpb_shared},
    TransactionWord{"protected", isc_tpb_protected},
    TransactionWord{"exclusive", isc_tpb_exclusive},
    TransactionWord{"wait", isc_tpb_wait},
    TransactionWord{"nowait", isc_tpb_nowait},
    TransactionWord{"read", isc_tpb_read},
    TransactionWord{"write", isc_tpb_write},
    TransactionWord{"verb_time", isc_tpb_verb_time},
    TransactionWord{"commit_time", isc_tpb_commit_time},
    TransactionWord{"ignore_limbo", isc_tpb_ignore_limbo},
    TransactionWord{"read_committed", isc_tpb_read_committed},
    TransactionWord{"autocommit", isc_tpb_autocommit},
    TransactionWord{"rec_version", isc_tpb_rec_version},
    TransactionWord{"no_rec_version", isc_tpb_no_rec_version},
    TransactionWord{"restart_requests", isc_tpb_restart_requests},
    TransactionWord{"no_auto_undo", isc_tpb_no_auto_undo},
};

} // namespace

QByteArray buildTransactionBlock(const QStringList& words)
{
    QByteArray block(1, isc_tpb_version3);
    for (const QString& word : words) {
        QString name = word.trimmed().toLower();
        if (name.startsWith(QLatin1String("isc_tpb_")))
            name.remove(0, 8);
        for (const TransactionWord& known : transactionWords) {
            if (name == QLatin1String(known.word)) {
                block.append(known.code);
                break;
            }
        }
    }
    return block;
}

} // namespace db
