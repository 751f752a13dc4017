#include "core/JsonPullReader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Utf8.h"

namespace orvane::json {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// What a byte inside a string asks of the scanner: 0 a plain ASCII character, 1 part of a
// multi-byte UTF-8 sequence (checked once the run ends), 2 a stop (quote, backslash or a raw
// control character, which the slow path sorts out).
constexpr std::array<std::uint8_t, 256> stringByteClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c)
        classes[static_cast<std::size_t>(c)] = c < 0x20 || c == '"' || c == '\\' ? 2
                                               : c >= 0x80                       ? 1
                                                                                 : 0;
    return classes;
}
constexpr auto stringByteClass = stringByteClasses();

// The eight bytes at `at`, the first in the lowest byte.
std::uint64_t loadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// How many of the eight bytes in `chunk` (first byte lowest) are decimal digits before the first
// that is not. A byte XOR '0' is below 10 exactly for a digit; adding 0x76 then sets its top bit
// for anything else. A carry out of a byte can only come from a non-digit, and only corrupts the
// bytes after it, so the lowest set top bit marks the first non-digit.
int leadingDigitCount(std::uint64_t chunk) {
    const std::uint64_t offsets = chunk ^ 0x3030303030303030;
    const std::uint64_t nonDigits = ((offsets + 0x7676767676767676) | offsets) & 0x8080808080808080;
    return nonDigits == 0 ? 8 : std::countr_zero(nonDigits) / 8;
}

// The value of the first `count` (1-8) digit bytes of `chunk`: the bytes after them are shifted
// out, the digits moved up behind leading zeros, then combined pairwise, in fours and in eights
// by three multiplications.
std::uint64_t leadingDigitsValue(std::uint64_t chunk, int count) {
    std::uint64_t v = (chunk - 0x3030303030303030) << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    return v & 0xFFFFFFFF;
}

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

// Reads a plain decimal ("-12.375": no exponent, at most 19 digits whose digits as an integer m
// fit in 53 bits, so at most 19 after the point) from `at` in one pass. Such a number is
// m / 10^k with both operands exact doubles (k <= 22), so one division rounds it correctly: the
// value from_chars gives, far sooner. Gives the end of what it read, or nullptr for anything else
// (including what is not a number at all), which is then left to the full scan.
const char* readPlainDecimal(const char* at, const char* end, double& out) {
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                             1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                             1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    static constexpr std::uint64_t integerPowersOfTen[] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const bool negative = at < end && *at == '-';
    if (negative) ++at;
    // A leading zero followed by a digit is not JSON; the full scan refuses it.
    if (at == end || !isDigit(*at) || (*at == '0' && at + 1 < end && isDigit(at[1])))
        return nullptr;
    // The usual number, at most seven digits either side of the point and not at the very end
    // of the document: one word holds each part and the byte after it, so there is no loop.
    if (end - at >= 17) {
        std::uint64_t chunk = loadWord(at);
        const int integerDigits = leadingDigitCount(chunk);
        if (integerDigits < 8) {
            std::uint64_t mantissa = leadingDigitsValue(chunk, integerDigits);
            at += integerDigits;
            int fractionDigits = 0;
            if (*at == '.') {
                chunk = loadWord(at + 1);
                fractionDigits = leadingDigitCount(chunk);
                if (fractionDigits == 0) return nullptr;
                if (fractionDigits < 8) {
                    mantissa = mantissa * integerPowersOfTen[fractionDigits] +
                               leadingDigitsValue(chunk, fractionDigits);
                    at += 1 + fractionDigits;
                }
            }
            if (fractionDigits < 8) {
                if (*at == 'e' || *at == 'E') return nullptr;
                // At most 14 digits: the mantissa is below 2^53.
                const double magnitude =
                    static_cast<double>(mantissa) / powersOfTen[fractionDigits];
                out = negative ? -magnitude : magnitude;
                return at;
            }
            at -= integerDigits;
        }
    }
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

}  // namespace

bool JsonPullReader::fail() {
    failed_ = true;
    return false;
}

[[gnu::always_inline]] inline void JsonPullReader::skipWhitespace() {
    // Compact documents, the usual input, have none.
    if (at_<end_&& static_cast<unsigned char>(*at_)> ' ') return;
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r'))
        ++at_;
}

[[gnu::always_inline]] inline bool JsonPullReader::consume(char c) {
    skipWhitespace();
    if (at_ < end_ && *at_ == c) {
        ++at_;
        return true;
    }
    return false;
}

bool JsonPullReader::beginObject() {
    if (failed_ || depth_ >= maxDepth_ || !consume('{')) return fail();
    ++depth_;
    first_ = true;
    return true;
}

bool JsonPullReader::nextMember(std::string_view& key) {
    if (failed_) return false;
    if (consume('}')) {
        --depth_;
        first_ = false;
        return false;
    }
    if (!first_ && !consume(',')) return fail();
    first_ = false;
    if (!consume('"') || !readStringInto(keyBuffer_, key) || !consume(':')) return fail();
    return true;
}

bool JsonPullReader::beginArray() {
    if (failed_ || depth_ >= maxDepth_ || !consume('[')) return fail();
    ++depth_;
    first_ = true;
    return true;
}

bool JsonPullReader::nextElement() {
    if (failed_) return false;
    if (consume(']')) {
        --depth_;
        first_ = false;
        return false;
    }
    if (!first_ && !consume(',')) return fail();
    first_ = false;
    return true;
}

// Steps over the bytes a string holds as they are (no quote, backslash or control character) and
// says whether any of them was outside ASCII, which then needs a UTF-8 check.
[[gnu::always_inline]] inline bool JsonPullReader::skipPlainStringBytes() {
    std::uint8_t nonAscii = 0;
    std::uint8_t byteClass = 2;
    while (at_ < end_ && (byteClass = stringByteClass[static_cast<unsigned char>(*at_)]) < 2) {
        nonAscii |= byteClass;
        ++at_;
    }
    return nonAscii != 0;
}

// Past the opening quote. A string without escapes, the usual case, is left in the document and
// `view` points at it; one with escapes is decoded into `buffer` and `view` points there.
bool JsonPullReader::readStringInto(std::string& buffer, std::string_view& view) {
    const char* const start = at_;
    const bool nonAscii = skipPlainStringBytes();
    if (at_ < end_ && *at_ == '"') {
        view = std::string_view(start, static_cast<std::size_t>(at_ - start));
        ++at_;
        return !nonAscii || isValidUtf8(view) || fail();
    }
    if (!readEscapedRest(start, buffer)) return false;
    view = buffer;
    return true;
}

// Decodes the string that starts at `start` (past its opening quote) into `out`, escapes and all.
bool JsonPullReader::readEscapedRest(const char* start, std::string& out) {
    at_ = start;
    out.clear();
    while (true) {
        // Copy the longest run without quotes, escapes or control characters in one go.
        const char* const runStart = at_;
        const bool nonAscii = skipPlainStringBytes();
        const std::string_view run(runStart, static_cast<std::size_t>(at_ - runStart));
        if (nonAscii && !isValidUtf8(run)) return fail();
        out.append(run);
        if (at_ >= end_) return fail();
        const char c = *at_++;
        if (c == '"') return true;
        if (c != '\\' || at_ >= end_) return fail();  // a raw control character
        const char escape = *at_++;
        switch (escape) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                const auto hex4 = [&](char32_t& unit) {
                    if (end_ - at_ < 4) return false;
                    unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int v = hexValue(*at_++);
                        if (v < 0) return false;
                        unit = unit << 4 | static_cast<char32_t>(v);
                    }
                    return true;
                };
                char32_t unit;
                if (!hex4(unit)) return fail();
                if (unit >= 0xDC00 && unit <= 0xDFFF) return fail();
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char32_t low;
                    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return fail();
                    at_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail();
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, unit);
                break;
            }
            default: return fail();
        }
    }
}

bool JsonPullReader::readString(std::string& out) {
    if (failed_ || !consume('"')) return fail();
    std::string_view view;
    if (!readStringInto(out, view)) return false;
    if (view.data() != out.data()) out.assign(view);
    return true;
}

bool JsonPullReader::scanNumber(std::string_view& token, bool& integral) {
    skipWhitespace();
    const char* const start = at_;
    const auto digitAt = [&] { return at_ < end_ && isDigit(*at_); };
    const auto charAt = [&] { return at_ < end_ ? *at_ : '\0'; };
    if (charAt() == '-') ++at_;
    if (charAt() == '0') {
        ++at_;
    } else if (digitAt()) {
        while (digitAt())
            ++at_;
    } else {
        return fail();
    }
    integral = true;
    if (charAt() == '.') {
        integral = false;
        ++at_;
        if (!digitAt()) return fail();
        while (digitAt())
            ++at_;
    }
    if (charAt() == 'e' || charAt() == 'E') {
        integral = false;
        ++at_;
        if (charAt() == '+' || charAt() == '-') ++at_;
        if (!digitAt()) return fail();
        while (digitAt())
            ++at_;
    }
    token = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return true;
}

bool JsonPullReader::readNumber(double& out) {
    if (failed_) return false;
    skipWhitespace();
    if (const char* const next = readPlainDecimal(at_, end_, out)) {
        at_ = next;
        return true;
    }
    std::string_view token;
    bool integral;
    if (!scanNumber(token, integral)) return fail();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    if (result.ec != std::errc() || !std::isfinite(out)) return fail();
    return true;
}

bool JsonPullReader::readInt64(std::int64_t& out) {
    std::string_view token;
    bool integral;
    if (failed_ || !scanNumber(token, integral) || !integral) return fail();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    if (result.ec != std::errc()) return fail();
    return true;
}

bool JsonPullReader::readBool(bool& out) {
    if (failed_) return false;
    skipWhitespace();
    const std::string_view rest(at_, static_cast<std::size_t>(end_ - at_));
    if (rest.starts_with("true")) {
        out = true;
        at_ += 4;
    } else if (rest.starts_with("false")) {
        out = false;
        at_ += 5;
    } else {
        return fail();
    }
    return true;
}

bool JsonPullReader::skipValueAt(int depth) {
    skipWhitespace();
    if (at_ >= end_) return fail();
    const char c = *at_;
    if (c == '{' || c == '[') {
        if (depth >= maxDepth_) return fail();
        const char close = c == '{' ? '}' : ']';
        ++at_;
        if (consume(close)) return true;
        // Not keyBuffer_: the caller's key stays valid while it skips the member's value.
        std::string ignoredBuffer;
        std::string_view ignoredKey;
        do {
            if (c == '{' &&
                (!consume('"') || !readStringInto(ignoredBuffer, ignoredKey) || !consume(':')))
                return fail();
            if (!skipValueAt(depth + 1)) return false;
        } while (consume(','));
        return consume(close) || fail();
    }
    if (c == '"') {
        ++at_;
        std::string ignored;
        std::string_view view;
        return readStringInto(ignored, view);
    }
    if (c == 't' || c == 'f') {
        bool ignored;
        return readBool(ignored);
    }
    if (c == 'n') {
        if (!std::string_view(at_, static_cast<std::size_t>(end_ - at_)).starts_with("null"))
            return fail();
        at_ += 4;
        return true;
    }
    double ignored;
    return readNumber(ignored);
}

bool JsonPullReader::skipValue() {
    return !failed_ && skipValueAt(depth_);
}

bool JsonPullReader::finish() {
    if (failed_ || depth_ != 0) return fail();
    skipWhitespace();
    return at_ == end_ || fail();
}

}  // namespace orvane::json
