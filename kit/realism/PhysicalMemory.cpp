/*
 * Both values come from sysconf page figures; the frame rate is a single threshold comparison.
 */
#include "realism/PhysicalMemory.h"

#include <unistd.h>

namespace orvane::detail {

std::uint64_t physicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, which the unsigned casts would turn into a huge size.
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

int targetHzForMemory(std::uint64_t memoryBytes) {
    // 3 * 2^32 bytes, that is 3 * 4 GiB.
    constexpr std::uint64_t twelveGiB = 3ull << 32;
    return memoryBytes >= twelveGiB ? 120 : 60;
}

}  // namespace orvane::detail
