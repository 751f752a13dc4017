#pragma once

#include "scene/Vec3.h"

namespace orvane::scene {

// A unit quaternion (x, y, z vector part, w scalar part) describing a rotation.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The rotation of Euler angles (about x, about y, about z) applied z first, then y, then x,
    // each about the parent's fixed axes.
    [[nodiscard]] static Quaternion fromEulerAngles(Vec3 angles);

    // `v` turned by this rotation.
    [[nodiscard]] Vec3 rotate(Vec3 v) const;

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

}  // namespace orvane::scene
