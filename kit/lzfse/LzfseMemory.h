#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The codec's large working memory: the encoder's candidate tables and the decoder's window.
namespace orvane::lzfse::detail {

// `bytes` of memory zero-filled by the system (fresh pages are, so nothing clears them again),
// aligned to a cache line, or with `hugePages` aligned to a 2 MiB page and advised into huge
// pages where the kernel offers them: each 4 KiB page faulted in on first use costs far more
// than filling it. Throws std::bad_alloc when there is no memory.
class LargeBuffer {
public:
    LargeBuffer(std::size_t bytes, bool hugePages);

    [[nodiscard]] std::uint8_t* data() const { return data_; }

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<void, Free> memory_;
    std::uint8_t* data_ = nullptr;
};

}  // namespace orvane::lzfse::detail
