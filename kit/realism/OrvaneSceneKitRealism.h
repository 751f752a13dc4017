#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "realism/OrvaneNeuralRadianceCache.h"
#include "realism/WeatheringMaterialPreset.h"
#include "scene/Material.h"
#include "scene/Node.h"
#include "scene/Scene.h"

// Scene helpers that make a scene look less synthetic: weathered physically based materials, an
// ambient bounce light coloured by the radiance cache, and a surface shader modifier adding
// world-space micro detail. Stateless; call them where the scene is edited.
namespace OrvaneSceneKitRealism {

// The name of the bounce-light node under the scene's root.
inline constexpr std::string_view bounceLightNodeName = "ovNeuralBounceGI";

// A new physically based material with the preset's maps baked at dimension x dimension (seed
// 4301): albedo as base colour, the normal map at intensity 0.85, the roughness map, and
// metalness 0.72 for brushedTitanium and carbonFiberWeave, 0.08 for the others. A map that cannot
// be made (for example at dimension 0) is left unset, and so is the normal intensity with it.
[[nodiscard]] std::shared_ptr<orvane::scene::Material> makeWeatheredMaterial(
    WeatheringMaterialPreset preset, int dimension);

// Replaces the direct child of the scene's root named bounceLightNodeName (if any) with a new
// one carrying an ambient light of `intensity` whose colour is the radiance cache's bounce fill
// for the warm emitter and sky colours, sampled at (0, 1.4, 0).
void attachNeuralRadianceBounceLight(orvane::scene::Scene& scene, RadianceFloat3 warmEmitter,
                                     RadianceFloat3 warmColor, RadianceFloat3 coolSkyColor,
                                     double intensity);

// The surface shader modifier of the preset's micro detail at `strength` (limited to
// 0.05...0.45; not-a-number gives 0.45), as installed by applyTriplanarMicroDetail.
[[nodiscard]] std::string microDetailFragment(WeatheringMaterialPreset preset, float strength);

// Installs microDetailFragment as the material's surface modifier, keeping its other modifiers.
// A material that already has a surface modifier is left untouched.
void applyTriplanarMicroDetail(orvane::scene::Material& material, WeatheringMaterialPreset preset,
                               float strength);

// applyTriplanarMicroDetail on every physically based material of every geometry in the subtree
// of `node` (the node included), in walk order; other materials are left alone.
void enhanceHierarchy(orvane::scene::Node& node, WeatheringMaterialPreset preset, float strength);

}  // namespace OrvaneSceneKitRealism
