#pragma once

#include <optional>
#include <vector>

// A four-compartment hull (bow to stern) that floods through a breach, leaks into unsealed
// neighbours, is pumped out, and drives the vessel's depth, oxygen reserve and hull integrity.
// Stepped once per frame; all arithmetic is 32-bit.
struct SubmarineFloodingSim {
    float depthMeters;
    std::vector<float> compartmentFlood01 = std::vector<float>(4, 0.0f);
    std::vector<bool> bulkheadsSealed = std::vector<bool>(4, false);
    float oxygenSecondsRemaining = 420;
    float hullIntegrity01 = 1;
    float crushDepthMeters = 380;

    explicit SubmarineFloodingSim(float depth) : depthMeters(depth) {}

    // Unseals a valid compartment and floods it to at least 0.22; an invalid index is ignored.
    void triggerHullBreach(int compartment);
    // Seals a valid compartment's bulkhead; an invalid index is ignored.
    void sealBulkhead(int compartment);
    // Rises 48 m, never shallower than 40 m.
    void blowEmergencyBallast();

    // One frame of dt (bounded to 0.001...0.05 s): breach inflow (deeper floods faster), leakage
    // between unsealed neighbours, pumps, then depth, oxygen and hull integrity from the mean
    // level.
    void step(std::optional<int> breachedCompartment, bool pumpActive, float dt);

    // The mean water level, 0 for a hull without compartments.
    [[nodiscard]] float averageFlood01() const;
    [[nodiscard]] float pressureAtmospheres() const { return depthMeters / 10.0f + 1.0f; }

    bool operator==(const SubmarineFloodingSim&) const = default;

private:
    [[nodiscard]] bool isValid(int compartment) const;
};
