/*
 * Moves water levels on a 0...1 scale and turns their mean into sinking, oxygen use and hull
 * damage. Each stage of step() works on the levels left by the one before, so their order shapes
 * the result. Breaching and sealing only change a compartment's flag and level; the water flows in
 * step().
 */
#include "sim/SubmarineFloodingSim.h"

#include <algorithm>

#include "core/FrameTime.h"

bool SubmarineFloodingSim::isValid(int compartment) const {
    // The sign is tested before the cast, since a negative index would wrap to a huge unsigned
    // value.
    return compartment >= 0 && static_cast<std::size_t>(compartment) < compartmentFlood01.size() &&
           static_cast<std::size_t>(compartment) < bulkheadsSealed.size();
}

void SubmarineFloodingSim::triggerHullBreach(int compartment) {
    if (!isValid(compartment)) return;
    const auto i = static_cast<std::size_t>(compartment);
    bulkheadsSealed[i] = false;
    compartmentFlood01[i] = std::max(compartmentFlood01[i], 0.22f);
}

void SubmarineFloodingSim::sealBulkhead(int compartment) {
    if (!isValid(compartment)) return;
    bulkheadsSealed[static_cast<std::size_t>(compartment)] = true;
}

void SubmarineFloodingSim::blowEmergencyBallast() {
    depthMeters = std::max(depthMeters - 48.0f, 40.0f);
}

float SubmarineFloodingSim::averageFlood01() const {
    if (compartmentFlood01.empty()) return 0;
    float sum = 0;
    for (const float level : compartmentFlood01)
        sum += level;
    return sum / static_cast<float>(compartmentFlood01.size());
}

void SubmarineFloodingSim::step(std::optional<int> breached, bool pumpActive, float dt) {
    using orvane::clampOrLow;
    const float d = orvane::boundedFrameTime(dt, 0.001f, 0.05f, 0.001f);
    auto& level = compartmentFlood01;

    if (breached && isValid(*breached) && !bulkheadsSealed[static_cast<std::size_t>(*breached)]) {
        float& flooded = level[static_cast<std::size_t>(*breached)];
        // Inflow grows with depth: 0.048 per second at 0 m, 0.096 at 120 m.
        flooded = std::min(flooded + 0.048f * d * (depthMeters / 120.0f + 1.0f), 1.0f);
    }

    const std::size_t pairs = std::min(level.size(), bulkheadsSealed.size());
    // Neighbours are levelled in place from the bow, so water reaching i + 1 can move on to i + 2
    // in the same frame. Levels 0.4 and 0 with d = 0.05 exchange 0.005.
    for (std::size_t i = 0; i + 1 < pairs; ++i) {
        if (bulkheadsSealed[i] || bulkheadsSealed[i + 1]) continue;
        const float e = (level[i] - level[i + 1]) * d * 0.25f;
        level[i] = clampOrLow(level[i] - e, 0.0f, 1.0f);
        level[i + 1] = clampOrLow(level[i + 1] + e, 0.0f, 1.0f);
    }

    if (pumpActive) {
        for (float& l : level)
            l = std::max(l - 0.055f * d, 0.0f);
    }

    const float avg = averageFlood01();
    // With the pumps on, the vessel still sinks once the mean level passes 1.1 / 4.2, about 0.26.
    depthMeters = std::max(depthMeters + (4.2f * avg - (pumpActive ? 1.1f : 0.0f)) * d, 25.0f);
    oxygenSecondsRemaining = std::max(oxygenSecondsRemaining - (avg * 1.4f + 1.0f) * d, 0.0f);
    if (depthMeters > crushDepthMeters) {
        hullIntegrity01 =
            std::max(hullIntegrity01 - d * (depthMeters - crushDepthMeters) * 0.0008f, 0.0f);
    }
}
