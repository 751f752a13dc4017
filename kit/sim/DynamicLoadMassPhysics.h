#pragma once

// Suspension sag and handling of a vehicle under a load, eased towards its target each frame.
// All arithmetic is 32-bit.
struct DynamicLoadMassPhysics {
    float currentLoadKg = 0;
    float smoothedSagMeters = 0;

    // Sets the load, bounded to 0...200 kg (not a number gives 0).
    void setLoad(float kg);

    // Eases the sag towards its target (at most 0.04 m) by a rate of 9 per second.
    void step(float dt);

    // 1.0 unloaded, falling linearly to 0.78 at 60 kg and beyond.
    [[nodiscard]] float handlingScale() const;

    bool operator==(const DynamicLoadMassPhysics&) const = default;
};
