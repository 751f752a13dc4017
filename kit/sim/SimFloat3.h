/*
 * Plain value arithmetic, one component at a time; the compound assignments reuse the binary
 * operators, so both forms round alike.
 */
#pragma once

#include <cmath>

namespace orvane {

// A three-component 32-bit vector in scene metres, with the few operations the simulations use.
struct SimFloat3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend SimFloat3 operator+(SimFloat3 a, SimFloat3 b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend SimFloat3 operator-(SimFloat3 a, SimFloat3 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend SimFloat3 operator*(SimFloat3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    // Dividing by zero gives infinities or NaN, so the divisor must be non-zero.
    friend SimFloat3 operator/(SimFloat3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    SimFloat3& operator+=(SimFloat3 b) { return *this = *this + b; }
    SimFloat3& operator-=(SimFloat3 b) { return *this = *this - b; }
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Exact comparison: a vector holding NaN is unequal even to itself.
    bool operator==(const SimFloat3&) const = default;
};

}  // namespace orvane
