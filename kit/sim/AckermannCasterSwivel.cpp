/*
 * Turns speed and steering into a clamped base angle, splits it into a target per wheel, then
 * eases both yaws toward their targets.
 */
#include "sim/AckermannCasterSwivel.h"

#include <algorithm>
#include <cmath>

#include "core/FrameTime.h"

void AckermannCasterSwivel::step(float dt, float speed, float steer) {
    const float d = orvane::boundedFrameTime(dt, 0.001f, 0.05f, 0.05f);
    wheelSpinRad += d * speed * 4.5f;

    float h = 0;
    float limit = 0;
    if (std::fabs(speed) > 0.08f) {
        const float a = std::atan2(0.85f * steer, std::max(std::fabs(speed) * 0.55f, 0.42f));
        h = speed < -0.1f ? a : -a;
        limit = 0.78f;
    } else if (std::fabs(steer) > 0.1f) {
        h = -0.42f * steer;
        limit = 0.55f;
    }
    h = std::min(std::max(h, -limit), limit);

    // The limit bounds only the base angle, so the wheel scaled by 1.12 can reach 0.78 * 1.12 =
    // 0.874 rad.
    float left = 0.9f * h;
    float right = 0.9f * h;
    if (steer > 0) {
        left = 1.12f * h;
    } else if (steer < 0) {
        right = 1.12f * h;
    }

    // With d at most 0.05, k peaks at 0.525, so a step never overshoots its target.
    const float k = std::min(10.5f * d, 1.0f);
    frontLeftYawRad += (left - frontLeftYawRad) * k;
    frontRightYawRad += (right - frontRightYawRad) * k;
}
