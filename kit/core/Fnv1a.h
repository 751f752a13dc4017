#pragma once

#include <cstdint>
#include <string_view>

namespace orvane {

// The offset basis of the 64-bit FNV-1a hash: the state before any byte.
inline constexpr std::uint64_t fnv1a64OffsetBasis = 0xCBF29CE484222325ull;

// 64-bit FNV-1a over `bytes` (prime 0x100000001B3, arithmetic modulo 2^64), continuing from
// `state`. A hash over several pieces, each continuing from the last, equals the hash of their
// concatenation. Not a cryptographic hash: for identifiers that every device must agree on.
[[nodiscard]] constexpr std::uint64_t fnv1a64(std::string_view bytes,
                                              std::uint64_t state = fnv1a64OffsetBasis) noexcept {
    constexpr std::uint64_t prime = 0x100000001B3ull;
    for (const char c : bytes) {
        state ^= static_cast<std::uint8_t>(c);
        state *= prime;
    }
    return state;
}

}  // namespace orvane
