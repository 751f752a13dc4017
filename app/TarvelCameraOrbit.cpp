/*
 * Keeps the camera on a sphere around a target, as azimuth, elevation and distance. Each control
 * changes only these values or the target, and apply() then derives the node's position and aim
 * from them. Input that is not finite is dropped first, since a NaN would stay in the state.
 */
#include "TarvelCameraOrbit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using orvane::scene::Vec3;

namespace {
constexpr double degree = std::numbers::pi / 180.0;
}

TarvelCameraOrbit::TarvelCameraOrbit(std::shared_ptr<orvane::scene::Node> camera, Vec3 target)
    : camera_(std::move(camera)), target_(target), homeTarget_(target) {
    const Vec3 d = camera_->position - target;
    // The floor keeps the division for the elevation defined when the camera sits on its target.
    distance_ =
        std::max(1e-3, std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
    // Azimuth 0 lies on +z: an offset of (0, 3, 4) gives distance 5, azimuth 0 and elevation about
    // 36.9°.
    azimuth_ = std::atan2(double(d.x), double(d.z));
    elevation_ = std::asin(std::clamp(double(d.y) / distance_, -1.0, 1.0));
    homeAzimuth_ = azimuth_;
    homeElevation_ = elevation_;
    homeDistance_ = distance_;
}

void TarvelCameraOrbit::orbit(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    azimuth_ -= dx * 0.3 * degree;
    elevation_ = std::clamp(elevation_ + dy * 0.3 * degree, -85.0 * degree, 85.0 * degree);
    apply();
}

void TarvelCameraOrbit::pan(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    // Screen right and up in world space, from the camera's heading.
    const double scale = distance_ * 0.0015;
    const Vec3 right{static_cast<float>(std::cos(azimuth_)), 0.0f,
                     static_cast<float>(-std::sin(azimuth_))};
    const Vec3 up{static_cast<float>(-std::sin(elevation_) * std::sin(azimuth_)),
                  static_cast<float>(std::cos(elevation_)),
                  static_cast<float>(-std::sin(elevation_) * std::cos(azimuth_))};
    // At distance 10 a pixel is worth 0.015, so dx = 100 shifts the target 1.5 to the left.
    target_ =
        target_ + right * static_cast<float>(-dx * scale) + up * static_cast<float>(dy * scale);
    apply();
}

void TarvelCameraOrbit::zoom(double steps) {
    if (!std::isfinite(steps)) return;
    // Two steps from 10 give 10 x 0.81 = 8.1.
    distance_ = std::clamp(distance_ * std::pow(0.9, steps), 2.0, 60.0);
    apply();
}

void TarvelCameraOrbit::reset() {
    target_ = homeTarget_;
    azimuth_ = homeAzimuth_;
    elevation_ = homeElevation_;
    distance_ = homeDistance_;
    apply();
}

void TarvelCameraOrbit::apply() {
    const double horizontal = distance_ * std::cos(elevation_);
    camera_->position = target_ + Vec3{static_cast<float>(horizontal * std::sin(azimuth_)),
                                       static_cast<float>(distance_ * std::sin(elevation_)),
                                       static_cast<float>(horizontal * std::cos(azimuth_))};
    camera_->lookAt(target_);
}
