#pragma once

#include <QMatrix4x4>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "render/BeamStage.h"
#include "render/QuickObjectFactory.h"
#include "scene/Scene.h"

class QColor;
class QImage;
class QUrl;

namespace orvane::platform {

// A scene colour as Qt's, each channel clamped to [0, 1].
[[nodiscard]] QColor toQColor(const orvane::scene::Color& color);

// What stands in for a scene material in Qt Quick 3D: the principled material (lit, or unlit for
// constant shading), a haze-beam custom material for additive blending (a cone-filling one on
// cones), a shaded custom material running a translated surface shader modifier, or a custom
// material showing the pools of light of the stage's beams (lit or unlit) on a beam catcher.
enum class MaterialKind {
    principled,
    unlit,
    beam,
    coneBeam,
    surfaceModifier,
    catcher,
    unlitCatcher
};

// The kind a material maps to on shapes other than cones, in a scene with beams to catch.
[[nodiscard]] MaterialKind kindOf(const orvane::scene::Material& material);

// One scene material mirrored as a Qt Quick 3D material, with the textures holding its maps and
// the plain values last pushed to it.
struct MaterialMirror {
    MaterialMirror() = default;
    MaterialMirror(const MaterialMirror&) = delete;
    MaterialMirror& operator=(const MaterialMirror&) = delete;
    ~MaterialMirror();

    std::shared_ptr<orvane::scene::Material> source;
    MaterialKind kind = MaterialKind::principled;
    std::vector<QuickObject> textures;
    QuickObject object;  // null when Qt Quick 3D refused the material
    std::optional<orvane::scene::Color> color;
    std::optional<double> roughness;
    std::optional<double> metalness;
    // The beam stage's slots last pushed: beams on a catcher, catchers on a cone beam.
    std::vector<std::optional<QMatrix4x4>> stageSlots;
    std::optional<QVector4D> cutPlane;  // a cone beam's, last pushed
};

// The mirrored materials of one scene, shared by every model that draws with the same scene
// material (and, for beams on cones, the same cone shape). A mirror lives while a model holds it;
// the cache only remembers it. Maps, lighting model, blending and shader modifiers are read when a
// material is first mirrored; pushAll() carries the values that animate. GUI thread only.
class MaterialMirrors final {
public:
    // Creates objects through `factory` under `holder` (a node outside every model's subtree);
    // both must outlive this cache and every mirror it hands out.
    MaterialMirrors(QuickObjectFactory& factory, QQuick3DObject* holder);
    ~MaterialMirrors();
    MaterialMirrors(const MaterialMirrors&) = delete;
    MaterialMirrors& operator=(const MaterialMirrors&) = delete;

    // The mirror of `material` drawn on `cone` when the geometry is one (null otherwise): the
    // cached one while it lives, else a new one with its current values pushed.
    [[nodiscard]] std::shared_ptr<MaterialMirror> mirror(
        const std::shared_ptr<orvane::scene::Material>& material, const orvane::scene::Cone* cone);

    // The number of beams a catcher's shader is made for and of catchers a cone beam's shader
    // clips against (each clamped to its slots), for the materials mirrored from now on. With no
    // beams, catching materials are mirrored as plain ones.
    void setStageSize(int beams, int catchers);

    // Pushes the colour, roughness and metalness values that changed to every live mirror.
    void pushAll() const;

    // Pushes the stage's beams to every live catcher and its catchers to every live cone beam,
    // the slots that changed only. Beams and catchers beyond the shaders' counts are left out.
    void pushStage(const BeamStage& stage) const;
    // Pushes `plane` as where the cone beam `mirror` stops, when it changed.
    static void pushCut(MaterialMirror& mirror, const QVector4D& plane);

    // Forgets the mirrors no model holds any more.
    void dropExpired();

private:
    std::shared_ptr<MaterialMirror> mirrorMaterial(
        const std::shared_ptr<orvane::scene::Material>& material);
    std::shared_ptr<MaterialMirror> mirrorConeBeam(
        const std::shared_ptr<orvane::scene::Material>& material, const orvane::scene::Cone& cone);
    void buildBeam(MaterialMirror& mirror);
    void buildSurfaceModifier(MaterialMirror& mirror);
    void buildUnlitCatcher(MaterialMirror& mirror);
    void buildPrincipled(MaterialMirror& mirror);
    QQuick3DObject* texture(MaterialMirror& mirror, const QImage& image);
    QUrl shaderUrl(const QString& text, const char* suffix);
    QUrl fileUrl(const QByteArray& bytes, const char* suffix);

    QuickObjectFactory& factory_;
    QQuick3DObject* holder_;
    QTemporaryDir files_;  // the shaders and mipmapped maps its materials load
    int stageBeams_ = 0;
    int stageCatchers_ = 0;
    std::unordered_map<const orvane::scene::Material*, std::weak_ptr<MaterialMirror>> materials_;
    // Beams filling cones, one per material and cone shape: the shader needs the shape.
    std::map<std::tuple<const orvane::scene::Material*, float, float, float>,
             std::weak_ptr<MaterialMirror>>
        coneBeams_;
};

}  // namespace orvane::platform
