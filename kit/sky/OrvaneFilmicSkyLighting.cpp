/*
 * Turns a phase into a lighting rig and writes it into a scene. evaluate() copies a table row and
 * normalises its sun direction; apply() uses that one rig for the background, the sun and the
 * bounce light, so they belong to the same phase. The sun node is the caller's, while the ambient
 * node is removed and rebuilt on each call, so repeated calls do not pile up lights.
 */
#include "sky/OrvaneFilmicSkyLighting.h"

#include <cmath>
#include <string>

#include "realism/OrvaneNeuralRadianceCache.h"
#include "realism/OrvaneSceneKitRealism.h"

namespace OrvaneFilmicSkyLighting {
namespace {

using orvane::scene::Color;
using orvane::scene::Light;
using orvane::scene::LightType;
using orvane::scene::Node;
using orvane::scene::ShadowMode;
using orvane::scene::Vec3;

// Sun directions before normalisation.
constexpr SkyDomeSHL2Rig table[] = {
    {{0.75f, 0.36f, 0.55f},
     {1.0f, 0.8f, 0.62f},
     680.0f,
     {0.32f, 0.44f, 0.66f},
     {0.86f, 0.68f, 0.54f},
     190.0f},
    {{0.3f, 0.9f, 0.32f},
     {1.0f, 0.97f, 0.93f},
     740.0f,
     {0.34f, 0.58f, 0.86f},
     {0.74f, 0.78f, 0.82f},
     210.0f},
    {{-0.78f, 0.32f, 0.54f},
     {1.0f, 0.74f, 0.48f},
     690.0f,
     {0.24f, 0.34f, 0.56f},
     {0.92f, 0.64f, 0.42f},
     185.0f},
    {{-0.6f, 0.25f, -0.75f},
     {0.56f, 0.72f, 0.98f},
     420.0f,
     {0.08f, 0.14f, 0.28f},
     {0.26f, 0.4f, 0.64f},
     155.0f},
    {{0.45f, 0.55f, -0.7f},
     {0.42f, 0.64f, 0.92f},
     310.0f,
     {0.04f, 0.07f, 0.14f},
     {0.16f, 0.28f, 0.44f},
     145.0f},
};
// Rows are picked by the enumerator's number, so they must follow its declaration order; the
// assertion checks only how many there are.
static_assert(std::size(table) == OrvaneSkyPhases::count);

Color opaque(const std::array<float, 3>& rgb) {
    return {rgb[0], rgb[1], rgb[2], 1.0};
}

}  // namespace

SkyDomeSHL2Rig evaluate(OrvaneSkyPhase phase) {
    // A copy, so the table keeps its raw directions. Dawn's has length √0.9946, about 0.997.
    SkyDomeSHL2Rig rig = table[static_cast<std::size_t>(phase)];
    auto& d = rig.sunDirection;
    // The correctly rounded square root rather than a hardware reciprocal estimate, which
    // differs between instruction sets; every machine gets the same direction.
    const float inverseLength = 1.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& c : d)
        c *= inverseLength;
    return rig;
}

void apply(OrvaneSkyPhase phase, orvane::scene::Scene& scene, Node& sunNode,
           orvane::scene::Camera* camera) {
    const SkyDomeSHL2Rig rig = evaluate(phase);
    scene.background = opaque(rig.skyZenithRGB);

    // A caller that holds the sun's light keeps holding the live one.
    auto sun = sunNode.light ? sunNode.light : Light::make(LightType::directional);
    sun->type = LightType::directional;
    sun->intensity = rig.sunIntensity;
    sun->color = opaque(rig.sunColorRGB);
    sun->castsShadow = true;
    sun->shadowMode = ShadowMode::forward;
    sun->shadowRadius = 3.6;
    sun->shadowSampleCount = 9;
    sunNode.light = std::move(sun);

    const auto& d = rig.sunDirection;
    // The direction has unit length, so the factor is the distance. The position comes first,
    // since the aim depends on it.
    sunNode.position = Vec3{d[0], d[1], d[2]} * 14.0f;
    sunNode.lookAt({0.0f, 0.0f, 0.0f});

    if (camera) {
        camera->wantsHDR = false;
        camera->screenSpaceAmbientOcclusionIntensity = 0.0;
    }

    // The cache gets the sun direction scaled to 6 units, not the node's 14.
    const auto fill = OrvaneNeuralRadianceCache::computeSceneBounceFill(
        {d[0] * 6.0f, d[1] * 6.0f, d[2] * 6.0f}, rig.skyBounceRGB, rig.skyZenithRGB,
        {0.0f, 1.4f, 0.0f});
    const auto& root = scene.rootNode();
    // Any depth: this also replaces the bounce node the realism helpers attach.
    if (const auto previous = root->descendantNamed(OrvaneSceneKitRealism::bounceLightNodeName))
        previous->removeFromParent();
    // Attached after the old node is gone, as both carry the same name and the lookup could not
    // tell them apart.
    auto bounce = Node::make(std::string(OrvaneSceneKitRealism::bounceLightNodeName));
    bounce->light = Light::make(LightType::ambient);
    // The strength comes straight from the rig, while the colour is the cache's fill.
    bounce->light->intensity = rig.ambientIntensity;
    bounce->light->color = opaque(fill);
    root->addChild(std::move(bounce));
}

}  // namespace OrvaneFilmicSkyLighting
