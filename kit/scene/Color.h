#pragma once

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

}  // namespace orvane::scene
