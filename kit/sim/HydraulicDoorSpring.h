#pragma once

// A hydraulic door pulled open and shut by a damped spring, with a vapour puff while it is held
// open. Stepped once per frame by its owner with the frame time; all arithmetic is 32-bit.
struct HydraulicDoorSpring {
    float angleRad = 0;
    float angularVelocity = 0;
    float targetAngleRad = 0;
    float vaporBurst01 = 0;
    float maxOpenRad;
    float stiffness;
    float damping;

    HydraulicDoorSpring(float maxOpen, float springStiffness, float springDamping)
        : maxOpenRad(maxOpen), stiffness(springStiffness), damping(springDamping) {}

    // Aims the door at fully open; a burst request only puffs while the door is nearly shut
    // (angle below 0.25 rad).
    void triggerOpen(bool withVaporBurst);

    // Advances by dt (bounded to 0.001...0.033 s). The door may overshoot its open angle by 6 %
    // but never swings past closed.
    void step(float dt, bool holdOpen);

    // The opening as a whole percentage 0...100 of `maxOpenRad`.
    [[nodiscard]] int openPercent() const;

    bool operator==(const HydraulicDoorSpring&) const = default;
};
