#pragma once

#include "db/client/Sqlda.h"

#include <QByteArrayView>

#include <ibase.h>

#include <vector>

namespace db::detail {

// Appends the whole contents of the blob to the buffer.
void appendBlobContents(const BlobContext& context, const ISC_QUAD& id, std::vector<char>& to);

// Writes a new blob holding the bytes (possibly none) and returns its id,
// to be bound to a parameter of the same transaction.
ISC_QUAD createBlob(const BlobContext& context, QByteArrayView contents);

} // namespace db::detail
