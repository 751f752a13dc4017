#include "core/Base64.h"

#include <array>
#include <cstdint>

namespace orvane {
namespace {

constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<std::int8_t, 256> standardDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = std::int8_t(i);
    return table;
}
constexpr auto decodeTable = standardDecodeTable();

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
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t pads = last ? padding : 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (k >= 4 - pads) {
                v <<= 6;  // a padding position, already known to hold "="
                continue;
            }
            const std::int8_t d = decodeTable[c];
            if (d < 0) return std::nullopt;
            v = v << 6 | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<char>(v >> 16));
        if (pads < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (pads < 1) out.push_back(static_cast<char>(v & 0xFF));
    }
    return out;
}

}  // namespace orvane
