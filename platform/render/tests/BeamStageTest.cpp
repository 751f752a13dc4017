#include <gtest/gtest.h>

#include <QMatrix4x4>
#include <QQuaternion>

#include <cmath>
#include <numbers>

#include "render/BeamStage.h"
#include "scene/Quaternion.h"

namespace {

using orvane::platform::BeamStage;
using namespace orvane::scene;

// The stage as the rig builds it: a deck, an LED backdrop behind it, heads on a truss above.
constexpr Box deck{9.6f, 0.65f, 5.2f, 0.04f};
constexpr Vec3 deckAt{0.0f, 0.325f, 0.0f};
constexpr Box backdrop{6.4f, 3.1f, 0.12f, 0.03f};
constexpr Vec3 backdropAt{0.0f, 2.55f, -2.05f};
constexpr Cone beam{0.07f, 0.85f, 5.4f};
constexpr float coneBelowHead = 2.7f;

QMatrix4x4 placed(Vec3 position, Vec3 euler = {}) {
    QMatrix4x4 m;
    m.translate(position.x, position.y, position.z);
    const Quaternion q = Quaternion::fromEulerAngles(euler);
    m.rotate(QQuaternion(q.w, q.x, q.y, q.z));
    return m;
}

struct Aim {
    const char* name;
    Vec3 head;
    Vec3 euler;
    // The plane the beam should land on: its unit normal and offset, or none.
    QVector4D plane;
};

// Where each head's beam lands follows from the pose alone: straight down onto the deck, tipped
// back onto the backdrop's face, tipped forward onto the deck in front, up into nothing, and
// swung sideways past the deck's edge.
const Aim aims[] = {
    {"down", {0.5f, 4.55f, -0.25f}, {0.0f, 0.0f, 0.0f}, {0, 1, 0, -0.65f}},
    {"back onto the backdrop", {-1.5f, 4.55f, -0.25f}, {0.5f, 0.0f, 0.0f}, {0, 0, 1, 1.99f}},
    {"forward", {1.5f, 4.55f, -0.25f}, {-0.6f, 0.0f, 0.0f}, {0, 1, 0, -0.65f}},
    {"up", {0.0f, 4.55f, -0.25f}, {std::numbers::pi_v<float>, 0.0f, 0.0f}, {0, 0, 0, 1}},
    {"past the deck", {2.5f, 4.55f, -0.25f}, {0.0f, 0.0f, 1.2f}, {0, 0, 0, 1}},
};

TEST(BeamStageTest, EachBeamLandsOnThePlaneItsPoseAimsAt) {
    for (const Aim& aim : aims) {
        SCOPED_TRACE(aim.name);
        BeamStage stage;
        stage.addCatcher(placed(deckAt), deck);
        stage.addCatcher(placed(backdropAt), backdrop);
        QMatrix4x4 cone = placed(aim.head, aim.euler);
        cone.translate(0.0f, -coneBelowHead, 0.0f);
        stage.addBeam(cone, beam, Color{1.0, 0.5, 0.0, 0.3});
        ASSERT_EQ(stage.beams.size(), 1u);

        // The axis is the head's -y turned by its pose; the apex sits above the lens on it.
        const Vec3 down = Quaternion::fromEulerAngles(aim.euler).rotate({0.0f, -1.0f, 0.0f});
        const QVector3D axis(down.x, down.y, down.z);
        const QVector3D apex = stage.beams[0].column(0).toVector3D();
        EXPECT_LT((stage.beams[0].column(1).toVector3D() - axis).length(), 1e-5f);
        const float lensToApex =
            beam.topRadius * beam.height / (beam.bottomRadius - beam.topRadius);
        EXPECT_LT(
            (apex - (QVector3D(aim.head.x, aim.head.y, aim.head.z) - lensToApex * axis)).length(),
            1e-4f);
        EXPECT_FLOAT_EQ(stage.beams[0](3, 0), 0.3f) << "the strength is the colour's alpha";
        EXPECT_NEAR(stage.beams[0](1, 2), std::pow(0.5f, 2.2f), 1e-5f) << "linear green";

        const QVector4D cut = stage.cutPlane(0);
        EXPECT_LT((cut - aim.plane).length(), 1e-4f)
            << cut.x() << " " << cut.y() << " " << cut.z() << " " << cut.w();
        if (aim.plane.toVector3D().isNull()) continue;
        // Where the axis meets that plane lies on the catcher's face: inside the face's cube
        // coordinates, on the side the light comes from.
        const QVector3D n = aim.plane.toVector3D();
        const float t =
            -(QVector3D::dotProduct(n, apex) + aim.plane.w()) / QVector3D::dotProduct(n, axis);
        const QVector3D centre = apex + t * axis;
        bool onAFace = false;
        for (const QMatrix4x4& toCube : stage.catchers) {
            const QVector3D c = toCube.map(centre);
            const float most = std::max({std::abs(c.x()), std::abs(c.y()), std::abs(c.z())});
            onAFace = onAFace || std::abs(most - 1.0f) < 1e-3f;
        }
        EXPECT_TRUE(onAFace) << "pool centre " << centre.x() << "," << centre.y() << ","
                             << centre.z();
    }
}

TEST(BeamStageTest, OutOfRangeAndFlatCasesCutNothing) {
    BeamStage stage;
    stage.addCatcher(placed({}), Box{1.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(stage.catchers.empty()) << "a box without volume catches nothing";
    EXPECT_EQ(stage.cutPlane(0), QVector4D(0, 0, 0, 1)) << "no such beam";
    // A head inside a catcher is caught by nothing in particular.
    stage.addCatcher(placed({}), Box{4.0f, 4.0f, 4.0f, 0.0f});
    stage.addBeam(placed({0.0f, 0.5f, 0.0f}), Cone{0.05f, 0.5f, 0.5f}, Color{1, 1, 1, 1});
    EXPECT_EQ(stage.cutPlane(0), QVector4D(0, 0, 0, 1));
}

}  // namespace
