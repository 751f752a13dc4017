/*
 * Adds three kinds of realism to a scene: baked weathered materials, an ambient light coloured by
 * a briefly trained radiance cache, and a procedural shader detail for existing materials. The
 * detail path walks a node tree, picks physically based materials and installs generated shader
 * text parameterised by preset and strength. Materials and nodes are changed in place, and
 * repeated calls are handled differently: the bounce light is replaced, whereas a surface modifier
 * already present is kept.
 */
#include "realism/OrvaneSceneKitRealism.h"

#include <charconv>
#include <cmath>

#include "realism/ProceduralWeatheringBaker.h"

namespace OrvaneSceneKitRealism {
namespace {

using orvane::scene::Color;
using orvane::scene::Light;
using orvane::scene::LightingModel;
using orvane::scene::LightType;
using orvane::scene::Material;
using orvane::scene::Node;
using orvane::scene::ShaderModifierEntryPoint;

// Every material of one preset and size looks the same.
constexpr std::uint32_t weatheringSeed = 4301;

struct MicroDetail {
    // Base frequency of the pattern in radians per unit of position; the other wave frequencies
    // are fixed multiples of it.
    float frequency;
    // Depth of the shading: the pattern darkens down to 1 - cavity and brightens up to 1 + 0.35 *
    // cavity.
    float cavity;
};

MicroDetail microDetail(WeatheringMaterialPreset preset) {
    switch (preset) {
        case WeatheringMaterialPreset::brushedTitanium: return {16.0f, 0.16f};
        case WeatheringMaterialPreset::pouredConcrete: return {7.2f, 0.24f};
        case WeatheringMaterialPreset::warmBrickHearth: return {9.0f, 0.26f};
        case WeatheringMaterialPreset::flutedWalnut: return {11.5f, 0.2f};
        case WeatheringMaterialPreset::carbonFiberWeave: return {20.0f, 0.18f};
        case WeatheringMaterialPreset::artisanPorcelain: return {6.0f, 0.1f};
    }
    // Reached only when the value matches no enumerator, for instance after a cast from an
    // integer; it falls back to the titanium numbers.
    return {16.0f, 0.16f};
}

// The shortest decimal that reads back as the same single-precision value, always with a
// fractional part ("16.0", "6.12", "0.055999998") so shader compilers take it as a float.
std::string shaderNumber(float value) {
    char buffer[64];
    // to_chars ignores the locale, so the separator is a point even where printf would write a
    // comma, and the fixed format rules out exponents.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, error == std::errc{} ? end : buffer);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::shared_ptr<Material> makeWeatheredMaterial(WeatheringMaterialPreset preset, int dimension) {
    const BakedPBRTextureSet set =
        ProceduralWeatheringBaker::bake(preset, dimension, weatheringSeed);
    auto material = Material::make(LightingModel::physicallyBased);
    // Each map is optional: if its image cannot be made, the material keeps its default for that
    // property and the others are still applied.
    if (auto image = ProceduralWeatheringBaker::makeImage(set.albedoRGBA, set.dimension))
        material->baseColor = std::move(*image);
    if (auto image = ProceduralWeatheringBaker::makeImage(set.normalRGBA, set.dimension)) {
        material->normalMap = std::move(*image);
        // Set only together with the map, so a material without normals keeps its default
        // intensity.
        material->normalIntensity = 0.85;
    }
    if (auto image = ProceduralWeatheringBaker::makeImage(set.roughnessRGBA, set.dimension))
        material->roughness = std::move(*image);
    const bool metallic = preset == WeatheringMaterialPreset::brushedTitanium ||
                          preset == WeatheringMaterialPreset::carbonFiberWeave;
    material->metalness = metallic ? 0.72 : 0.08;
    return material;
}

void attachNeuralRadianceBounceLight(orvane::scene::Scene& scene, RadianceFloat3 warmEmitter,
                                     RadianceFloat3 warmColor, RadianceFloat3 coolSkyColor,
                                     double intensity) {
    // Trains a network synchronously on every call, so this belongs in scene setup and not in a
    // per-frame path. The sample point lies just below the centre probe at height 1.5.
    const RadianceFloat3 fill = OrvaneNeuralRadianceCache::computeSceneBounceFill(
        warmEmitter, warmColor, coolSkyColor, {0.0f, 1.4f, 0.0f});
    const auto& root = scene.rootNode();
    // Only a direct child is replaced, so calling again swaps the light instead of adding one.
    if (const auto previous = root->childNamed(bounceLightNodeName)) previous->removeFromParent();
    auto node = Node::make(std::string(bounceLightNodeName));
    node->light = Light::make(LightType::ambient);
    // The fill's channels stay within 0...1, so overall brightness is set by the caller through
    // intensity.
    node->light->intensity = intensity;
    node->light->color = Color{fill[0], fill[1], fill[2], 1.0};
    root->addChild(std::move(node));
}

std::string microDetailFragment(WeatheringMaterialPreset preset, float strength) {
    // Limits strength to 0.05...0.45, so 0 still leaves a faint pattern and 2 acts like 0.45; NaN
    // is mapped to the upper limit.
    const float s = std::isnan(strength) ? 0.45f : std::fmax(std::fmin(strength, 0.45f), 0.05f);
    const auto [f, c] = microDetail(preset);
    // Two waves, each remapped from -1...1 to 0...1, are computed from position, so the detail
    // needs no texture coordinates. For titanium (f = 16) the four frequencies are about 16, 13.6,
    // 33.6 and 26.4; these uneven ratios keep the repetition from showing.
    std::string text =
        "#pragma body\n"
        "vec3 wp = (scn_node.modelTransform * vec4(_surface.position, 1.0)).xyz;\n"
        "float g1 = sin(wp.x * ";
    text += shaderNumber(f);
    text += " + cos(wp.z * ";
    text += shaderNumber(0.85f * f);
    text += ")) * 0.5 + 0.5;\nfloat g2 = sin((wp.x + wp.y * 1.35) * ";
    text += shaderNumber(2.1f * f);
    text += " - wp.z * ";
    text += shaderNumber(1.65f * f);
    // The weights 0.62 and 0.38 sum to 1, which keeps the mix factor within 0...1. With c = 0.16
    // the cavity runs from 0.84 to 1.056, and at s = 0.45 the diffuse colour is scaled by about
    // 0.93 to 1.03.
    text += ") * 0.5 + 0.5;\nfloat cavity = mix(1.0 - ";
    text += shaderNumber(c);
    text += ", 1.0 + ";
    text += shaderNumber(0.35f * c);
    text += ", g1 * 0.62 + g2 * 0.38);\n_surface.diffuse.rgb *= mix(1.0, cavity, ";
    text += shaderNumber(s);
    // Where g2 is high the surface gets smoother as well as brighter. At s = 0.45 the shift is at
    // most 0.09 either way, and the clamp keeps roughness off both extremes.
    text += ");\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * ";
    text += shaderNumber(0.4f * s);
    text += ", 0.08, 0.94);";
    return text;
}

void applyTriplanarMicroDetail(Material& material, WeatheringMaterialPreset preset,
                               float strength) {
    // A surface modifier someone else installed is theirs; merging shader text is not safe.
    if (material.shaderModifiers.contains(ShaderModifierEntryPoint::surface)) return;
    // Since an existing entry blocks this, a later call with another preset or strength has no
    // effect until the modifier is removed.
    material.shaderModifiers.emplace(ShaderModifierEntryPoint::surface,
                                     microDetailFragment(preset, strength));
}

void enhanceHierarchy(Node& node, WeatheringMaterialPreset preset, float strength) {
    // A material shared by several geometries is changed for all of them; the first visit installs
    // the modifier and later visits find it there. Empty slots and other lighting models are
    // passed over, as the fragment writes to roughness.
    node.walk([&](Node& visited) {
        if (!visited.geometry) return;
        for (const auto& material : visited.geometry->materials) {
            if (material && material->lightingModel == LightingModel::physicallyBased)
                applyTriplanarMicroDetail(*material, preset, strength);
        }
    });
}

}  // namespace OrvaneSceneKitRealism
