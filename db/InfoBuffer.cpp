/*
 * Decodes the leading integer of a server's info answer.
 */
#include "db/InfoBuffer.h"

#include <ibase.h>

namespace db::detail {

int infoInteger(const char* answer, char item, int absent)
{
    if (answer[0] != item)
        return absent;
    const auto length = static_cast<short>(isc_vax_integer(&answer[1], 2));
    // The value follows the item byte and length: 4 bytes fill offsets 3 to 6.
    return static_cast<int>(isc_vax_integer(&answer[3], length));
}

} // namespace db::detail
