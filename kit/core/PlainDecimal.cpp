#include "core/PlainDecimal.h"

namespace orvane::json {
namespace {

// Appends the run of digits at `at` to `mantissa`, counting them in `digits`; eight at a time
// while eight bytes remain. Gives the end of the run, or nullptr once there are more than 19
// digits (which might not fit the mantissa).
const char* appendDigits(const char* at, const char* end, std::uint64_t& mantissa, int& digits) {
    static constexpr std::uint64_t powersOfTen[] = {1,      10,      100,      1000,     10000,
                                                    100000, 1000000, 10000000, 100000000};
    while (end - at >= 8) {
        const std::uint64_t chunk = loadWord(at);
        const int count = leadingDigitCount(chunk);
        if (count == 0) return at;
        digits += count;
        if (digits > 19) return nullptr;
        mantissa = mantissa * powersOfTen[count] + leadingDigitsValue(chunk, count);
        at += count;
        if (count < 8) return at;
    }
    for (; at < end && isDigit(*at); ++at) {
        if (++digits > 19) return nullptr;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
    }
    return at;
}

}  // namespace

const char* readLongPlainDecimal(const char* at, const char* end, double& out) {
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                             1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                             1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const bool negative = at < end && *at == '-';
    if (negative) ++at;
    if (at == end || !isDigit(*at) || (*at == '0' && at + 1 < end && isDigit(at[1])))
        return nullptr;
    std::uint64_t mantissa = 0;
    int digits = 0;
    if ((at = appendDigits(at, end, mantissa, digits)) == nullptr) return nullptr;
    int fractionDigits = 0;
    if (at < end && *at == '.') {
        const int integerDigits = digits;
        if ((at = appendDigits(at + 1, end, mantissa, digits)) == nullptr) return nullptr;
        fractionDigits = digits - integerDigits;
        if (fractionDigits == 0) return nullptr;
    }
    if ((at < end && (*at == 'e' || *at == 'E')) || mantissa > (std::uint64_t{1} << 53))
        return nullptr;
    const double magnitude = static_cast<double>(mantissa) / powersOfTen[fractionDigits];
    out = negative ? -magnitude : magnitude;
    return at;
}

}  // namespace orvane::json
