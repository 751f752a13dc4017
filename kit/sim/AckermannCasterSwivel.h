#pragma once

// A pair of front casters that steer with Ackermann-style inner and outer angles: the inner wheel
// turns 1.12 times the base angle, the outer 0.9 times. All arithmetic is 32-bit.
struct AckermannCasterSwivel {
    float frontLeftYawRad = 0;
    float frontRightYawRad = 0;
    float wheelSpinRad = 0;

    // Advances by dt (bounded to 0.001...0.05 s; not a number counts as 0.05) at `speed` with a
    // steering input in −1...1. Rolling steers with the speed-dependent angle (mirrored when
    // reversing), standing still pivots in place, and a small input relaxes both wheels to 0.
    void step(float dt, float speed, float steerInput);

    bool operator==(const AckermannCasterSwivel&) const = default;
};
