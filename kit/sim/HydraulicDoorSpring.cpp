/*
 * Integrates the door as a damped spring: each step turns the angle error into velocity, then
 * moves the angle with that new velocity. step() takes its target from holdOpen, so a target set
 * by triggerOpen() lasts until the next step.
 */
#include "sim/HydraulicDoorSpring.h"

#include <algorithm>
#include <cmath>

#include "core/FrameTime.h"

void HydraulicDoorSpring::triggerOpen(bool withVaporBurst) {
    targetAngleRad = maxOpenRad;
    if (withVaporBurst && angleRad < 0.25f) vaporBurst01 = 1;
}

void HydraulicDoorSpring::step(float dt, bool holdOpen) {
    const float d = orvane::boundedFrameTime(dt, 0.001f, 0.033f, 0.001f);
    targetAngleRad = holdOpen ? maxOpenRad : 0.0f;
    angularVelocity += ((targetAngleRad - angleRad) * stiffness - angularVelocity * damping) * d;
    const float next = std::min(angleRad + angularVelocity * d, maxOpenRad * 1.06f);
    // std::min passes a NaN first argument through, so the NaN test here still sees it.
    angleRad = (std::isnan(next) || next < 0) ? 0.0f : next;
    if (holdOpen && angleRad > 0.35f) {
        vaporBurst01 = std::min(vaporBurst01 + 1.2f * d, 1.0f);
    } else {
        vaporBurst01 = std::max(vaporBurst01 - 0.9f * d, 0.0f);
    }
}

int HydraulicDoorSpring::openPercent() const {
    const float r =
        orvane::clampOrLow(angleRad / (maxOpenRad < 0.01f ? 0.01f : maxOpenRad), 0.0f, 1.0f);
    return static_cast<int>(std::lround(r * 100.0f));
}
