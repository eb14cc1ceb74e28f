#pragma once

#include "db/SecretBytes.h"

#include <vector>

namespace db {

// The attach items a connection of this program may be given. Only these
// can be written, so an item the block does not know cannot reach it.
enum class ConnectItem {
    UserName,
    Password,
    CharacterSet,
    Role,
};

// One item with its value in the system 8-bit code page, copied byte for byte.
struct AttachItem {
    ConnectItem item;
    SecretBytes value;
};

// The attach parameter block: isc_dpb_version1, then one item per entry in
// list order, each a code byte, a length byte and the value. Fails for a
// value too long for its one length byte; no message carries a value.
SecretBytes buildAttachBlock(const std::vector<AttachItem>& items);

} // namespace db
