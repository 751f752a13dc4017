#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "RenderTestData.h"
#include "render/RigidBatch.h"
#include "scene/Node.h"

namespace {

using namespace orvane::scene;
using orvane::platform::buildRigidBatch;
using orvane::platform::headsRigidBatch;
using orvane::platform::RigidBatchKey;
using orvane::test::indicesOf;
using orvane::test::shapeNode;
using orvane::test::verticesOf;

std::shared_ptr<Material> plain(Color color) {
    auto material = Material::make(LightingModel::physicallyBased);
    material->baseColor = color;
    material->roughness = 0.4;
    return material;
}

// A prop as a loaded model brings it: a head with two cabinet boxes, the second drawn with a copy
// of the first one's material (as each load of a model brings its own), and a rigging box hanging
// under a turned group.
struct Prop {
    std::shared_ptr<Node> head = Node::make();
    std::shared_ptr<Material> cabinet = plain({0.03, 0.03, 0.035, 1});
    std::shared_ptr<Material> cabinetCopy = plain({0.03, 0.03, 0.035, 1});
    std::shared_ptr<Material> rigging = plain({0.45, 0.46, 0.48, 1});
    std::shared_ptr<Node> group = Node::make();
    std::shared_ptr<Node> hanging;

    Prop() {
        head->position = {5, 0, 0};  // the head's own place is not the batch's business
        head->addChild(shapeNode({0, 0.5f, 0}, Box{1, 1, 1, 0}, cabinet));
        head->addChild(shapeNode({0, 1.5f, 0}, Box{1, 1, 1, 0}, cabinetCopy));
        group->position = {0, 3, 0};
        group->eulerAngles = {0, 0, std::numbers::pi_v<float> / 2};  // x onto y
        hanging = shapeNode({1, 0, 0}, Box{0.2f, 0.2f, 0.2f, 0}, rigging);
        group->addChild(hanging);
        head->addChild(group);
    }
};

// The pieces land where their own transforms put them, in the head's space, and pieces whose
// materials agree in every value share one mesh.
TEST(RigidBatch, GathersThePiecesOfEachMaterialLookInTheHeadsSpace) {
    Prop prop;
    ASSERT_TRUE(headsRigidBatch(*prop.head));
    const auto groups = buildRigidBatch(*prop.head);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].material, prop.cabinet) << "the first piece's material draws the group";
    EXPECT_EQ(groups[1].material, prop.rigging);

    // Two unit boxes stacked from y = 0 to 2 around the head's origin.
    EXPECT_EQ(groups[0].vertices.boundsMin, QVector3D(-0.5f, 0, -0.5f));
    EXPECT_EQ(groups[0].vertices.boundsMax, QVector3D(0.5f, 2, 0.5f));
    // The rigging box sits 1 along the group's x, which the group's quarter turn about z lays
    // along the head's y: centred on (0, 4, 0).
    const QVector3D low = groups[1].vertices.boundsMin;
    const QVector3D high = groups[1].vertices.boundsMax;
    EXPECT_NEAR((low + high).x() / 2, 0.0f, 1e-5f);
    EXPECT_NEAR((low + high).y() / 2, 4.0f, 1e-5f);
    EXPECT_NEAR(high.y() - low.y(), 0.2f, 1e-5f);

    for (const auto& group : groups) {
        const auto vertices = verticesOf(group.vertices);
        const auto indices = indicesOf(group.vertices);
        ASSERT_FALSE(indices.empty());
        for (const std::uint32_t index : indices)
            ASSERT_LT(index, vertices.size()) << "each piece's indices follow its vertices";
    }
    EXPECT_EQ(indicesOf(groups[0].vertices).size(), 2 * 36u);
}

// What can and cannot be drawn as one: the batch keeps the picture only where every piece is an
// opaque surface drawn the same way wherever it stands.
TEST(RigidBatch, TakesOnlySubtreesOfOpaqueSurfaces) {
    struct Case {
        const char* what;
        std::function<void(Prop&)> change;
        bool batched;
    };
    const Case cases[] = {
        {"a plain prop", [](Prop&) {}, true},
        {"unlit pieces", [](Prop& p) { p.rigging->lightingModel = LightingModel::constant; }, true},
        {"a lamp in it", [](Prop& p) { p.group->light = Light::make(LightType::omni); }, false},
        {"a camera on it", [](Prop& p) { p.hanging->camera = Camera::make(); }, false},
        {"a translucent piece",
         [](Prop& p) {
             p.rigging->baseColor = Color{1, 1, 1, 0.5};
         },
         false},
        {"a beam of light", [](Prop& p) { p.rigging->blendMode = BlendMode::add; }, false},
        {"a surface catching beams", [](Prop& p) { p.cabinet->catchesBeams = true; }, false},
        {"a shader modifier",
         [](Prop& p) {
             p.rigging->shaderModifiers[ShaderModifierEntryPoint::surface] = "_surface.x;";
         },
         false},
        {"a piece without a material", [](Prop& p) { p.hanging->geometry->materials.clear(); },
         false},
        {"no pieces under it", [](Prop& p) { p.head->removeAllChildren(); }, false},
    };
    for (const Case& c : cases) {
        Prop prop;
        c.change(prop);
        EXPECT_EQ(headsRigidBatch(*prop.head), c.batched) << c.what;
    }
}

// A batch is built anew when anything inside it changes, and only then.
TEST(RigidBatch, ItsKeyTellsEveryChangeInside) {
    struct Case {
        const char* what;
        std::function<void(Prop&)> change;
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](Prop&) {}, true},
        {"the head moved",
         [](Prop& p) {
             p.head->position = {9, 9, 9};
         },
         true},
        {"a piece moved",
         [](Prop& p) {
             p.hanging->position = {2, 0, 0};
         },
         false},
        {"a group turned",
         [](Prop& p) {
             p.group->eulerAngles = {0.1f, 0, 0};
         },
         false},
        {"a colour changed",
         [](Prop& p) {
             p.cabinetCopy->baseColor = Color{1, 0, 0, 1};
         },
         false},
        {"a roughness changed", [](Prop& p) { p.rigging->roughness = 0.9; }, false},
        {"a material swapped", [](Prop& p) { p.hanging->geometry->materials = {p.cabinet}; },
         false},
        {"a shape swapped",
         [](Prop& p) {
             p.hanging->geometry = Geometry::make(Box{2, 2, 2, 0}, p.rigging);
         },
         false},
        {"a piece added",
         [](Prop& p) {
             p.group->addChild(shapeNode({}, Box{1, 1, 1, 0}, p.rigging));
         },
         false},
        {"a piece dropped", [](Prop& p) { p.hanging->removeFromParent(); }, false},
        {"a piece replaced by a new one",
         [](Prop& p) {
             p.hanging->removeFromParent();
             p.group->addChild(shapeNode({1, 0, 0}, Box{0.2f, 0.2f, 0.2f, 0}, p.rigging));
         },
         false},
        {"a lamp put in", [](Prop& p) { p.group->light = Light::make(LightType::omni); }, false},
    };
    for (const Case& c : cases) {
        Prop prop;
        const RigidBatchKey key(*prop.head);
        c.change(prop);
        EXPECT_EQ(key.matches(*prop.head), c.same) << c.what;
    }
}

}  // namespace
