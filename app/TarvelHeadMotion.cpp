#include "TarvelHeadMotion.h"

#include <algorithm>
#include <cmath>

void TarvelHeadMotion::reset(double pan, double tilt) {
    pan_ = {pan, 0.0};
    tilt_ = {tilt, 0.0};
}

void TarvelHeadMotion::advance(double targetPan, double targetTilt, double dt) {
    if (!(dt > 0.0) || !std::isfinite(dt)) return;
    pan_.advance(targetPan, dt);
    tilt_.advance(targetTilt, dt);
}

void TarvelHeadMotion::Axis::advance(double target, double dt) {
    if (!std::isfinite(target)) return;
    const double error = target - position;
    // The fastest speed from which the axis can still stop on the target: v^2 = 2 a d. Steering
    // towards it keeps a console's chase as fast as the yoke allows without overshooting.
    const double reachable = std::min(maxSpeed, std::sqrt(2.0 * maxAcceleration * std::abs(error)));
    const double wanted = std::copysign(reachable, error);
    const double change = maxAcceleration * dt;
    velocity += std::clamp(wanted - velocity, -change, change);
    const double stepTaken = velocity * dt;
    if (error != 0.0 && std::signbit(stepTaken) == std::signbit(error) &&
        std::abs(stepTaken) >= std::abs(error)) {
        // Arrives within this step: it stops there rather than swing past.
        position = target;
        velocity = 0.0;
        return;
    }
    position += stepTaken;
}
