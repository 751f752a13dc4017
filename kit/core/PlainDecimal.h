#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace orvane::json {

// Reading a JSON number written as a plain decimal ("-12.375": no exponent, at most 19 digits
// whose digits as an integer m fit in 53 bits, so at most 19 after the point). Such a number is
// m / 10^k with both operands exact doubles (k <= 22), so one division rounds it correctly: the
// value from_chars gives, far sooner.
//
// readPlainDecimal(at, end, out) reads one from `at` and gives the end of what it read, or
// nullptr for anything else (an exponent, too many digits, a leading zero followed by a digit,
// what is not a number at all), which the caller then leaves to a full scan. It checks the
// number's own syntax only, not what follows it. Inline, for readers whose records are mostly
// numbers in this form.

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The eight bytes at `at`, the first in the lowest byte.
inline std::uint64_t loadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// How many of the eight bytes in `chunk` (first byte lowest) are decimal digits before the first
// that is not. A byte XOR '0' is below 10 exactly for a digit; adding 0x76 then sets its top bit
// for anything else. A carry out of a byte can only come from a non-digit, and only corrupts the
// bytes after it, so the lowest set top bit marks the first non-digit.
inline int leadingDigitCount(std::uint64_t chunk) {
    const std::uint64_t offsets = chunk ^ 0x3030303030303030;
    const std::uint64_t nonDigits = ((offsets + 0x7676767676767676) | offsets) & 0x8080808080808080;
    return nonDigits == 0 ? 8 : std::countr_zero(nonDigits) / 8;
}

// The value of the first `count` (1-8) digit bytes of `chunk`: the bytes after them are shifted
// out, the digits moved up behind leading zeros, then combined pairwise, in fours and in eights
// by three multiplications.
inline std::uint64_t leadingDigitsValue(std::uint64_t chunk, int count) {
    std::uint64_t v = (chunk - 0x3030303030303030) << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    return v & 0xFFFFFFFF;
}

// readPlainDecimal for any length: digits eight at a time, then one by one near the end.
const char* readLongPlainDecimal(const char* at, const char* end, double& out);

[[gnu::always_inline]] inline const char* readPlainDecimal(const char* at, const char* end,
                                                           double& out) {
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    static constexpr std::uint64_t integerPowersOfTen[] = {1,     10,     100,     1000,
                                                           10000, 100000, 1000000, 10000000};
    const char* const start = at;
    const bool negative = at < end && *at == '-';
    if (negative) ++at;
    // A leading zero followed by a digit is not JSON; the full scan refuses it.
    if (at == end || !isDigit(*at) || (*at == '0' && at + 1 < end && isDigit(at[1])))
        return nullptr;
    // The usual number, at most seven digits either side of the point and not at the very end
    // of the document: one word holds each part and the byte after it, so there is no loop.
    if (end - at < 17) return readLongPlainDecimal(start, end, out);
    std::uint64_t chunk = loadWord(at);
    const int integerDigits = leadingDigitCount(chunk);
    if (integerDigits == 8) return readLongPlainDecimal(start, end, out);
    std::uint64_t mantissa = leadingDigitsValue(chunk, integerDigits);
    at += integerDigits;
    int fractionDigits = 0;
    if (*at == '.') {
        chunk = loadWord(at + 1);
        fractionDigits = leadingDigitCount(chunk);
        if (fractionDigits == 0) return nullptr;
        if (fractionDigits == 8) return readLongPlainDecimal(start, end, out);
        mantissa = mantissa * integerPowersOfTen[fractionDigits] +
                   leadingDigitsValue(chunk, fractionDigits);
        at += 1 + fractionDigits;
    }
    if (*at == 'e' || *at == 'E') return nullptr;
    // At most 14 digits: the mantissa is below 2^53. A whole number needs no division, which
    // costs more than the rest of the number.
    double magnitude = static_cast<double>(mantissa);
    if (fractionDigits != 0) magnitude /= powersOfTen[fractionDigits];
    out = negative ? -magnitude : magnitude;
    return at;
}

}  // namespace orvane::json
