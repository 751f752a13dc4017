#pragma once

#include <cmath>

namespace orvane {

// Bounds a frame time to [lo, hi]. A time that is not a number takes `nanValue`, so one bad
// frame can never poison a simulation's or an animation's state.
[[nodiscard]] inline float boundedFrameTime(float dt, float lo, float hi, float nanValue) {
    if (std::isnan(dt)) return nanValue;
    if (dt < lo) return lo;
    if (dt > hi) return hi;
    return dt;
}

// clamp(v, lo, hi) as min(max(v, lo), hi), with a value that is not a number taking `lo`.
[[nodiscard]] inline float clampOrLow(float v, float lo, float hi) {
    if (std::isnan(v) || v < lo) return lo;
    return v > hi ? hi : v;
}

}  // namespace orvane
