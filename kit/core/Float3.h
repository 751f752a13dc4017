#pragma once

#include <cmath>

namespace orvane {

// The kit's one three-component vector of 32-bit floats: a point or direction in metres, a
// velocity, or a triple of angles in radians, as the simulations, the scene graph, the GPU passes
// and match packets use it. Plain data: three floats, nothing else.
struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr bool operator==(const Float3&, const Float3&) = default;
    friend constexpr Float3 operator+(Float3 a, Float3 b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Float3 operator-(Float3 a, Float3 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Float3 operator*(Float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Float3 operator/(Float3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    constexpr Float3& operator+=(Float3 b) { return *this = *this + b; }
    constexpr Float3& operator-=(Float3 b) { return *this = *this - b; }
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
};

[[nodiscard]] constexpr float dot(Float3 a, Float3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[nodiscard]] constexpr Float3 cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// `v` scaled to unit length; not a number for the zero vector.
[[nodiscard]] inline Float3 normalize(Float3 v) {
    const float length = std::sqrt(dot(v, v));
    return v * (1.0f / length);
}

}  // namespace orvane
