/*
 * Exercises the node graph, its rotations, the scene defaults and mesh validation. Graph tests
 * each build their own Tree, so one test's moves and removals can't reach another. Rotations are
 * mostly judged by where they send axis vectors, which ties lookAt, the Euler order and the
 * quaternion conversion together: a change of convention in just one of them shows up here.
 */
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "scene/Scene.h"

namespace {

using namespace orvane::scene;

constexpr float halfPi = std::numbers::pi_v<float> / 2;

// Compares with a tolerance because single-precision sines and cosines of quarter turns miss 0 and
// 1 by tiny amounts.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Divides by the length, so `v` must not be zero; every look-at case therefore has distinct
// endpoints.
Vec3 normalised(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return v * (1.0f / length);
}

// root ─ a ─ a1 ─ deep("x")
//      │    └ a2("x")
//      └ b("x")
struct Tree {
    // The fixture holds its own reference to each node, so a node taken out of the graph stays
    // alive for later checks.
    std::shared_ptr<Node> root = Node::make("root");
    std::shared_ptr<Node> a = Node::make("a");
    std::shared_ptr<Node> a1 = Node::make("a1");
    std::shared_ptr<Node> deep = Node::make("x");
    std::shared_ptr<Node> a2 = Node::make("x");
    std::shared_ptr<Node> b = Node::make("x");
    // The order of these calls sets the child order that the search and walk tests expect. Three
    // nodes share the name "x" at different depths, so a search shows which one it meets first.
    Tree() {
        root->addChild(a);
        a->addChild(a1);
        a1->addChild(deep);
        a->addChild(a2);
        root->addChild(b);
    }
};

TEST(Node, AddChildReparentsAndRemovalDetaches) {
    Tree t;
    EXPECT_EQ(t.b->parent(), t.root);
    t.a1->addChild(t.b);  // moves, never duplicates
    EXPECT_EQ(t.b->parent(), t.a1);
    EXPECT_EQ(t.root->children(), (std::vector{t.a}));
    EXPECT_EQ(t.a1->children(), (std::vector{t.deep, t.b}));

    t.deep->removeFromParent();
    EXPECT_EQ(t.deep->parent(), nullptr);
    EXPECT_EQ(t.a1->children(), (std::vector{t.b}));
    t.deep->removeFromParent();  // already detached: nothing happens
    EXPECT_EQ(t.deep->parent(), nullptr);

    t.a->removeAllChildren();
    EXPECT_TRUE(t.a->children().empty());
    EXPECT_EQ(t.a1->parent(), nullptr);
    EXPECT_EQ(t.a2->parent(), nullptr);
    EXPECT_EQ(t.a1->children(), (std::vector{t.b}));  // grandchildren stay with their parents
}

TEST(Node, RefusesCycles) {
    Tree t;
    // The walk up from a1 meets a, so the call is refused before anything is detached; the two
    // checks after the refusals confirm the tree is intact.
    EXPECT_FALSE(t.a1->addChild(t.a));
    EXPECT_FALSE(t.a->addChild(t.a));
    EXPECT_FALSE(t.a->addChild(nullptr));
    EXPECT_EQ(t.a->parent(), t.root);
    EXPECT_EQ(t.a->children(), (std::vector{t.a1, t.a2}));
}

TEST(Node, ChildNamedLooksOneLevelDescendantNamedDepthFirst) {
    Tree t;
    EXPECT_EQ(t.root->childNamed("x"), t.b);
    EXPECT_EQ(t.root->childNamed("a1"), nullptr);
    EXPECT_EQ(t.root->descendantNamed("x"), t.deep);  // depth first: a's subtree before b
    EXPECT_EQ(t.a->descendantNamed("x"), t.deep);
    EXPECT_EQ(t.root->descendantNamed("root"), nullptr);  // the node itself is not searched
    EXPECT_EQ(t.root->descendantNamed("missing"), nullptr);
    EXPECT_EQ(Node::make()->descendantNamed(""), nullptr);
    // Without a name a1 holds an empty optional, which compares unequal to any string, even "".
    t.a1->name.reset();
    EXPECT_EQ(t.root->descendantNamed(""), nullptr);  // unnamed is not the empty name
}

TEST(Node, WalkVisitsSelfThenDescendantsInOrder) {
    Tree t;
    std::vector<Node*> visited;
    t.root->walk([&](Node& n) { visited.push_back(&n); });
    EXPECT_EQ(visited, (std::vector<Node*>{t.root.get(), t.a.get(), t.a1.get(), t.deep.get(),
                                           t.a2.get(), t.b.get()}));
}

TEST(Node, EulerAnglesApplyZThenYThenX) {
    // z first turns +x onto +y; x then turns +y onto +z. The other order would leave +y.
    const auto q = Quaternion::fromEulerAngles({halfPi, 0.0f, halfPi});
    expectNear(q.rotate({1, 0, 0}), {0, 0, 1});
    // A positive quarter turn about y carries -z to -x, the sense lookAt relies on when it derives
    // its y angle.
    expectNear(Quaternion::fromEulerAngles({0, halfPi, 0}).rotate({0, 0, -1}), {-1, 0, 0});
    expectNear(Quaternion::fromEulerAngles({0, 0, 0}).rotate({1, 2, 3}), {1, 2, 3});
}

// Checks the resulting directions rather than the angles, since different Euler triples can
// describe the same rotation.
TEST(Node, LookAtPointsMinusZAtTargetKeepingUpRight) {
    struct Case {
        const char* what;
        Vec3 from, to;
    };
    // Looking along -x makes cosB 0 and takes the gimbal-lock branch. The target just below the x
    // axis has a slope of 0.00025, so cosB is about 0.00025, far above 1e-12, and the ordinary
    // branch must cope close to the lock. Straight down uses the substitute up vector.
    const Case cases[] = {
        {"a stage camera", {6.2f, 4.4f, 12.2f}, {0, 2, 0}},
        {"a key light", {5, 9, 8}, {0, 1, 0}},
        {"along the x axis, where Euler angles lock", {0, 0, 0}, {-3, 0, 0}},
        {"just below the x axis", {0, 0, 0}, {4, -1e-3f, 0}},
        {"straight down", {0, 5, 0}, {0, 0, 0}},
        {"backwards", {1, 2, 3}, {1, 2, 10}},
    };
    for (const auto& [what, from, to] : cases) {
        SCOPED_TRACE(what);
        auto node = Node::make();
        node->position = from;
        node->lookAt(to);
        const auto q = node->orientation();
        expectNear(q.rotate({0, 0, -1}), normalised(to - from));
        const Vec3 right = q.rotate({1, 0, 0});
        const Vec3 up = q.rotate({0, 1, 0});
        // Looking straight down leaves the node's up axis horizontal, so up.y is about 0 and the
        // upright checks apply only to the other cases.
        if (std::abs(normalised(to - from).y) < 0.99f) {
            EXPECT_NEAR(right.y, 0.0f, 1e-5f) << from.x << ' ' << to.x;  // no roll
            EXPECT_GT(up.y, 0.0f);
        }
    }
    auto node = Node::make();
    node->eulerAngles = {0.1f, 0.2f, 0.3f};
    // lookAt returns before dividing by the zero distance, so the angles can be compared exactly.
    node->lookAt(node->position);  // no direction: unchanged
    EXPECT_EQ(node->eulerAngles, (Vec3{0.1f, 0.2f, 0.3f}));
}

TEST(Scene, HasAFixedRootAndOpaqueBlackBackground) {
    Scene scene;
    const auto root = scene.rootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(scene.rootNode(), root);
    EXPECT_EQ(scene.background, (Color{0, 0, 0, 1}));
}

TEST(Mesh, ValidityChecksAttributeCountsAndIndices) {
    Mesh triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.indices = {0, 1, 2};
    EXPECT_TRUE(triangle.isValid());
    // No indices is a whole number of triangles, and there is no index to be out of range.
    EXPECT_TRUE(Mesh{}.isValid());

    auto withNormals = triangle;
    // Two normals for three vertices: an attribute must be absent or complete.
    withNormals.normals = {{0, 0, 1}, {0, 0, 1}};
    EXPECT_FALSE(withNormals.isValid());
    auto withUvs = triangle;
    withUvs.textureCoordinates = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_TRUE(withUvs.isValid());
    auto badIndex = triangle;
    badIndex.indices = {0, 1, 3};
    EXPECT_FALSE(badIndex.isValid());
    auto partial = triangle;
    // Both indices are in range, so only the whole-triangle rule can reject this mesh.
    partial.indices = {0, 1};
    EXPECT_FALSE(partial.isValid());
}

}  // namespace
