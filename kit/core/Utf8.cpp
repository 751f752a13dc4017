/*
 * Checks UTF-8 and trims Unicode white space, both resting on one strict decoder that gives a
 * sequence's length, or 0 when it is malformed. Validation walks forward, passing ASCII quickly
 * and decoding the rest. Trimming decodes from the front, then probes backward from the end, and
 * returns a view into the caller's bytes, so those must outlive the result.
 */
#include "core/Utf8.h"

#include <cstdint>
#include <cstring>

namespace orvane {
namespace {

bool isUnicodeWhitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the well-formed sequence starting at `i` and its code point, or 0 when malformed.
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    // The smallest code point that needs this length; anything below it is overlong. C0 80 decodes
    // to 0, under 0x80, and is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    // Must precede the loop, which reads up to byte i + len - 1.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Length of the white-space character that ends just before `end`, or 0.
std::size_t whitespaceEndingAt(std::string_view s, std::size_t end) {
    // Three bytes suffice, as U+3000, the highest white space, takes three. For E3 80 80, lengths
    // 1 and 2 start on a continuation byte and give 0; length 3 matches.
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        char32_t cp;
        if (decodeAt(s, end - len, cp) == len) return isUnicodeWhitespace(cp) ? len : 0;
    }
    return 0;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // ASCII, by far the most common text here, eight bytes at a time.
        if (std::uint64_t word; i + 8 <= text.size()) {
            // memcpy allows any alignment, and the mask is the same in each byte, so byte order
            // does not matter.
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t len = decodeAt(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string_view trimUnicodeWhitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp;
        const std::size_t len = decodeAt(text, begin, cp);
        if (len == 0 || !isUnicodeWhitespace(cp)) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t len = whitespaceEndingAt(text, end);
        if (len == 0 || end - len < begin) break;
        end -= len;
    }
    return text.substr(begin, end - begin);
}

}  // namespace orvane
