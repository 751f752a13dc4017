#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orvane::test {

// A copy of some bytes in a heap block of exactly their size, for tests of decoders given cut or
// damaged input: a decoder that reads past the end of the input then reads past the end of the
// allocation, which AddressSanitizer reports, instead of reading the valid bytes that follow a
// cut made inside a larger buffer.
class ExactBytes final {
public:
    explicit ExactBytes(std::span<const std::uint8_t> bytes)
        : block_(std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size())),
          size_(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), block_.get());
    }

    [[nodiscard]] std::span<const std::uint8_t> span() const { return {block_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> block_;
    std::size_t size_;
};

}  // namespace orvane::test
