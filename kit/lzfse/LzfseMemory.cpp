/*
 * Takes zeroed memory from calloc with some slack, keeps the raw pointer for freeing and hands out
 * an aligned address inside it.
 */
#include "lzfse/LzfseMemory.h"

#include <sys/mman.h>

#include <new>

namespace orvane::lzfse::detail {

namespace {
constexpr std::size_t cacheLine = 64;
constexpr std::size_t hugePage = std::size_t{2} << 20;
}  // namespace

LargeBuffer::LargeBuffer(std::size_t bytes, bool hugePages) {
    const std::size_t alignment = hugePages ? hugePage : cacheLine;
    // calloc hands back fresh pages of a large block without writing them.
    memory_.reset(std::calloc(bytes + alignment, 1));
    if (!memory_) throw std::bad_alloc();
    // Rounding up skips at most alignment - 1 bytes, which the extra `alignment` bytes cover, so
    // `bytes` still fit from there.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(memory_.get()) + alignment - 1) &
                                 ~std::uintptr_t{alignment - 1};
    data_ = reinterpret_cast<std::uint8_t*>(start);
#ifdef MADV_HUGEPAGE
    if (hugePages) madvise(data_, bytes, MADV_HUGEPAGE);
#endif
}

}  // namespace orvane::lzfse::detail
