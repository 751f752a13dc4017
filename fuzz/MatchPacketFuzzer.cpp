// Datagrams into the match packet decoder and the interpolator behind it: the input is cut into
// 48-byte datagrams. Whatever decodes must encode back to the very same bytes (every field is
// taken as it comes, so nothing may be lost or normalised on the way) and is ingested as received;
// every slot heard from is then sampled at each datagram's time stamp.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "match/PeerSnapshotInterpolator.h"
#include "match/ZeroServerStatePacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t datagram = 48;
    const std::span bytes(data, size);
    PeerSnapshotInterpolator interpolator;
    std::vector<std::uint32_t> times;
    for (std::size_t at = 0; at < size; at += datagram) {
        const auto chunk = bytes.subspan(at, std::min(datagram, size - at));
        const auto packet = ZeroServerStatePacket::decodeBinary(chunk);
        if (!packet) continue;
        const auto again = packet->encodeBinary();
        if (chunk.size() != again.size() || !std::equal(again.begin(), again.end(), chunk.begin()))
            std::abort();
        interpolator.ingest(*packet);
        times.push_back(packet->timestampMs);
    }
    for (const std::uint8_t slot : interpolator.activePeerSlots()) {
        for (const std::uint32_t time : times) {
            if (!interpolator.samplePeer(slot, time)) std::abort();
        }
    }
    return 0;
}
