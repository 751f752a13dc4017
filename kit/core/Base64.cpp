#include "core/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_BASE64_X86 1
#include <immintrin.h>
#endif

namespace orvane {
namespace {

constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each character's six bits, or 0xFF for a character outside the alphabet.
using DecodeTable = std::array<std::uint8_t, 256>;

constexpr DecodeTable decodeTableFor(bool urlSpellingsToo) {
    DecodeTable table{};
    table.fill(0xFF);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = std::uint8_t(i);
    if (urlSpellingsToo) {
        table['-'] = 62;
        table['_'] = 63;
    }
    return table;
}
constexpr auto standardTable = decodeTableFor(false);
constexpr auto eitherTable = decodeTableFor(true);

#ifdef ORVANE_BASE64_X86

#define ORVANE_AVX2_TARGET __attribute__((target("avx2")))

ORVANE_AVX2_TARGET inline __m256i splat(int c) {
    return _mm256_set1_epi8(static_cast<char>(c));
}

// All ones where `first` <= c <= `last`. Bytes above 0x7F are negative here, so no range of ASCII
// takes them in.
ORVANE_AVX2_TARGET inline __m256i inRange(__m256i c, int first, int last) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(c, splat(first - 1)),
                            _mm256_cmpgt_epi8(splat(last + 1), c));
}

ORVANE_AVX2_TARGET inline __m256i isEither(__m256i c, char a, char b) {
    return _mm256_or_si256(_mm256_cmpeq_epi8(c, splat(a)), _mm256_cmpeq_epi8(c, splat(b)));
}

// Decodes the leading 32-character blocks of `in` (`size` characters, a multiple of four) into
// 24 bytes each at `out`, eight groups at a time; gives how many characters it read. Each
// character is classified by ranges instead of a table: letters and digits move by a fixed offset
// per range, and `spelling62` / `spelling63` (the standard characters again for the standard
// alphabet alone) are the extra spellings of 62 and 63. `invalid` becomes true when any character
// read is outside the alphabet.
ORVANE_AVX2_TARGET std::size_t decodeBlocksAvx2(const unsigned char* in, std::size_t size,
                                                unsigned char* out, char spelling62,
                                                char spelling63, bool& invalid) {
    // Within each 32-bit lane the 24 bits of a group lie highest byte first after the
    // multiply-adds; the shuffle puts them in order, three bytes per lane, and the permutation
    // closes the gap between the two 128-bit halves.
    const __m256i inOrder =
        _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4,
                         10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i closeGap = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    __m256i allValid = splat(-1);
    std::size_t done = 0;
    for (; done + 32 <= size; done += 32, out += 24) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
        const __m256i upper = inRange(c, 'A', 'Z');
        const __m256i lower = inRange(c, 'a', 'z');
        const __m256i digit = inRange(c, '0', '9');
        const __m256i is62 = isEither(c, '+', spelling62);
        const __m256i is63 = isEither(c, '/', spelling63);
        const __m256i offset =
            _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(upper, splat(-'A')),
                                            _mm256_and_si256(lower, splat(26 - 'a'))),
                            _mm256_and_si256(digit, splat(52 - '0')));
        const __m256i alphanumeric = _mm256_or_si256(_mm256_or_si256(upper, lower), digit);
        const __m256i sextets = _mm256_or_si256(
            _mm256_and_si256(_mm256_add_epi8(c, offset), alphanumeric),
            _mm256_or_si256(_mm256_and_si256(is62, splat(62)), _mm256_and_si256(is63, splat(63))));
        allValid =
            _mm256_and_si256(allValid, _mm256_or_si256(alphanumeric, _mm256_or_si256(is62, is63)));
        const __m256i pairs = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
        const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        const __m256i packed =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, inOrder), closeGap);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
    }
    invalid = _mm256_movemask_epi8(allValid) != -1;
    return done;
}

#undef ORVANE_AVX2_TARGET

bool processorHasAvx2() {
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available;
}

#endif

// Decodes `body`, whole groups of four without padding, and then `last`, the final group, whose
// one or two trailing "=" mark padding. Gives nullopt when any other character is outside `table`.
std::optional<std::string> decodeGroups(std::string_view body, const std::array<char, 4>& last,
                                        const DecodeTable& table) {
    const std::size_t pads = last[3] != '=' ? 0 : last[2] == '=' ? 2 : 1;
    std::string out(body.size() / 4 * 3 + 3 - pads, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(body.data());
    std::size_t i = 0;
#ifdef ORVANE_BASE64_X86
    if (processorHasAvx2()) {
        // The wide path spells the alphabet by ranges; the table says whether it takes the URL
        // spellings too.
        const bool urlSpellingsToo = table['-'] == 62;
        bool invalid = false;
        i = decodeBlocksAvx2(in, body.size(), o, urlSpellingsToo ? '-' : '+',
                             urlSpellingsToo ? '_' : '/', invalid);
        if (invalid) return std::nullopt;
        o += i / 4 * 3;
    }
#endif
    // Checked once at the end: any character outside the alphabet sets a bit above the sixth.
    std::uint32_t seen = 0;
    for (; i < body.size(); i += 4, o += 3) {
        const std::uint32_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]],
                            d = table[in[i + 3]];
        seen |= a | b | c | d;
        const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
    }
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // A padding position, already known to hold "=", adds six zero bits.
        const std::uint32_t d = k >= 4 - pads ? 0 : table[static_cast<unsigned char>(last[k])];
        seen |= d;
        v = v << 6 | d;
    }
    if (seen > 63) return std::nullopt;
    o[0] = static_cast<unsigned char>(v >> 16);
    if (pads < 2) o[1] = static_cast<unsigned char>(v >> 8);
    if (pads < 1) o[2] = static_cast<unsigned char>(v);
    return out;
}

}  // namespace

std::string encodeBase64UrlUnpadded(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    const auto at = [&](std::size_t k) {
        return static_cast<std::uint32_t>(std::uint8_t(bytes[k]));
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out.push_back(urlAlphabet[v >> 18]);
        out.push_back(urlAlphabet[(v >> 12) & 63]);
        out.push_back(urlAlphabet[(v >> 6) & 63]);
        out.push_back(urlAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = at(i) << 16;
        out.push_back(urlAlphabet[v >> 18]);
        out.push_back(urlAlphabet[(v >> 12) & 63]);
    } else if (rest == 2) {
        const std::uint32_t v = at(i) << 16 | at(i + 1) << 8;
        out.push_back(urlAlphabet[v >> 18]);
        out.push_back(urlAlphabet[(v >> 12) & 63]);
        out.push_back(urlAlphabet[(v >> 6) & 63]);
    }
    return out;
}

std::optional<std::string> decodeBase64Strict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();
    const std::size_t lastStart = text.size() - 4;
    return decodeGroups(
        text.substr(0, lastStart),
        {text[lastStart], text[lastStart + 1], text[lastStart + 2], text[lastStart + 3]},
        standardTable);
}

std::optional<std::string> decodeBase64EitherAlphabet(std::string_view text) {
    if (text.empty()) return std::string();
    const std::size_t lastStart = (text.size() - 1) / 4 * 4;
    std::array<char, 4> last{'=', '=', '=', '='};
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(lastStart), text.end(), last.begin());
    return decodeGroups(text.substr(0, lastStart), last, eitherTable);
}

}  // namespace orvane
