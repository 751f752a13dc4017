#pragma once

#include <array>

#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "sky/OrvaneSkyPhase.h"

// The lighting of one sky phase. Colours are linear RGB 0...1; intensities are in the scene's
// light units.
struct SkyDomeSHL2Rig {
    std::array<float, 3> sunDirection;  // unit length, from the scene towards the sun
    std::array<float, 3> sunColorRGB;
    float sunIntensity;
    std::array<float, 3> skyZenithRGB;
    std::array<float, 3> skyBounceRGB;
    float ambientIntensity;

    friend bool operator==(const SkyDomeSHL2Rig&, const SkyDomeSHL2Rig&) = default;
};

// Lights an outdoor scene for a time of day: the sky colour behind it, a shadow-casting sun and
// an ambient bounce light coloured by the radiance cache. Call where the scene is edited.
namespace OrvaneFilmicSkyLighting {

// The phase's rig from the fixed table, its sun direction normalised in single precision.
[[nodiscard]] SkyDomeSHL2Rig evaluate(OrvaneSkyPhase phase);

// Applies the phase: the background becomes the zenith colour; `sunNode`'s light (kept if it
// has one, else a new one) becomes a directional sun with forward shadows (radius 3.6, 9
// samples); the sun node moves to 14 units along the sun direction, looking at the origin; a
// given camera gets HDR and ambient occlusion off; and the first node named "ovNeuralBounceGI"
// anywhere under the root is replaced by a new ambient bounce light under the root.
void apply(OrvaneSkyPhase phase, orvane::scene::Scene& scene, orvane::scene::Node& sunNode,
           orvane::scene::Camera* camera);

}  // namespace OrvaneFilmicSkyLighting
