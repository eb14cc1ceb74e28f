#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace db {

// Overwrites memory with zeros in a way the optimiser may not drop.
void wipeMemory(void* data, std::size_t size) noexcept;

// An allocator that zeroes every block before it gives it back, so that a
// buffer holding the password leaves no copy behind, not even the blocks a
// growing vector moves away from.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept
    {
        wipeMemory(block, count * sizeof(T));
        ::operator delete(block);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Bytes that may carry a secret.
using SecretBytes = std::vector<char, WipingAllocator<char>>;

} // namespace db
