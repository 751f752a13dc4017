#pragma once

#include <memory>

#include "scene/Node.h"

// Pointer control of the stage camera: orbit around a target, pan the target across the view,
// zoom toward it. Works on the camera node of the kit scene graph, so the renderer picks the
// change up like any other. Elevation stays within ±85° and the distance within 2...60 m.
class TarvelCameraOrbit final {
public:
    // Takes the camera's current position around `target` as the starting point.
    TarvelCameraOrbit(std::shared_ptr<orvane::scene::Node> camera, orvane::scene::Vec3 target);

    // A drag of (dx, dy) pixels: 0.3° per pixel.
    void orbit(double dx, double dy);
    // Moves camera and target together, in proportion to the distance.
    void pan(double dx, double dy);
    // Positive steps come closer, 10 % each.
    void zoom(double steps);
    // Back to where the camera started.
    void reset();

private:
    void apply();

    std::shared_ptr<orvane::scene::Node> camera_;
    orvane::scene::Vec3 target_, homeTarget_;
    double azimuth_ = 0, elevation_ = 0, distance_ = 1;
    double homeAzimuth_ = 0, homeElevation_ = 0, homeDistance_ = 1;
};
