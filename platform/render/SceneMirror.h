#pragma once

#include <memory>

#include "scene/Scene.h"

class QQuickItem;

namespace orvane::platform {

// Mirrors a kit scene into a Qt Quick 3D View3D and keeps the mirror current.
//
// The mirror builds one Qt Quick 3D node per scene node under the view's scene, with models for
// geometry (boxes, cones and meshes), lights and a perspective camera; the first camera node in
// walk order becomes the view's camera and the scene's background the view's clear colour. A
// subtree of opaque surfaces only (a loaded prop, the group of stacks) is drawn with one model
// per material look instead of one per node, built anew whenever anything inside it changes
// (see RigidBatch.h); its head node still moves as one.
// Ambient lights get no Qt Quick 3D light of their own (each such light is shaded for every
// fragment): their sum is the ambient colour of the first other light, or of one dark light.
// Materials map to Qt Quick 3D's principled material, unlit where the scene asks for constant
// shading; additive materials become a haze-beam custom material (on a cone, drawn over a
// 16-sided hull of it: its shader finds the true cone) and surface shader modifiers become shaded
// custom materials. Materials that catch beams become custom materials that also
// show each cone beam's pool of light, and each cone beam ends where it meets a catching box:
// every push hands them the beams' and catchers' world placement, colour and strength (see
// BeamStage.h); how many of each the shaders are made for is counted as the mirror is made.
// Maps, lighting models, blend settings, shader modifiers and shapes are read when a material or
// geometry is first mirrored; push() carries the values that animate. Reads nothing back. GUI
// thread only.
//
// How much of the look is drawn depends on what renders the view, which its render thread tells
// on its first frame: a software rasteriser gets no shadow maps and no multisampling, and the
// view renders inline in the window's pass over a background item of the mirror's (see
// ViewBackground: while the view covers its window, the window's clear draws the background and
// a grab of the view alone leaves it out); hardware gets shadow-casting lights as the scene says
// and 4x multisampling on the view's offscreen texture. Until the answer comes (and for the
// first frame) the view is drawn as for software.
class SceneMirror final {
public:
    // Mirrors `scene` into the Qt Quick 3D `view3D` (a View3D item created in QML). The scene
    // and the view must outlive the mirror.
    SceneMirror(QQuickItem* view3D, const orvane::scene::Scene& scene);
    ~SceneMirror();
    SceneMirror(const SceneMirror&) = delete;
    SceneMirror& operator=(const SceneMirror&) = delete;

    // Pushes every value that changed since the last push: node transforms, material colours,
    // alpha, roughness and metalness values, light colour, intensity and shadows, camera lens,
    // the background, and child lists (children no longer present are dropped with their
    // subtree, new ones are mirrored). A node whose geometry, light or camera object was replaced
    // gets that part rebuilt. Cheap when nothing changed.
    void push();

    // Draws the view as for a software rasteriser or as for hardware from the next push on,
    // whatever renders it: for measuring what each look costs.
    void setSoftwareLook(bool software);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::platform
