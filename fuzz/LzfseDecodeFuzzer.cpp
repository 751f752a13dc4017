// Any bytes into the LZFSE decoder, whose output is bounded at 1 MiB here. Whatever decodes must
// come back unchanged through our encoder and decoder, and must still decode when the limit is
// exactly its size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "lzfse/Lzfse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stream(data, size);
    const auto decoded = orvane::lzfse::decompress(stream, std::size_t{1} << 20);
    if (!decoded) return 0;
    if (!orvane::lzfse::decompress(stream, decoded->size())) std::abort();
    const auto again =
        orvane::lzfse::decompress(orvane::lzfse::compress(*decoded), decoded->size());
    if (again != decoded) std::abort();
    return 0;
}
