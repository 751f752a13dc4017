// Any bytes into the LZFSE decoder, whose output is bounded at 1 MiB here. Whatever decodes must
// come back unchanged through our encoder and decoder, and must still decode when the limit is
// exactly its size; decoding in pieces must agree with decoding whole, in success and in bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "lzfse/Lzfse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stream(data, size);
    constexpr std::size_t limit = std::size_t{1} << 20;
    const auto decoded = orvane::lzfse::decompress(stream, limit);
    std::vector<std::uint8_t> joined;
    const bool inPieces =
        orvane::lzfse::decompressPieces(stream, limit, [&](std::span<const std::uint8_t> piece) {
            joined.insert(joined.end(), piece.begin(), piece.end());
            return true;
        });
    if (inPieces != decoded.has_value() || (decoded && joined != *decoded)) std::abort();
    if (!decoded) return 0;
    if (!orvane::lzfse::decompress(stream, decoded->size())) std::abort();
    const auto again =
        orvane::lzfse::decompress(orvane::lzfse::compress(*decoded), decoded->size());
    if (again != decoded) std::abort();
    return 0;
}
