#pragma once

#include <QString>

#include <string_view>

// Shader text for the custom materials that stand in for scene materials Qt Quick 3D's built-in
// materials cannot express. Uniform names match the properties BeamMaterial.qml,
// ConeBeamMaterial.qml and SurfaceMaterial.qml declare.
namespace orvane::platform::shaders {

// A light beam in haze on a shape other than a cone, unshaded, drawn with one-one blending:
// `beamColor` (rgb and alpha) scaled by alpha, fading softly toward the silhouette and toward the
// far end (texture v = 1).
[[nodiscard]] QString beamVertex();
[[nodiscard]] QString beamFragment();

// A light beam in haze filling a cone, drawn over its front faces only with one-one blending,
// depth test on and depth writes off. `coneShape` is the cone as built (top radius, bottom
// radius, height along y, cos² of its half angle). Each fragment intersects its view ray with
// the cone analytically and integrates, in closed form, the light scattered toward the eye
// along the chord, the beam's light spreading from the apex and thinning with distance, so the
// beam has real thickness, soft silhouettes and a far end that fades out instead of a rim.
// `beamColor` rgb is the light's colour, its alpha the haze's density. The chord also ends where
// the ray enters one of the first `catchers` boxes `orvaneCatcher0`... (mat4s taking world space
// to each box's cube [-1, 1]^3, see BeamStage.h), so a beam stops on what it is aimed at, and
// nothing scatters on the far side of the plane `beamCut` (normal, offset) where the beam lands.
// Both stages of one material are made for the same `catchers`: the vertex stage hands each box's
// view of the fragment on.
[[nodiscard]] QString coneBeamVertex(int catchers);
[[nodiscard]] QString coneBeamFragment(int catchers);

// Which baked maps a physically based material carries.
struct SurfaceMaps {
    bool baseColor = false;
    bool normal = false;
    bool roughness = false;
    bool metalness = false;
};

// The vertex stage of every translated surface modifier: hands the world position on.
[[nodiscard]] QString surfaceVertex();

// A shaded fragment stage that samples the material's values and maps into a surface record,
// runs the surface modifier on it and lights the result. The modifier speaks the scene graph's
// dialect: `#pragma body` separates declarations from the body, `_surface.position` is the
// world position once multiplied by `scn_node.modelTransform`, and the body may change
// `_surface.diffuse` (rgba), `_surface.roughness`, `_surface.metalness` and `_surface.normal`.
// With `poolBeams` above 0 the surface also shows the pools of light of the beams in uniforms
// `orvaneBeam0`... (mat4s, see BeamStage.h) as emitted light; an empty modifier gives a plain
// physically based surface with pools.
[[nodiscard]] QString surfaceFragment(std::string_view surfaceModifier, SurfaceMaps maps,
                                      int poolBeams = 0);

// An unlit surface of colour `orvaneBaseColor` (light it gives off, as an LED wall does) that
// also reflects the pools of light of the first `poolBeams` (at least 1) beams in `orvaneBeam0`...
[[nodiscard]] QString unlitCatcherVertex();
[[nodiscard]] QString unlitCatcherFragment(int poolBeams);

}  // namespace orvane::platform::shaders
