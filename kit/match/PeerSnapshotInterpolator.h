#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "match/ZeroServerStatePacket.h"

// Where a remote player is shown at one render time.
struct PeerSnapshotSample {
    orvane::Float3 position;
    float yaw = 0;
    std::uint32_t flags = 0;
    std::int32_t score = 0;
    bool operator==(const PeerSnapshotSample&) const = default;
};

// Per-player history of received state packets (the newest 16 per slot, in increasing tick),
// sampled at a render time by interpolating between the two packets whose time stamps bracket
// it, or by extrapolating from the newest one for at most 0.2 s. Every member is safe to call
// from any thread: packets may arrive on one thread while another renders.
class PeerSnapshotInterpolator final {
public:
    static constexpr std::size_t historyLimit = 16;

    // How far behind the slot's newest tick a packet may be and still count as late; one
    // further behind means its sender started over (a restarted session, or a tick counter that
    // wrapped), and replaces the slot's history.
    static constexpr std::uint32_t restartTickGap = 64;

    // Appends `packet` to its slot's history; a packet whose tick is not newer than the slot's
    // newest by at most restartTickGap (late or repeated) is dropped; one further behind starts
    // the slot's history afresh.
    void ingest(const ZeroServerStatePacket& packet);

    // The slot's state at `renderTimeMs`; nullopt for a slot never heard from. Yaw is blended
    // linearly without wrapping at ±π; flags and score are those of the newer packet.
    [[nodiscard]] std::optional<PeerSnapshotSample> samplePeer(std::uint8_t slot,
                                                               std::uint32_t renderTimeMs) const;

    // Every slot ever heard from, ascending.
    [[nodiscard]] std::vector<std::uint8_t> activePeerSlots() const;

private:
    mutable std::mutex lock_;
    std::map<std::uint8_t, std::vector<ZeroServerStatePacket>> history_;
};
