#pragma once

#include <memory>

#include "scene/Color.h"

namespace orvane::scene {

// `omni` shines from its node's position in every direction; `directional` shines along its
// node's -z axis from infinitely far; `ambient` lights every surface evenly from nowhere.
enum class LightType { omni, directional, ambient };

// How shadows are drawn: `forward` renders shadow maps as the scene is lit.
enum class ShadowMode { forward, deferred, modulated };

// A light attached to a node. Intensity is in lumens for omni and directional lights (1000 is
// the neutral level) and scales ambient light the same way. Shared by reference, so a caller that
// keeps a light can recolour it later.
struct Light {
    LightType type = LightType::omni;
    Color color{1.0, 1.0, 1.0, 1.0};
    double intensity = 1000.0;
    bool castsShadow = false;
    ShadowMode shadowMode = ShadowMode::forward;
    double shadowRadius = 3.0;  // softness of shadow edges, in shadow-map texels
    int shadowSampleCount = 1;  // shadow-map samples per fragment

    [[nodiscard]] static std::shared_ptr<Light> make(LightType type) {
        auto light = std::make_shared<Light>();
        light->type = type;
        return light;
    }
};

}  // namespace orvane::scene
