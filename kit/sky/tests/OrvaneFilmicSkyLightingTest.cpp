/*
 * Pins down the sky phases and the film-style lighting built from them, using hand-written
 * numbers. The first tests cover the phase names and the rig that evaluate returns for a phase,
 * with no scene involved. The Apply tests then run apply on a small scene and read back what it
 * wrote to the background, the sun node, the camera and the ambient bounce node. They reuse
 * evaluate's direction and bounce colours as expectations, so a change to the rig's numbers shows
 * up first in the Evaluate test.
 */
#include "sky/OrvaneFilmicSkyLighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "realism/OrvaneNeuralRadianceCache.h"

namespace {

using namespace orvane::scene;
// Both Apply tests find the ambient node by this name, so it has to match the name apply gives
// that node.
constexpr std::string_view bounceName = "ovNeuralBounceGI";

float length(const std::array<float, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(OrvaneSkyPhase, RawValuesInOrderAndExactLookup) {
    const std::pair<OrvaneSkyPhase, std::string_view> expected[] = {
        {OrvaneSkyPhase::dawn, "Quiet Dawn"},        {OrvaneSkyPhase::noon, "High Noon"},
        {OrvaneSkyPhase::goldenDusk, "Golden Dusk"}, {OrvaneSkyPhase::twilight, "Blue Twilight"},
        {OrvaneSkyPhase::stormNight, "Storm Night"},
    };
    const auto& all = OrvaneSkyPhases::allCases();
    // The loop indexes expected by the size of all, so a size mismatch must stop the test here.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], expected[i].first);
        EXPECT_EQ(OrvaneSkyPhases::rawValue(all[i]), expected[i].second);
        EXPECT_EQ(OrvaneSkyPhases::fromRawValue(expected[i].second), all[i]);
    }
    // Lookup is exact: a change of case, a trailing space or the enumerator's own name gives
    // nullopt, with no trimming or folding.
    for (const std::string_view bad : {"high noon", "High Noon ", "noon", ""})
        EXPECT_EQ(OrvaneSkyPhases::fromRawValue(bad), std::nullopt) << bad;
}

TEST(Evaluate, NormalisesTheSunAndKeepsTheTable) {
    const auto noon = OrvaneFilmicSkyLighting::evaluate(OrvaneSkyPhase::noon);
    // The three components form a unit vector: 0.0898 + 0.8080 + 0.1021 is 1 within rounding. The
    // tolerance covers the four decimals written here.
    EXPECT_NEAR(noon.sunDirection[0], 0.2996f, 5e-5f);
    EXPECT_NEAR(noon.sunDirection[1], 0.8989f, 5e-5f);
    EXPECT_NEAR(noon.sunDirection[2], 0.3196f, 5e-5f);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(noon.sunColorRGB, (std::array{1.0f, 0.97f, 0.93f}));
    EXPECT_EQ(noon.sunIntensity, 740.0f);
    EXPECT_EQ(noon.skyZenithRGB, (std::array{0.34f, 0.58f, 0.86f}));
    EXPECT_EQ(noon.skyBounceRGB, (std::array{0.74f, 0.78f, 0.82f}));
    EXPECT_EQ(noon.ambientIntensity, 210.0f);

    const auto twilight = OrvaneFilmicSkyLighting::evaluate(OrvaneSkyPhase::twilight);
    // Only the signs of x and z are fixed here; they are opposite to noon's, while y near 0.25
    // keeps this sun low.
    EXPECT_LT(twilight.sunDirection[0], 0.0f);
    EXPECT_NEAR(twilight.sunDirection[1], 0.25f, 0.01f);
    EXPECT_LT(twilight.sunDirection[2], 0.0f);

    for (const auto phase : OrvaneSkyPhases::allCases()) {
        const auto rig = OrvaneFilmicSkyLighting::evaluate(phase);
        EXPECT_NEAR(length(rig.sunDirection), 1.0f, 1e-6f) << OrvaneSkyPhases::rawValue(phase);
        EXPECT_GT(rig.sunDirection[1], 0.0f);  // every phase's sun is above the horizon
    }
}

// A scene with the sun node already under its root. It assigns the sun no light, so a test that
// needs an existing one sets it first.
struct Stage {
    Scene scene;
    std::shared_ptr<Node> sun = Node::make("sun");
    Stage() { scene.rootNode()->addChild(sun); }
};

TEST(Apply, LightsTheSceneForThePhase) {
    Stage stage;
    auto camera = Camera::make();
    // Both camera values start away from what apply should leave, so the checks further down can
    // only pass if apply changed them.
    camera->wantsHDR = true;
    camera->screenSpaceAmbientOcclusionIntensity = 1.2;
    OrvaneFilmicSkyLighting::apply(OrvaneSkyPhase::noon, stage.scene, *stage.sun, camera.get());
    const auto rig = OrvaneFilmicSkyLighting::evaluate(OrvaneSkyPhase::noon);

    EXPECT_EQ(stage.scene.background, (Color{0.34f, 0.58f, 0.86f, 1.0}));
    // Stops the test before the reference below would dereference a null light.
    ASSERT_NE(stage.sun->light, nullptr);
    const Light& sun = *stage.sun->light;
    EXPECT_EQ(sun.type, LightType::directional);
    EXPECT_EQ(sun.intensity, 740.0);
    EXPECT_EQ(sun.color, (Color{1.0f, 0.97f, 0.93f, 1.0}));
    EXPECT_TRUE(sun.castsShadow);
    EXPECT_EQ(sun.shadowMode, ShadowMode::forward);
    EXPECT_EQ(sun.shadowRadius, 3.6);
    EXPECT_EQ(sun.shadowSampleCount, 9);

    const auto& d = rig.sunDirection;
    // The sun sits 14 units from the origin along its direction, for noon about (4.19, 12.58,
    // 4.47). The expectation uses the same float products, so it can be compared exactly.
    EXPECT_EQ(stage.sun->position, (Vec3{d[0] * 14.0f, d[1] * 14.0f, d[2] * 14.0f}));
    // Rotating the local -Z axis by the node's orientation gives the way the light points. From a
    // position along d, facing the origin means -d.
    const Vec3 facing = stage.sun->orientation().rotate({0, 0, -1});  // towards the origin
    EXPECT_NEAR(facing.x, -d[0], 1e-5f);
    EXPECT_NEAR(facing.y, -d[1], 1e-5f);
    EXPECT_NEAR(facing.z, -d[2], 1e-5f);

    EXPECT_FALSE(camera->wantsHDR);
    EXPECT_EQ(camera->screenSpaceAmbientOcclusionIntensity, 0.0);

    const auto bounce = stage.scene.rootNode()->childNamed(bounceName);
    ASSERT_NE(bounce, nullptr);
    ASSERT_NE(bounce->light, nullptr);
    EXPECT_EQ(bounce->light->type, LightType::ambient);
    EXPECT_EQ(bounce->light->intensity, 210.0);
    // Recomputes the bounce colour with the arguments apply is expected to use; the first is 6
    // units along the sun direction, for noon about (1.80, 5.39, 1.92).
    const auto fill = OrvaneNeuralRadianceCache::computeSceneBounceFill(
        {d[0] * 6.0f, d[1] * 6.0f, d[2] * 6.0f}, rig.skyBounceRGB, rig.skyZenithRGB,
        {0.0f, 1.4f, 0.0f});
    EXPECT_EQ(bounce->light->color, (Color{fill[0], fill[1], fill[2], 1.0}));
}

TEST(Apply, ReplacesTheBounceNodeAtAnyDepthAndKeepsTheSunsLight) {
    Stage stage;
    // Starts as an omni light so the test can tell reuse from replacement: the same object must
    // come back as directional.
    auto held = Light::make(LightType::omni);
    stage.sun->light = held;
    // A bounce node another helper put deeper in the graph is replaced too.
    auto group = Node::make("group");
    auto nested = Node::make(std::string(bounceName));
    group->addChild(nested);
    stage.scene.rootNode()->addChild(group);

    OrvaneFilmicSkyLighting::apply(OrvaneSkyPhase::noon, stage.scene, *stage.sun, nullptr);
    // The first call must detach the nested node, although it is not a direct child of the root. A
    // null camera is accepted here too.
    EXPECT_EQ(nested->parent(), nullptr);
    // The second call meets the node the first one added; if it were not removed, the walk below
    // would count two.
    OrvaneFilmicSkyLighting::apply(OrvaneSkyPhase::stormNight, stage.scene, *stage.sun, nullptr);

    EXPECT_EQ(stage.sun->light, held);
    EXPECT_EQ(held->type, LightType::directional);
    EXPECT_EQ(held->intensity, 310.0);
    EXPECT_EQ(stage.scene.background, (Color{0.04f, 0.07f, 0.14f, 1.0}));
    int bounceNodes = 0;
    std::shared_ptr<Node> bounce;
    stage.scene.rootNode()->walk([&](Node& n) {
        if (n.name == bounceName) {
            ++bounceNodes;
            bounce = n.shared_from_this();
        }
    });
    EXPECT_EQ(bounceNodes, 1);
    ASSERT_NE(bounce, nullptr);
    // The replacement hangs directly under the root, not in the group where the old node was.
    EXPECT_EQ(bounce->parent(), stage.scene.rootNode());
    EXPECT_EQ(bounce->light->intensity, 145.0);
}

}  // namespace
