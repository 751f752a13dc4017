/*
 * Checks the scene helpers against the functions they build on: materials against a direct bake,
 * the light's colour against the cache's own fill, and installed modifiers against
 * microDetailFragment. The fragment text is itself compared with literal strings, so a change in
 * wording or number formatting shows up here. Nodes are compared by identity, which tells a
 * replaced node from a reused one.
 */
#include "realism/OrvaneSceneKitRealism.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "realism/ProceduralWeatheringBaker.h"

namespace {

using namespace orvane::scene;
namespace Realism = OrvaneSceneKitRealism;

// Includes any padding at the end of rows, so equality with a baked map also shows that the rows
// are tightly packed.
std::vector<std::uint8_t> bytesOf(const QImage& image) {
    const auto* bits = image.constBits();
    return {bits, bits + image.sizeInBytes()};
}

std::shared_ptr<Node> nodeWith(std::vector<std::shared_ptr<Material>> materials) {
    auto node = Node::make();
    node->geometry = Geometry::make(Box{}, nullptr);
    // Assigning the list replaces whatever make() set up, so the node holds exactly the given
    // materials in the given order.
    node->geometry->materials = std::move(materials);
    return node;
}

TEST(MakeWeatheredMaterial, CarriesTheBakedMapsAndThePresetsMetalness) {
    const auto carbon =
        Realism::makeWeatheredMaterial(WeatheringMaterialPreset::carbonFiberWeave, 128);
    // Seed 4301 is the one the helper bakes with. Baking is deterministic, so the maps can be
    // compared byte for byte.
    const auto baked =
        ProceduralWeatheringBaker::bake(WeatheringMaterialPreset::carbonFiberWeave, 128, 4301);
    EXPECT_EQ(carbon->lightingModel, LightingModel::physicallyBased);
    // These must stop the test on failure, because std::get below throws if the variant holds
    // something other than an image.
    ASSERT_TRUE(std::holds_alternative<QImage>(carbon->baseColor));
    ASSERT_TRUE(std::holds_alternative<QImage>(carbon->normalMap));
    ASSERT_TRUE(std::holds_alternative<QImage>(carbon->roughness));
    EXPECT_EQ(bytesOf(std::get<QImage>(carbon->baseColor)), baked.albedoRGBA);
    EXPECT_EQ(bytesOf(std::get<QImage>(carbon->normalMap)), baked.normalRGBA);
    EXPECT_EQ(bytesOf(std::get<QImage>(carbon->roughness)), baked.roughnessRGBA);
    EXPECT_EQ(carbon->normalIntensity, 0.85);
    EXPECT_EQ(carbon->metalness, (std::variant<double, QImage>{0.72}));

    using enum WeatheringMaterialPreset;
    // Only the first entry spells out std::pair: the element type is deduced from it, and the
    // braced entries convert to that type.
    for (const auto& [preset, metalness] : {std::pair{brushedTitanium, 0.72},
                                            {pouredConcrete, 0.08},
                                            {warmBrickHearth, 0.08},
                                            {flutedWalnut, 0.08},
                                            {artisanPorcelain, 0.08}}) {
        EXPECT_EQ(std::get<double>(Realism::makeWeatheredMaterial(preset, 8)->metalness),
                  metalness);
    }
}

TEST(MakeWeatheredMaterial, LeavesMapsItCannotMakeUnset) {
    // Dimension 0 bakes empty maps, and makeImage returns nothing for them, so the properties keep
    // the values of a new material.
    const auto empty = Realism::makeWeatheredMaterial(WeatheringMaterialPreset::pouredConcrete, 0);
    EXPECT_EQ(empty->baseColor, (std::variant<Color, QImage>{Color{1, 1, 1, 1}}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(empty->normalMap));
    EXPECT_EQ(empty->normalIntensity, 1.0);
    EXPECT_EQ(empty->roughness, (std::variant<double, QImage>{0.5}));
    // Metalness is a plain number rather than a map, so it is set even when nothing could be
    // baked.
    EXPECT_EQ(std::get<double>(empty->metalness), 0.08);
}

TEST(AttachNeuralRadianceBounceLight, ReplacesItsOwnDirectChild) {
    Scene scene;
    auto group = Node::make("group");
    // Has the bounce light's name but sits one level too deep, so it must survive both calls.
    auto nested = Node::make(std::string(Realism::bounceLightNodeName));
    group->addChild(nested);
    scene.rootNode()->addChild(group);

    const RadianceFloat3 emitter{0, 3.8f, 0}, warm{0.24f, 0.78f, 1}, sky{0.86f, 0.18f, 0.72f};
    Realism::attachNeuralRadianceBounceLight(scene, emitter, warm, sky, 260);
    // Kept so that the old node can be told apart from its replacement and checked for detachment.
    const auto first = scene.rootNode()->childNamed(Realism::bounceLightNodeName);
    Realism::attachNeuralRadianceBounceLight(scene, emitter, warm, sky, 260);

    const auto& children = scene.rootNode()->children();
    // The group plus one bounce light; a second call that only added would leave three. The
    // assertion also guards the indexing below.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], group);
    EXPECT_EQ(nested->parent(), group);  // deeper namesakes are not the bounce light
    const auto bounce = children[1];
    EXPECT_NE(bounce, first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(bounce->name, Realism::bounceLightNodeName);
    EXPECT_EQ(bounce->position, (Vec3{}));
    ASSERT_NE(bounce->light, nullptr);
    EXPECT_EQ(bounce->light->type, LightType::ambient);
    EXPECT_EQ(bounce->light->intensity, 260.0);
    const auto fill =
        OrvaneNeuralRadianceCache::computeSceneBounceFill(emitter, warm, sky, {0, 1.4f, 0});
    // The same inputs must give exactly the same fill. The looser checks that follow compare with
    // fixed numbers, so they also notice a change in the cache itself, which would alter both
    // sides here.
    EXPECT_EQ(bounce->light->color, (Color{fill[0], fill[1], fill[2], 1.0}));
    EXPECT_NEAR(bounce->light->color.r, 0.53, 0.005);
    EXPECT_NEAR(bounce->light->color.g, 0.21, 0.006);
    EXPECT_NEAR(bounce->light->color.b, 0.59, 0.005);
}

TEST(MicroDetailFragment, IsTheSurfaceModifierText) {
    // Strength 1.0 is lowered to 0.45, and 0.45 * 0.4 gives the roughness factor 0.18. The other
    // numbers derive from 16 and 0.16: 16 * 0.85 = 13.6, 16 * 2.1 = 33.6, 16 * 1.65 = 26.4 and
    // 0.16 * 0.35 = 0.056. Products are taken in single precision and written with the digits that
    // result, hence 0.055999998 and 0.17999999.
    EXPECT_EQ(Realism::microDetailFragment(WeatheringMaterialPreset::brushedTitanium, 1.0f),
              "#pragma body\n"
              "vec3 wp = (scn_node.modelTransform * vec4(_surface.position, 1.0)).xyz;\n"
              "float g1 = sin(wp.x * 16.0 + cos(wp.z * 13.6)) * 0.5 + 0.5;\n"
              "float g2 = sin((wp.x + wp.y * 1.35) * 33.6 - wp.z * 26.4) * 0.5 + 0.5;\n"
              "float cavity = mix(1.0 - 0.16, 1.0 + 0.055999998, g1 * 0.62 + g2 * 0.38);\n"
              "_surface.diffuse.rgb *= mix(1.0, cavity, 0.45);\n"
              "_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.17999999, 0.08, "
              "0.94);");
}

TEST(MicroDetailFragment, WritesEachPresetsNumbers) {
    using enum WeatheringMaterialPreset;
    struct Row {
        WeatheringMaterialPreset preset;
        // The digits in a name are the factor applied to f or c: f085 is f * 0.85, f21 is f * 2.1,
        // f165 is f * 1.65 and c035 is c * 0.35. For flutedWalnut, 11.5 * 0.85 is 9.775, written
        // 9.775001 in single precision. Whole numbers keep their ".0".
        const char *f, *f085, *f21, *f165, *c, *c035;
    };
    const Row rows[] = {
        {brushedTitanium, "16.0", "13.6", "33.6", "26.4", "0.16", "0.055999998"},
        {pouredConcrete, "7.2", "6.12", "15.119999", "11.879999", "0.24", "0.084"},
        {warmBrickHearth, "9.0", "7.65", "18.9", "14.849999", "0.26", "0.091"},
        {flutedWalnut, "11.5", "9.775001", "24.15", "18.975", "0.2", "0.07"},
        {carbonFiberWeave, "20.0", "17.0", "42.0", "33.0", "0.18", "0.063"},
        {artisanPorcelain, "6.0", "5.1000004", "12.599999", "9.9", "0.1", "0.035"},
    };
    for (const auto& r : rows) {
        const std::string text = Realism::microDetailFragment(r.preset, 0.3f);
        const std::string expected =
            std::string("float g1 = sin(wp.x * ") + r.f + " + cos(wp.z * " + r.f085 +
            ")) * 0.5 + 0.5;\nfloat g2 = sin((wp.x + wp.y * 1.35) * " + r.f21 + " - wp.z * " +
            r.f165 + ") * 0.5 + 0.5;\nfloat cavity = mix(1.0 - " + r.c + ", 1.0 + " + r.c035 + ", ";
        // The match ends before the strength is used, so these rows depend on the preset alone.
        EXPECT_NE(text.find(expected), std::string::npos)
            << WeatheringMaterialPresets::rawValue(r.preset) << "\n"
            << text;
    }
}

TEST(MicroDetailFragment, LimitsTheStrength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        float strength;
        // Starts at the strength as written and runs on to the roughness factor, which is 0.4
        // times it: 0.3 gives 0.12, written 0.120000005. Both places must use the limited value.
        std::string tail;
    } cases[] = {
        {"the floor", 0.05f,
         "0.05);\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.020000001"},
        {"zero, raised to the floor", 0.0f,
         "0.05);\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.020000001"},
        {"negative, raised to the floor", -3.0f,
         "0.05);\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.020000001"},
        {"within", 0.3f,
         "0.3);\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.120000005"},
        {"the ceiling", 0.45f,
         "0.45);\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.17999999"},
        {"above, lowered to the ceiling", 1.0f,
         "0.45);\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.17999999"},
        {"not a number, taken as the ceiling", nan,
         "0.45);\n_surface.roughness = clamp(_surface.roughness + (0.5 - g2) * 0.17999999"},
    };
    for (const auto& [what, strength, tail] : cases) {
        const auto text =
            Realism::microDetailFragment(WeatheringMaterialPreset::flutedWalnut, strength);
        // The surrounding text anchors the tail on both sides, so a longer number beginning or
        // ending with the same digits cannot match.
        EXPECT_NE(text.find("mix(1.0, cavity, " + tail + ", 0.08, 0.94);"), std::string::npos)
            << what << "\n"
            << text;
    }
}

TEST(ApplyTriplanarMicroDetail, InstallsOnceAndKeepsOtherModifiers) {
    Material material;
    material.shaderModifiers[ShaderModifierEntryPoint::geometry] = "// wobble";
    Realism::applyTriplanarMicroDetail(material, WeatheringMaterialPreset::brushedTitanium, 1.0f);
    const auto installed = material.shaderModifiers;
    // Installed with 1.0 but expected with 0.45: both are limited to the same strength and give
    // the same text.
    EXPECT_EQ(installed.at(ShaderModifierEntryPoint::surface),
              Realism::microDetailFragment(WeatheringMaterialPreset::brushedTitanium, 0.45f));
    EXPECT_EQ(installed.at(ShaderModifierEntryPoint::geometry), "// wobble");

    // Preset and strength both differ from the first call, so an overwritten modifier could not go
    // unnoticed.
    Realism::applyTriplanarMicroDetail(material, WeatheringMaterialPreset::artisanPorcelain, 0.1f);
    EXPECT_EQ(material.shaderModifiers, installed);
}

TEST(EnhanceHierarchy, TouchesEveryPhysicallyBasedMaterialOfTheSubtree) {
    const auto pbr = [] { return Material::make(LightingModel::physicallyBased); };
    const auto unlit = Material::make(LightingModel::constant);
    // Used by two nodes, so the walk meets it twice. The second visit finds a surface modifier
    // already there and leaves it.
    const auto shared = pbr();
    const auto rootOwn = pbr(), deepFirst = pbr(), deepSecond = pbr(), outside = pbr();
    auto root = nodeWith({rootOwn});
    // The walk must pass through a node without geometry to reach the materials below it.
    auto middle = Node::make();  // no geometry
    // The unlit material sits between physically based ones, so it must be skipped without ending
    // the loop.
    auto deep = nodeWith({deepFirst, unlit, deepSecond, shared});
    auto sibling = nodeWith({shared});
    root->addChild(middle);
    middle->addChild(deep);
    root->addChild(sibling);
    // The walk starts at root and only goes down; a material on its parent must stay as it was.
    auto parent = nodeWith({outside});
    parent->addChild(root);

    Realism::enhanceHierarchy(*root, WeatheringMaterialPreset::pouredConcrete, 0.2f);
    const auto fragment =
        Realism::microDetailFragment(WeatheringMaterialPreset::pouredConcrete, 0.2f);
    for (const auto& m : {rootOwn, deepFirst, deepSecond, shared})
        EXPECT_EQ(m->shaderModifiers.at(ShaderModifierEntryPoint::surface), fragment);
    EXPECT_TRUE(unlit->shaderModifiers.empty());
    EXPECT_TRUE(outside->shaderModifiers.empty());
}

}  // namespace
