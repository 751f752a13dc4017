#pragma once

#include <memory>

namespace orvane::scene {

// A perspective camera looking along its node's -z axis, +y up.
struct Camera {
    double fieldOfView = 60.0;  // vertical, in degrees
    double zNear = 1.0;
    double zFar = 100.0;
    bool wantsHDR = false;
    double screenSpaceAmbientOcclusionIntensity = 0.0;  // 0 switches it off

    [[nodiscard]] static std::shared_ptr<Camera> make() { return std::make_shared<Camera>(); }
};

}  // namespace orvane::scene
