#pragma once

#include "db/SecretBytes.h"

#include <QByteArray>

#include <vector>

namespace db {

// The attach parameter block of a connection's Params lines ("name=value",
// in the system 8-bit code page; values are copied byte for byte):
// isc_dpb_version1, then one item per line in list order. The name is the
// text before the first "=", lower-cased, without a leading "isc_dpb_".
// Fails "DPB Constant (%s) is unknown" for a name of no supported item, and
// for a value too long for its one length byte. No message carries a value.
SecretBytes buildAttachBlock(const std::vector<QByteArray>& lines);

} // namespace db
