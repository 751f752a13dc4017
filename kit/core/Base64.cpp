#include "core/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Decodes `body`, whole groups of four without padding, and then `last`, the final group, whose
// one or two trailing "=" mark padding. Gives nullopt when any other character is outside `table`.
std::optional<std::string> decodeGroups(std::string_view body, const std::array<char, 4>& last,
                                        const DecodeTable& table) {
    const std::size_t pads = last[3] != '=' ? 0 : last[2] == '=' ? 2 : 1;
    std::string out(body.size() / 4 * 3 + 3 - pads, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(body.data());
    // Checked once at the end: any character outside the alphabet sets a bit above the sixth.
    std::uint32_t seen = 0;
    for (std::size_t i = 0; i < body.size(); i += 4, o += 3) {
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
