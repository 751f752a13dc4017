#include "match/OrvaneZeroServerSession.h"

#include <cmath>
#include <cstdint>

OrvaneZeroServerSession::~OrvaneZeroServerSession() {
    // The match may outlive the session when its owner shares it; it must not call back here.
    if (activeMatch_) activeMatch_->setDelegate(nullptr);
}

void OrvaneZeroServerSession::attachMatch(std::shared_ptr<OrvaneMatchTransport> match) {
    if (activeMatch_) activeMatch_->setDelegate(nullptr);
    activeMatch_ = std::move(match);
    if (activeMatch_) activeMatch_->setDelegate(this);
}

ZeroServerStatePacket OrvaneZeroServerSession::broadcastState(
    std::uint8_t playerSlot, orvane::Float3 position, float yawRad, float pitchRad,
    orvane::MatchFloat2 velocityXZ, std::uint32_t actionFlags, std::int32_t scoreValue,
    std::uint32_t timestampMs) {
    ++localTick_;  // unsigned: wraps from 2^32 − 1 to 0
    const ZeroServerStatePacket packet(mode_, playerSlot, localTick_, position, yawRad, pitchRad,
                                       velocityXZ, actionFlags, scoreValue, timestampMs);
    ++packetsSent_;
    if (activeMatch_ && activeMatch_->playerCount() > 0) {
        const auto bytes = packet.encodeBinary();
        // Unreliable by design: a lost state is superseded by the next tick's.
        (void)activeMatch_->sendDataToAllPlayersUnreliably(bytes);
    }
    return packet;
}

namespace {

// The integer part of `value` within the unsigned 32-bit range; NaN gives 0. Converting a float
// outside the range directly is undefined.
std::uint32_t clampedUnsigned32(float value) {
    if (!(value > 0.0f)) return 0;
    // 2^32 is exactly representable as a float; every float below it converts safely.
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

ZeroServerStatePacket OrvaneZeroServerSession::stepBotBackfill(std::uint8_t slot,
                                                               orvane::Float3 anchor, float timeSec,
                                                               std::int32_t score) {
    const float theta = static_cast<float>(slot) * 1.5f + 0.65f * timeSec;
    const auto tick = std::max<std::uint32_t>(clampedUnsigned32(20.0f * timeSec), 1);
    const auto timestamp = clampedUnsigned32(timeSec * 1000.0f);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const ZeroServerStatePacket packet(mode_, slot, tick,
                                       {anchor.x + 3.5f * c, anchor.y, anchor.z + 3.5f * s}, theta,
                                       0.0f, {-2.2f * s, 2.2f * c}, 0, score, timestamp);
    interpolator_.ingest(packet);
    ++packetsReceived_;
    return packet;
}

void OrvaneZeroServerSession::matchDidReceiveData(std::span<const std::uint8_t> data) {
    const auto packet = ZeroServerStatePacket::decodeBinary(data);
    if (!packet) return;
    ++packetsReceived_;
    interpolator_.ingest(*packet);
}
