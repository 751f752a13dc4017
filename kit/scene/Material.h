#pragma once

#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "scene/Color.h"

namespace orvane::scene {

// How a material responds to light: `constant` ignores lights and shows its base colour as is;
// `physicallyBased` is metal/roughness shading.
enum class LightingModel { constant, physicallyBased };

// How a drawn fragment combines with what is behind it: `alpha` blends by the fragment's alpha,
// `add` adds its colour (scaled by alpha), as beams of light in haze do.
enum class BlendMode { alpha, add };

// The stages a shader modifier can hook into; `surface` adjusts the surface's properties
// (diffuse colour, roughness, ...) before lighting.
enum class ShaderModifierEntryPoint { geometry, surface, lightingModel, fragment };

// A material's appearance. A property is either a plain value or a map (an RGBA image whose
// texels give the value across the surface, repeating). Shared by reference: the renderer and
// the code that animates a colour hold the same material.
struct Material {
    LightingModel lightingModel = LightingModel::physicallyBased;
    std::variant<Color, QImage> baseColor = Color{1.0, 1.0, 1.0, 1.0};
    std::variant<std::monostate, QImage> normalMap;  // monostate: no normal map
    double normalIntensity = 1.0;                    // strength of the normal map, 0 flattens it
    std::variant<double, QImage> roughness = 0.5;    // grey maps read their red channel
    std::variant<double, QImage> metalness = 0.0;
    BlendMode blendMode = BlendMode::alpha;
    bool writesToDepthBuffer = true;
    bool doubleSided = false;
    // The surface stops the light of additive cone beams (beams of light in haze): where such a
    // beam meets it, the beam ends and the surface shows the beam's pool of light. Read when the
    // renderer first mirrors the material; meant for the few large surfaces beams are aimed at.
    bool catchesBeams = false;
    // Shader source per entry point, in the surface-modifier dialect the renderer adapter
    // translates (world position from `scn_node.modelTransform` and `_surface.position`, outputs
    // `_surface.diffuse` and `_surface.roughness`).
    std::map<ShaderModifierEntryPoint, std::string> shaderModifiers;

    [[nodiscard]] static std::shared_ptr<Material> make(LightingModel model) {
        auto material = std::make_shared<Material>();
        material->lightingModel = model;
        return material;
    }
};

}  // namespace orvane::scene
