/*
 * Placing a weight only sets the target; each step updates velocity, then mass, then pan drop,
 * each from the value just computed.
 */
#include "sim/DampedSpringScale.h"

#include <algorithm>
#include <cstdio>

#include "core/FrameTime.h"

void DampedSpringScale::placeWeight(float kg) {
    targetMassKg = orvane::clampOrLow(kg, 0.0f, 50.0f);
}

void DampedSpringScale::step(float dt) {
    const float d = orvane::boundedFrameTime(dt, 0.001f, 0.033f, 0.001f);
    velocityKg += (-6.8f * velocityKg + (targetMassKg - displayedMassKg) * 42.0f) * d;
    displayedMassKg = std::max(displayedMassKg + velocityKg * d, 0.0f);
    // The pan bottoms out at about 5.3 kg, while the reading goes on rising.
    panDropMeters = std::min(displayedMassKg * 0.018f, 0.095f);
}

std::string DampedSpringScale::poundsLabel() const {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.2f lb",
                                static_cast<double>(displayedMassKg * 2.20462f));
    // snprintf can return a negative value or the untruncated length, so n is bounded to the
    // buffer.
    return std::string(text, static_cast<std::size_t>(std::clamp(n, 0, 63)));
}
