#include "db/SecretBytes.h"

#include <string.h>

namespace db {

void wipeMemory(void* data, std::size_t size) noexcept
{
    if (data != nullptr && size > 0)
        explicit_bzero(data, size);
}

} // namespace db
