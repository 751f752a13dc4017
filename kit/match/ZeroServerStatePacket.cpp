/*
 * Converts a state record to and from its fixed wire form. encodeBinary and decodeBinary walk the
 * fields through a Writer and a Reader, each of which keeps a running offset, so the order of the
 * calls is itself the layout. A field added, moved or resized in one must change identically in
 * the other, along with expectedByteSize.
 */
#include "match/ZeroServerStatePacket.h"

#include <bit>

namespace {

// Wire order is fixed little-endian whatever the host's order, so the fields are written and
// read byte by byte rather than by copying the record's memory.
class Writer {
public:
    explicit Writer(ZeroServerStatePacket::Bytes& out) : out_(out) {}
    // Writes the low `width` bytes, lowest first: 300 with width 4 becomes 2C 01 00 00. There is
    // no bounds check, so the widths put into one buffer must not exceed its size.
    void put(std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            out_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    void put(float value) { put(std::bit_cast<std::uint32_t>(value), 4); }

private:
    ZeroServerStatePacket::Bytes& out_;
    std::size_t at_ = 0;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    // Unchecked like put: the caller must ensure that enough bytes remain.
    std::uint32_t get(std::size_t width) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Widened before shifting, since a byte would otherwise promote to int and a shift by
            // 24 could reach its sign bit.
            value |= static_cast<std::uint32_t>(in_[at_++]) << (8 * i);
        }
        return value;
    }
    float getFloat() { return std::bit_cast<float>(get(4)); }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace

// magic is absent from the list because its default member initializer already supplies
// packetMagic.
ZeroServerStatePacket::ZeroServerStatePacket(ZeroServerMatchMode mode, std::uint8_t slot,
                                             std::uint32_t tickValue, orvane::Float3 position,
                                             float yaw, float pitch, orvane::MatchFloat2 velocityXZ,
                                             std::uint32_t flags, std::int32_t score,
                                             std::uint32_t timestamp)
    : modeRaw(rawValue(mode)),
      playerSlot(slot),
      tick(tickValue),
      posX(position.x),
      posY(position.y),
      posZ(position.z),
      yawRad(yaw),
      pitchRad(pitch),
      velX(velocityXZ.x),
      velZ(velocityXZ.z),
      actionFlags(flags),
      scoreValue(score),
      timestampMs(timestamp) {}

ZeroServerStatePacket::Bytes ZeroServerStatePacket::encodeBinary() const {
    Bytes bytes{};
    Writer w(bytes);
    w.put(magic, 2);
    w.put(modeRaw, 1);
    w.put(playerSlot, 1);
    w.put(tick, 4);
    // Seven floats take 28 bytes; with 8 before them and 12 after, the total is 48.
    for (const float f : {posX, posY, posZ, yawRad, pitchRad, velX, velZ})
        w.put(f);
    w.put(actionFlags, 4);
    w.put(static_cast<std::uint32_t>(scoreValue), 4);
    w.put(timestampMs, 4);
    return bytes;
}

std::optional<ZeroServerStatePacket> ZeroServerStatePacket::decodeBinary(
    std::span<const std::uint8_t> bytes) {
    // This check must come before any read, as it is what keeps the Reader within the span.
    if (bytes.size() != expectedByteSize) return std::nullopt;
    Reader r(bytes);
    ZeroServerStatePacket p;
    p.magic = static_cast<std::uint16_t>(r.get(2));
    if (p.magic != packetMagic) return std::nullopt;
    p.modeRaw = static_cast<std::uint8_t>(r.get(1));
    p.playerSlot = static_cast<std::uint8_t>(r.get(1));
    p.tick = r.get(4);
    for (float* f : {&p.posX, &p.posY, &p.posZ, &p.yawRad, &p.pitchRad, &p.velX, &p.velZ}) {
        *f = r.getFloat();
    }
    p.actionFlags = r.get(4);
    // Reverses the cast in encodeBinary, so a score of -1 travels as FF FF FF FF and returns as
    // -1.
    p.scoreValue = static_cast<std::int32_t>(r.get(4));
    p.timestampMs = r.get(4);
    return p;
}
