#include "db/SecretBytes.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <string.h>
#endif

namespace db {

void wipeMemory(void* data, std::size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return;
#if defined(_WIN32)
    SecureZeroMemory(data, size);
#elif defined(__GLIBC__) || defined(__FreeBSD__) || defined(__OpenBSD__)
    explicit_bzero(data, size);
#else
    // Stores through a volatile pointer are side effects the optimiser must
    // keep, where the C library offers no wipe of its own.
    volatile unsigned char* byte = static_cast<volatile unsigned char*>(data);
    while (size-- > 0)
        *byte++ = 0;
#endif
}

} // namespace db
