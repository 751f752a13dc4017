#pragma once

#include <QMatrix4x4>
#include <QVector4D>

#include <cstddef>

#include <vector>

#include "scene/Color.h"
#include "scene/Geometry.h"

// The beams of light in haze and the surfaces that catch them, in world space, packed as the
// uniforms the beam and catcher shaders read (see MaterialShaders.h). Built once per push from
// the mirrored nodes' world transforms; plain values, so the geometry is tested without a GPU.
namespace orvane::platform {

// How many beams a catcher's shader lights it with, and how many catchers a beam's shader clips
// against, at most: the slots CatcherMaterial.qml and ConeBeamMaterial.qml declare.
inline constexpr int beamSlots = 8;
inline constexpr int catcherSlots = 4;

struct BeamStage {
    // One mat4 per cone beam. Columns: apex (where the cone's sides meet) and the light's
    // strength (the beam colour's alpha; 0 is dark); the unit axis from the apex toward the
    // open end and the squared cosine of the cone's half angle (the pool's outer edge); the
    // light's colour in linear RGB and the squared cosine where the pool is at full strength;
    // zero.
    std::vector<QMatrix4x4> beams;
    // One mat4 per catching box: world space to the box's own cube [-1, 1]^3.
    std::vector<QMatrix4x4> catchers;

    // Adds the beam filling `cone` (shaped as the scene graph builds cones: centred on its
    // node's origin along y, the narrow top cap up) placed by `world`, in `color`.
    void addBeam(const QMatrix4x4& world, const orvane::scene::Cone& cone,
                 const orvane::scene::Color& color);
    // Adds `box` (centred on its node's origin) placed by `world` as a catcher. A box without
    // volume catches nothing and is left out.
    void addCatcher(const QMatrix4x4& world, const orvane::scene::Box& box);

    // Where beam `beam` (an index into `beams`) stops: the plane of the first catcher face its
    // axis meets, as (unit normal, offset) with the apex on the positive side, so a point p is
    // in the beam's light where dot(normal, p) + offset >= 0. (0, 0, 0, 1), which cuts nothing,
    // when the axis meets no catcher or the beam is not in `beams`.
    [[nodiscard]] QVector4D cutPlane(std::size_t beam) const;

    friend bool operator==(const BeamStage&, const BeamStage&) = default;
};

}  // namespace orvane::platform
