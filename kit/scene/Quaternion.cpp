#include "scene/Quaternion.h"

#include <cmath>

namespace orvane::scene {
namespace {

Quaternion multiply(const Quaternion& p, const Quaternion& q) {
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
            p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
            p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

}  // namespace

Quaternion Quaternion::fromEulerAngles(Vec3 angles) {
    const Quaternion qx{std::sin(angles.x / 2), 0.0f, 0.0f, std::cos(angles.x / 2)};
    const Quaternion qy{0.0f, std::sin(angles.y / 2), 0.0f, std::cos(angles.y / 2)};
    const Quaternion qz{0.0f, 0.0f, std::sin(angles.z / 2), std::cos(angles.z / 2)};
    // Fixed-axis rotations compose right to left: z acts first.
    return multiply(qx, multiply(qy, qz));
}

Vec3 Quaternion::rotate(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v), with q the vector part.
    const Vec3 q{x, y, z};
    const auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
}

}  // namespace orvane::scene
