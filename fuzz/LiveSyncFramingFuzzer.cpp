// A peer's TCP stream into the live bridge's receive path: the bytes are cut into reads at
// sizes taken from the input itself, reassembled into lines by the framer and each line decoded
// as a framed packet. The framer must never hold more than one line's bound, and whatever a
// line decodes to must be what decoding that line alone gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "livesync/LineFramer.h"
#include "livesync/OrvaneBonjourBridge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte seeds the read sizes; the rest is the stream.
    std::size_t readSize = 1 + data[0] % 64;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    // A small bound lets short inputs reach the over-long-line path as well.
    orvane::livesync::LineFramer framer((data[0] & 0x80) != 0 ? 16
                                                              : OrvaneBonjourBridge::maxLineBytes);
    const auto decodeLine = [&](std::string_view line) {
        if (line.find('\n') != std::string_view::npos) std::abort();
        const QByteArray bytes(line.data(), static_cast<qsizetype>(line.size()));
        const auto blueprint = OrvaneBonjourBridge::decodeFramedPacket(bytes);
        if (blueprint && blueprint != OrvaneBonjourBridge::decodeFramedPacket(bytes + "\n")) {
            std::abort();
        }
    };
    while (!stream.empty()) {
        const std::size_t take = std::min(readSize, stream.size());
        framer.push(stream.substr(0, take), decodeLine);
        if (framer.bufferedBytes() > OrvaneBonjourBridge::maxLineBytes) std::abort();
        stream.remove_prefix(take);
        readSize = 1 + (readSize * 7 + take) % 97;
    }
    framer.finish(decodeLine);
    return 0;
}
