#pragma once

#include <QByteArray>
#include <QStringList>

namespace db {

// The transaction parameter block of a transaction's words: isc_tpb_version3,
// then each known word's isc_tpb_ byte in list order. A word is compared
// lower-cased and without a leading "isc_tpb_"; unknown words are skipped.
QByteArray buildTransactionBlock(const QStringList& words);

} // namespace db
