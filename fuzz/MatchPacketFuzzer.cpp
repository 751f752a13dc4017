// Any datagram into the match packet decoder. Whatever decodes must encode back to the very same
// bytes: every field is taken as it comes, so nothing may be lost or normalised on the way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "match/ZeroServerStatePacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(data, size);
    const auto packet = ZeroServerStatePacket::decodeBinary(bytes);
    if (!packet) return 0;
    const auto again = packet->encodeBinary();
    if (size != again.size() || !std::equal(again.begin(), again.end(), bytes.begin())) {
        std::abort();
    }
    return 0;
}
