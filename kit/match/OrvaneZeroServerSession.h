#pragma once

#include <cstdint>
#include <memory>

#include "match/OrvaneMatchTransport.h"
#include "match/PeerSnapshotInterpolator.h"

// One device's side of a server-less match: sends its player's state to every other player each
// tick, keeps what it receives in an interpolator keyed by the packets' own player slots, and can
// fill empty seats with bots that feed the same history. Counters and tick belong to the owning
// thread; the interpolator may be sampled from any thread.
class OrvaneZeroServerSession final : public OrvaneMatchDelegate {
public:
    explicit OrvaneZeroServerSession(ZeroServerMatchMode mode) : mode_(mode) {}
    ~OrvaneZeroServerSession();
    OrvaneZeroServerSession(const OrvaneZeroServerSession&) = delete;
    OrvaneZeroServerSession& operator=(const OrvaneZeroServerSession&) = delete;

    // Makes `match` the active match (releasing any earlier one) and this session its delegate.
    void attachMatch(std::shared_ptr<OrvaneMatchTransport> match);

    // Advances the local tick (wrapping at 2^32), counts the packet as sent, sends its 48 bytes
    // to every player of the active match if it has any (send failures are not retried or
    // reported), and returns it.
    ZeroServerStatePacket broadcastState(std::uint8_t playerSlot, orvane::Float3 position,
                                         float yawRad, float pitchRad,
                                         orvane::MatchFloat2 velocityXZ, std::uint32_t actionFlags,
                                         std::int32_t scoreValue, std::uint32_t timestampMs);

    // A bot's packet for seat `slot` at `timeSec`: circling `anchor` at radius 3.5 with 0.65
    // rad/s, seats 1.5 rad apart, ticking at 20 Hz; ingested as if received. The tick and the
    // millisecond time stamp are limited to the unsigned 32-bit range (a negative or NaN time
    // gives tick 1 and time stamp 0).
    ZeroServerStatePacket stepBotBackfill(std::uint8_t slot, orvane::Float3 anchor, float timeSec,
                                          std::int32_t score);

    // Bytes that are a packet are counted and ingested under the packet's own slot; anything
    // else is ignored.
    void matchDidReceiveData(std::span<const std::uint8_t> data) override;

    [[nodiscard]] ZeroServerMatchMode mode() const { return mode_; }
    [[nodiscard]] PeerSnapshotInterpolator& interpolator() { return interpolator_; }
    [[nodiscard]] const PeerSnapshotInterpolator& interpolator() const { return interpolator_; }
    [[nodiscard]] std::int64_t packetsSent() const { return packetsSent_; }
    [[nodiscard]] std::int64_t packetsReceived() const { return packetsReceived_; }
    [[nodiscard]] std::uint32_t localTick() const { return localTick_; }
    [[nodiscard]] const std::shared_ptr<OrvaneMatchTransport>& activeMatch() const {
        return activeMatch_;
    }

private:
    const ZeroServerMatchMode mode_;
    PeerSnapshotInterpolator interpolator_;
    std::int64_t packetsSent_ = 0;
    std::int64_t packetsReceived_ = 0;
    std::uint32_t localTick_ = 0;
    std::shared_ptr<OrvaneMatchTransport> activeMatch_;
};
