#pragma once

#include <algorithm>
#include <cmath>

namespace orvane::scene {

// A colour as red, green, blue and alpha from 0 to 1, in 64-bit reals like the renderer's own
// colour values, so a single-precision colour widened into it keeps every bit.
struct Color {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// Colour channels are gamma-encoded with this exponent; light adds up in linear space.
inline constexpr double colorGamma = 2.2;

// An encoded channel (clamped to 0...1) as linear light.
[[nodiscard]] inline double linearChannel(double encoded) {
    return std::pow(std::clamp(encoded, 0.0, 1.0), colorGamma);
}

// Linear light (clamped to 0...1) as an encoded channel.
[[nodiscard]] inline double encodedChannel(double linear) {
    return std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / colorGamma);
}

}  // namespace orvane::scene
