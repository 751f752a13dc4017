/*
 * Turns an irregular stream of state packets into a position for any requested render time. ingest
 * keeps a short, tick-ordered list per slot, and samplePeer searches that list by time stamp, so
 * order comes from one field and timing from another. One mutex guards the map in every method,
 * and results are returned by value, so nothing refers to the history after the lock is released.
 */
#include "match/PeerSnapshotInterpolator.h"

#include <algorithm>

void PeerSnapshotInterpolator::ingest(const ZeroServerStatePacket& packet) {
    const std::lock_guard guard(lock_);
    auto& list = history_[packet.playerSlot];
    if (!list.empty() && list.back().tick >= packet.tick) {
        // The check above keeps this unsigned difference from wrapping. With newest tick 100, tick
        // 36 (gap 64) is dropped, while tick 35 (gap 65) clears the list and becomes its first
        // entry.
        if (list.back().tick - packet.tick <= restartTickGap) return;
        // Kept, the old history would hide the peer until its new ticks passed the old ones,
        // which after a restart can take hours.
        list.clear();
    }
    list.push_back(packet);
    if (list.size() > historyLimit) {
        list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(historyLimit));
    }
}

std::optional<PeerSnapshotSample> PeerSnapshotInterpolator::samplePeer(
    std::uint8_t slot, std::uint32_t renderTimeMs) const {
    const std::lock_guard guard(lock_);
    const auto found = history_.find(slot);
    if (found == history_.end() || found->second.empty()) return std::nullopt;
    const auto& p = found->second;
    const std::size_t n = p.size();
    if (n == 1)
        return PeerSnapshotSample{p[0].position(), p[0].yawRad, p[0].actionFlags, p[0].scoreValue};

    // Tests i before decrementing it, so the unsigned index runs from n - 2 down to 0 and the
    // newest bracketing pair wins.
    for (std::size_t i = n - 1; i-- > 0;) {
        const auto& older = p[i];
        const auto& newer = p[i + 1];
        if (older.timestampMs > renderTimeMs || renderTimeMs > newer.timestampMs) continue;
        // At least 1, so equal time stamps do not divide by zero. For stamps 1000 and 1050, a
        // render time of 1020 gives a = 20 / 50 = 0.4.
        const auto span = std::max<std::uint32_t>(newer.timestampMs - older.timestampMs, 1);
        const float a = std::min(
            static_cast<float>(renderTimeMs - older.timestampMs) / static_cast<float>(span), 1.0f);
        const auto blend = [a](float from, float to) { return from * (1 - a) + to * a; };
        return PeerSnapshotSample{{blend(older.posX, newer.posX), blend(older.posY, newer.posY),
                                   blend(older.posZ, newer.posZ)},
                                  (newer.yawRad - older.yawRad) * a + older.yawRad,
                                  newer.actionFlags,
                                  newer.scoreValue};
    }

    // Outside every pair: glide on from the newest packet along its velocity, briefly, so a
    // stalled peer does not run away; a time before every packet shows the newest unchanged.
    const auto& last = p[n - 1];
    // Signed 64-bit, so a render time before the newest packet gives a negative value that clamps
    // to 0 instead of a huge unsigned one. 500 ms past it clamps to 0.2 s, moving a peer with velX
    // 3 by 0.6.
    const auto elapsedMs =
        static_cast<std::int64_t>(renderTimeMs) - static_cast<std::int64_t>(last.timestampMs);
    const float dt = std::clamp(static_cast<float>(elapsedMs) / 1000.0f, 0.0f, 0.2f);
    return PeerSnapshotSample{{last.posX + last.velX * dt, last.posY, last.posZ + last.velZ * dt},
                              last.yawRad,
                              last.actionFlags,
                              last.scoreValue};
}

std::vector<std::uint8_t> PeerSnapshotInterpolator::activePeerSlots() const {
    const std::lock_guard guard(lock_);
    std::vector<std::uint8_t> slots;
    slots.reserve(history_.size());
    for (const auto& [slot, list] : history_)
        slots.push_back(slot);
    return slots;
}
