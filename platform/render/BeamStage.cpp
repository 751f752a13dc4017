#include "render/BeamStage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::platform {
namespace {

// Where the pool reaches full strength, as a share of the cone's radius: the beam itself shades
// off over the outer half of its radius, and its pool softens the same way.
constexpr double poolCore = 0.35;

double squaredCosine(double tangent) {
    return 1.0 / (1.0 + tangent * tangent);
}

float linear(double channel) {
    return static_cast<float>(orvane::scene::linearChannel(channel));
}

}  // namespace

void BeamStage::addBeam(const QMatrix4x4& world, const orvane::scene::Cone& cone,
                        const orvane::scene::Color& color) {
    // The same apex and spread the beam's own vertex shader derives from the cone.
    const double height = std::max(static_cast<double>(cone.height), 1e-4);
    const double spread =
        std::max(static_cast<double>(cone.bottomRadius - cone.topRadius), 1e-4) / height;
    const double apexAboveTop = cone.topRadius / spread;
    const QVector3D apex =
        world.map(QVector3D(0.0f, static_cast<float>(0.5 * height + apexAboveTop), 0.0f));
    const QVector3D axis = world.mapVector(QVector3D(0.0f, -1.0f, 0.0f)).normalized();
    QMatrix4x4 packed;
    packed.setColumn(0, QVector4D(apex, static_cast<float>(std::max(color.a, 0.0))));
    packed.setColumn(1, QVector4D(axis, static_cast<float>(squaredCosine(spread))));
    packed.setColumn(2, QVector4D(linear(color.r), linear(color.g), linear(color.b),
                                  static_cast<float>(squaredCosine(poolCore * spread))));
    packed.setColumn(3, QVector4D());
    beams.push_back(packed);
}

void BeamStage::addCatcher(const QMatrix4x4& world, const orvane::scene::Box& box) {
    if (!(box.width > 0.0f && box.height > 0.0f && box.length > 0.0f)) return;
    QMatrix4x4 toWorld = world;
    toWorld.scale(0.5f * box.width, 0.5f * box.height, 0.5f * box.length);
    bool invertible = false;
    const QMatrix4x4 toCube = toWorld.inverted(&invertible);
    if (invertible) catchers.push_back(toCube);
}

QVector4D BeamStage::cutPlane(std::size_t beam) const {
    const QVector4D none(0.0f, 0.0f, 0.0f, 1.0f);
    if (beam >= beams.size()) return none;
    const QVector3D apex = beams[beam].column(0).toVector3D();
    const QVector3D axis = beams[beam].column(1).toVector3D();
    float nearest = std::numeric_limits<float>::infinity();
    QVector4D plane = none;
    for (const QMatrix4x4& toCube : catchers) {
        // The slab test of the axis against the cube, remembering which face it enters by.
        const QVector3D origin = toCube.map(apex);
        const QVector3D direction = toCube.mapVector(axis);
        float enter = -std::numeric_limits<float>::infinity();
        float leave = std::numeric_limits<float>::infinity();
        int face = -1;
        float side = 0.0f;
        for (int k = 0; k < 3; ++k) {
            if (std::abs(direction[k]) < 1e-7f) {
                if (std::abs(origin[k]) > 1.0f) enter = leave + 1.0f;  // parallel and outside
                continue;
            }
            const float t0 = (-1.0f - origin[k]) / direction[k];
            const float t1 = (1.0f - origin[k]) / direction[k];
            if (std::min(t0, t1) > enter) {
                enter = std::min(t0, t1);
                face = k;
                side = t0 < t1 ? -1.0f : 1.0f;
            }
            leave = std::min(leave, std::max(t0, t1));
        }
        // A beam whose apex is inside a catcher is caught by nothing in particular.
        if (face < 0 || !(enter > 0.0f) || enter > leave || enter >= nearest) continue;
        nearest = enter;
        // The face side * x_k = 1 in cube space is the plane (side e_k, -1) there; planes map
        // to world space by the transpose of the point map.
        QVector4D cubePlane;
        cubePlane[face] = side;
        cubePlane[3] = -1.0f;
        QVector4D world = toCube.transposed().map(cubePlane);
        const float length = world.toVector3D().length();
        if (!(length > 0.0f)) continue;
        world /= length;
        // Outward from the box is toward the apex; the cube plane as written is positive
        // outside the face already.
        plane = world;
    }
    return plane;
}

}  // namespace orvane::platform
