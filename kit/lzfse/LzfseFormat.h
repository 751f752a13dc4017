#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// Constants of the LZFSE stream format shared by the decoder and the encoder.
//
// A stream is a sequence of blocks, each opened by a four-byte little-endian magic: "bvx-" raw
// bytes, "bvxn" an LZVN block, "bvx1" an LZFSE block with plain frequency tables, "bvx2" an LZFSE
// block with packed tables, and "bvx$" the end of the stream. An LZFSE block holds literals and a
// list of (L, M, D) triples, each stream coded with finite-state entropy (tANS) and read backwards.
namespace orvane::lzfse::detail {

inline constexpr std::uint32_t magicEnd = 0x24787662;   // "bvx$"
inline constexpr std::uint32_t magicRaw = 0x2d787662;   // "bvx-"
inline constexpr std::uint32_t magicV1 = 0x31787662;    // "bvx1"
inline constexpr std::uint32_t magicV2 = 0x32787662;    // "bvx2"
inline constexpr std::uint32_t magicLzvn = 0x6e787662;  // "bvxn"

inline constexpr int lSymbols = 20;
inline constexpr int mSymbols = 20;
inline constexpr int dSymbols = 64;
inline constexpr int literalSymbols = 256;
inline constexpr int lStates = 64;
inline constexpr int mStates = 64;
inline constexpr int dStates = 256;
inline constexpr int literalStates = 1024;

// What one block of ours may hold, which is also what every decoder provisions for.
inline constexpr std::uint32_t matchesPerBlock = 10000;
inline constexpr std::uint32_t literalsPerBlock = 4 * matchesPerBlock;

inline constexpr std::uint32_t maxLValue = 315;
inline constexpr std::uint32_t maxMValue = 2359;
inline constexpr std::uint32_t maxDValue = 262139;

// Fixed part of a "bvx2" header: magic, raw size and three packed 64-bit words; the packed
// frequency tables follow, up to the header size stored in the third word.
inline constexpr std::size_t v2FixedHeaderBytes = 32;
// A "bvx1" header is a plain record of 32-bit counts, 16-bit states and 16-bit frequencies,
// padded to a multiple of four bytes.
inline constexpr std::size_t v1HeaderBytes = 772;

// Extra bits and base value of each L, M and D symbol: a value v is coded as the symbol s with the
// largest base[s] <= v, followed by v - base[s] in bits[s] bits.
inline constexpr std::array<std::uint8_t, lSymbols> lExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                  0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
inline constexpr std::array<std::int32_t, lSymbols> lBaseValue = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
inline constexpr std::array<std::uint8_t, mSymbols> mExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                  0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
inline constexpr std::array<std::int32_t, mSymbols> mBaseValue = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 56, 312};
inline constexpr std::array<std::uint8_t, dSymbols> dExtraBits = {
    0,  0,  0,  0,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  4,  5,  5,
    5,  5,  6,  6,  6,  6,  7,  7,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10,
    11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};
inline constexpr std::array<std::int32_t, dSymbols> dBaseValue = {
    0,     1,     2,     3,     4,     6,     8,     10,     12,     16,     20,     24,    28,
    36,    44,    52,    60,    76,    92,    108,   124,    156,    188,    220,    252,   316,
    380,   444,   508,   636,   764,   892,   1020,  1276,   1532,   1788,   2044,   2556,  3068,
    3580,  4092,  5116,  6140,  7164,  8188,  10236, 12284,  14332,  16380,  20476,  24572, 28668,
    32764, 40956, 49148, 57340, 65532, 81916, 98300, 114684, 131068, 163836, 196604, 229372};

[[nodiscard]] inline std::uint32_t load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

[[nodiscard]] inline std::uint16_t load16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

[[nodiscard]] inline std::uint64_t load64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(load32(p)) | static_cast<std::uint64_t>(load32(p + 4)) << 32;
}

}  // namespace orvane::lzfse::detail
