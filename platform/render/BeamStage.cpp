#include "render/BeamStage.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform {
namespace {

// Where the pool reaches full strength, as a share of the cone's radius: the beam itself shades
// off over the outer half of its radius, and its pool softens the same way.
constexpr double poolCore = 0.35;

double squaredCosine(double tangent) {
    return 1.0 / (1.0 + tangent * tangent);
}

float linear(double channel) {
    return static_cast<float>(std::pow(std::clamp(channel, 0.0, 1.0), 2.2));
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

}  // namespace orvane::platform
