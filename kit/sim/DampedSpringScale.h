#pragma once

#include <string>

// A kitchen scale whose needle settles on the placed weight with a damped spring, and whose pan
// sinks with it. Stepped once per frame; all arithmetic is 32-bit.
struct DampedSpringScale {
    float targetMassKg = 0;
    float displayedMassKg = 0;
    float velocityKg = 0;
    float panDropMeters = 0;

    // Places `kg`, bounded to 0...50 (not a number places nothing).
    void placeWeight(float kg);

    // Advances the needle and pan by dt (bounded to 0.001...0.033 s).
    void step(float dt);

    // The displayed mass in pounds, as "%.2f lb" (2 kg reads "4.41 lb").
    [[nodiscard]] std::string poundsLabel() const;

    bool operator==(const DampedSpringScale&) const = default;
};
