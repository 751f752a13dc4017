/*
 * Eases the sag toward a load-dependent target, while the handling scale follows the load at once.
 */
#include "sim/DynamicLoadMassPhysics.h"

#include <algorithm>

#include "core/FrameTime.h"

void DynamicLoadMassPhysics::setLoad(float kg) {
    currentLoadKg = orvane::clampOrLow(kg, 0.0f, 200.0f);
}

void DynamicLoadMassPhysics::step(float dt) {
    // The sag target reaches its 0.04 cap at 72 kg.
    const float target = std::min(currentLoadKg / 45.0f * 0.025f, 0.04f);
    const float k = std::min(orvane::boundedFrameTime(dt, 0.001f, 0.033f, 0.001f) * 9.0f, 1.0f);
    smoothedSagMeters += (target - smoothedSagMeters) * k;
}

float DynamicLoadMassPhysics::handlingScale() const {
    // Falls linearly from 1 to 0.78 at 60 kg, then stays there.
    return 1.0f - std::min(currentLoadKg / 60.0f * 0.22f, 0.22f);
}
