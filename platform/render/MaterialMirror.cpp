/*
 * Turns scene materials into Qt Quick 3D materials and keeps their changing values up to date. A
 * lookup finds a living mirror in one of two weak caches, or picks a kind, builds the object from
 * a QML file with generated shaders and textures, pushes the plain values and remembers the
 * result. Shaders and mipmapped maps reach Qt Quick 3D as files in a temporary folder. Each mirror
 * records what was last pushed, so later pushes touch changed properties only. The stage size is
 * compiled into the shaders and must therefore be set before the materials that depend on it are
 * mirrored.
 */
#include "render/MaterialMirror.h"

#include <QtQuick3D/qquick3dobject.h>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlProperty>
#include <QUrl>
#include <QVector4D>

#include <algorithm>
#include <string>

#include "render/MaterialShaders.h"
#include "render/MipmapChain.h"

namespace orvane::platform {
namespace {

using orvane::scene::BlendMode;
using orvane::scene::Color;
using orvane::scene::LightingModel;
using orvane::scene::Material;
using orvane::scene::ShaderModifierEntryPoint;

// The texture inputs a translated surface modifier declares, one per baked map.
constexpr const char* surfaceMapInputs[] = {"orvaneBaseColorMap", "orvaneNormalMap",
                                            "orvaneRoughnessMap", "orvaneMetalnessMap"};

// Channels are not clamped, unlike in toQColor(): a shader gets a component of 2.5 as 2.5.
QVector4D toVector(const Color& c) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
            static_cast<float>(c.a)};
}

// The culling and depth writing the scene material asks for, as keys of Qt Quick 3D's material.
QVariantMap faceProperties(const Material& material) {
    return {
        {QStringLiteral("cullMode"),
         material.doubleSided ? QStringLiteral("NoCulling") : QStringLiteral("BackFaceCulling")},
        {QStringLiteral("depthDrawMode"), material.writesToDepthBuffer
                                              ? QStringLiteral("OpaqueOnlyDepthDraw")
                                              : QStringLiteral("NeverDepthDraw")},
    };
}

// Carries the material's plain values; a value given by a map stays with the map.
void pushMaterial(MaterialMirror& mirror) {
    // A refused material still has a mirror, just no object to write to.
    if (!mirror.object) return;
    const Material& m = *mirror.source;
    QObject* object = mirror.object.get();
    // With a map the colour becomes white, because the shader multiplies the two: white leaves the
    // map's texels as they are.
    const Color color = std::holds_alternative<Color>(m.baseColor) ? std::get<Color>(m.baseColor)
                                                                   : Color{1.0, 1.0, 1.0, 1.0};
    // The optional starts empty and so differs from every colour, which makes the first push go
    // through.
    if (mirror.color != color) {
        mirror.color = color;
        switch (mirror.kind) {
            case MaterialKind::beam:
            case MaterialKind::coneBeam: object->setProperty("beamColor", toVector(color)); break;
            case MaterialKind::surfaceModifier:
            case MaterialKind::catcher:
            case MaterialKind::unlitCatcher:
                object->setProperty("orvaneBaseColor", toVector(color));
                break;
            case MaterialKind::principled:
            case MaterialKind::unlit: object->setProperty("baseColor", toQColor(color)); break;
        }
    }
    // These kinds are drawn without lighting, so roughness and metalness would change nothing.
    if (mirror.kind == MaterialKind::beam || mirror.kind == MaterialKind::coneBeam ||
        mirror.kind == MaterialKind::unlit || mirror.kind == MaterialKind::unlitCatcher)
        return;
    // The custom materials declare their inputs under prefixed names; the principled one uses Qt's
    // own property names.
    const bool surface =
        mirror.kind == MaterialKind::surfaceModifier || mirror.kind == MaterialKind::catcher;
    // A roughness held as an image fails the get_if and is skipped, so the 1.0 that
    // buildPrincipled() sets beside a roughness map is not overwritten here. Metalness works the
    // same way.
    if (const auto* roughness = std::get_if<double>(&m.roughness);
        roughness && mirror.roughness != *roughness) {
        mirror.roughness = *roughness;
        object->setProperty(surface ? "orvaneRoughness" : "roughness", *roughness);
    }
    if (const auto* metalness = std::get_if<double>(&m.metalness);
        metalness && mirror.metalness != *metalness) {
        mirror.metalness = *metalness;
        object->setProperty(surface ? "orvaneMetalness" : "metalness", *metalness);
    }
}

}  // namespace

QColor toQColor(const Color& c) {
    const auto unit = [](double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

// The order of the tests decides when several apply: additive blending wins over catching beams,
// and catching wins over a surface modifier, which the lit catcher's shader runs itself. Constant
// lighting comes before the modifier, so an unlit material's modifier is ignored. coneBeam is not
// returned here, since it depends on the geometry; mirror() makes that choice.
MaterialKind kindOf(const Material& material) {
    if (material.blendMode == BlendMode::add) return MaterialKind::beam;
    if (material.catchesBeams)
        return material.lightingModel == LightingModel::constant ? MaterialKind::unlitCatcher
                                                                 : MaterialKind::catcher;
    if (material.lightingModel == LightingModel::constant) return MaterialKind::unlit;
    if (material.shaderModifiers.contains(ShaderModifierEntryPoint::surface))
        return MaterialKind::surfaceModifier;
    return MaterialKind::principled;
}

MaterialMirror::~MaterialMirror() {
    // Qt Quick 3D 6.4 crashes when a texture input's texture dies with the material that holds
    // both; unhooking the textures first lets them go in any order.
    if (!object || (kind != MaterialKind::surfaceModifier && kind != MaterialKind::catcher &&
                    kind != MaterialKind::unlitCatcher))
        return;
    // This has to happen in the destructor's body, while the material and its textures both still
    // exist; the members are destroyed after it. An input that is missing or null is passed over.
    for (const char* name : surfaceMapInputs) {
        if (auto* input = object->property(name).value<QObject*>())
            QQmlProperty::write(input, QStringLiteral("texture"),
                                QVariant::fromValue<QObject*>(nullptr));
    }
}

MaterialMirrors::MaterialMirrors(QuickObjectFactory& factory, QQuick3DObject* holder)
    : factory_(factory), holder_(holder) {}

// The temporary folder goes with this object, and with it the files behind every URL handed to a
// material.
MaterialMirrors::~MaterialMirrors() = default;

std::shared_ptr<MaterialMirror> MaterialMirrors::mirror(const std::shared_ptr<Material>& material,
                                                        const orvane::scene::Cone* cone) {
    // The cone matters to additive materials only. Any other material on a cone shares its mirror
    // with the models of other shapes.
    return cone && kindOf(*material) == MaterialKind::beam ? mirrorConeBeam(material, *cone)
                                                           : mirrorMaterial(material);
}

// pushStage() uses these counts for mirrors built earlier too, so they should be settled before
// the first material is mirrored. Negative counts become 0.
void MaterialMirrors::setStageSize(int beams, int catchers) {
    stageBeams_ = std::clamp(beams, 0, beamSlots);
    stageCatchers_ = std::clamp(catchers, 0, catcherSlots);
}

void MaterialMirrors::pushStage(const BeamStage& stage) const {
    // What an unfilled slot holds: a beam of no strength, or a box that every ray misses (the
    // whole world mapped to one point far outside the cube).
    QMatrix4x4 darkBeam;
    // A new QMatrix4x4 is the identity, so it has to be cleared. With all zeros the pool shader
    // gets cos2 = 0 against a limit of 0 and returns black at once.
    darkBeam.fill(0.0f);
    QMatrix4x4 noCatcher = darkBeam;
    // The zero columns turn every ray direction into 0 and the last one puts every origin at 10000
    // on each axis. The shader's slab test then finds both crossings far behind the ray's start,
    // since (1 - 10000) / 1e-7 is negative, and leaves the chord uncut.
    noCatcher.setColumn(3, QVector4D(1.0e4f, 1.0e4f, 1.0e4f, 1.0f));
    const auto push = [](MaterialMirror& mirror, const std::vector<QMatrix4x4>& values, int count,
                         const QMatrix4x4& unfilled, const char* prefix) {
        if (!mirror.object) return;
        // Added slots are empty optionals, unequal to any matrix, so each is written at least
        // once.
        mirror.stageSlots.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < mirror.stageSlots.size(); ++i) {
            // With 4 slots and 2 beams, slots 2 and 3 get the unfilled value, which also puts out
            // a beam that has left the stage. With 6 beams the last two are dropped.
            const QMatrix4x4& value = i < values.size() ? values[i] : unfilled;
            if (mirror.stageSlots[i] == value) continue;
            mirror.stageSlots[i] = value;
            // The name, such as orvaneBeam0, must match the one the generated shader reads.
            mirror.object->setProperty((prefix + std::to_string(i)).c_str(), value);
        }
    };
    for (const auto& [key, weak] : materials_) {
        const auto live = weak.lock();
        // Catching materials mirrored while the stage had no beams carry a plain kind and are
        // skipped here: their shaders have no slots.
        if (live &&
            (live->kind == MaterialKind::catcher || live->kind == MaterialKind::unlitCatcher))
            push(*live, stage.beams, stageBeams_, darkBeam, "orvaneBeam");
    }
    for (const auto& [key, weak] : coneBeams_) {
        if (const auto live = weak.lock())
            push(*live, stage.catchers, stageCatchers_, noCatcher, "orvaneCatcher");
    }
}

void MaterialMirrors::pushCut(MaterialMirror& mirror, const QVector4D& plane) {
    // The shader keeps the side of the plane where dot(xyz, position) + w is not negative and cuts
    // the beam beyond it.
    if (!mirror.object || mirror.kind != MaterialKind::coneBeam || mirror.cutPlane == plane) return;
    mirror.cutPlane = plane;
    mirror.object->setProperty("beamCut", plane);
}

void MaterialMirrors::pushAll() const {
    for (const auto& [key, weak] : materials_) {
        if (const auto live = weak.lock()) pushMaterial(*live);
    }
    for (const auto& [key, weak] : coneBeams_) {
        if (const auto live = weak.lock()) pushMaterial(*live);
    }
}

// The other methods already skip or replace expired entries; this keeps the maps from growing. It
// also frees memory, since make_shared puts a mirror in one block with its counters, which a weak
// pointer holds on to.
void MaterialMirrors::dropExpired() {
    std::erase_if(materials_, [](const auto& entry) { return entry.second.expired(); });
    std::erase_if(coneBeams_, [](const auto& entry) { return entry.second.expired(); });
}

std::shared_ptr<MaterialMirror> MaterialMirrors::mirrorMaterial(
    const std::shared_ptr<Material>& material) {
    // A raw address is a sound key because a living mirror owns its material, so the address
    // cannot be reused meanwhile. Once the mirror is gone the weak pointer fails to lock, and a
    // new material at that address gets its own mirror.
    if (const auto found = materials_.find(material.get()); found != materials_.end()) {
        if (auto live = found->second.lock()) return live;
    }
    auto mirror = std::make_shared<MaterialMirror>();
    mirror->source = material;
    mirror->kind = kindOf(*material);
    // Without beams there are no pools to show, so the catcher falls back to the kind it would
    // have had without catching. This also ensures that the catcher shaders are generated for at
    // least one beam.
    if (stageBeams_ == 0 && mirror->kind == MaterialKind::catcher)
        mirror->kind = material->shaderModifiers.contains(ShaderModifierEntryPoint::surface)
                           ? MaterialKind::surfaceModifier
                           : MaterialKind::principled;
    if (stageBeams_ == 0 && mirror->kind == MaterialKind::unlitCatcher)
        mirror->kind = MaterialKind::unlit;
    switch (mirror->kind) {
        case MaterialKind::beam:
        case MaterialKind::coneBeam: buildBeam(*mirror); break;
        case MaterialKind::surfaceModifier:
        case MaterialKind::catcher: buildSurfaceModifier(*mirror); break;
        case MaterialKind::unlitCatcher: buildUnlitCatcher(*mirror); break;
        case MaterialKind::principled:
        case MaterialKind::unlit: buildPrincipled(*mirror); break;
    }
    // Stage slots are not filled here; a new catcher gets its beams at the next pushStage().
    pushMaterial(*mirror);
    materials_[material.get()] = mirror;
    return mirror;
}

std::shared_ptr<MaterialMirror> MaterialMirrors::mirrorConeBeam(
    const std::shared_ptr<Material>& material, const orvane::scene::Cone& cone) {
    // The dimensions are compared exactly, so the slightest change of the cone makes a new mirror.
    const auto key =
        std::make_tuple(material.get(), cone.topRadius, cone.bottomRadius, cone.height);
    if (const auto found = coneBeams_.find(key); found != coneBeams_.end()) {
        if (auto live = found->second.lock()) return live;
    }
    auto mirror = std::make_shared<MaterialMirror>();
    mirror->source = material;
    mirror->kind = MaterialKind::coneBeam;
    // The widening per unit of height, kept above zero because the shader divides by it to find
    // the apex. It yields the squared cosine of the cone's half angle below: radii 0.5 and 1.5
    // over height 2 give 0.5, and 1 / (1 + 0.25) = 0.8.
    const double spread = cone.height > 0.0f ? std::max(cone.bottomRadius - cone.topRadius, 1e-4f) /
                                                   static_cast<double>(cone.height)
                                             : 1.0;
    // Face properties are not passed, unlike in buildBeam(): the shader starts its chord at the
    // fragment and relies on front faces alone being drawn, whatever the scene material asks for.
    mirror->object =
        factory_.create(QStringLiteral("ConeBeamMaterial.qml"), holder_,
                        {{QStringLiteral("vertexShader"),
                          shaderUrl(shaders::coneBeamVertex(stageCatchers_), ".vert")},
                         {QStringLiteral("fragmentShader"),
                          shaderUrl(shaders::coneBeamFragment(stageCatchers_), ".frag")},
                         {QStringLiteral("coneShape"),
                          QVector4D(cone.topRadius, cone.bottomRadius, std::max(cone.height, 1e-4f),
                                    static_cast<float>(1.0 / (1.0 + spread * spread)))}});
    pushMaterial(*mirror);
    coneBeams_[key] = mirror;
    return mirror;
}

void MaterialMirrors::buildBeam(MaterialMirror& mirror) {
    QVariantMap properties = faceProperties(*mirror.source);
    properties.insert(QStringLiteral("vertexShader"), shaderUrl(shaders::beamVertex(), ".vert"));
    properties.insert(QStringLiteral("fragmentShader"),
                      shaderUrl(shaders::beamFragment(), ".frag"));
    mirror.object = factory_.create(QStringLiteral("BeamMaterial.qml"), holder_, properties);
}

void MaterialMirrors::buildSurfaceModifier(MaterialMirror& mirror) {
    const Material& m = *mirror.source;
    // Each flag makes the shader sample that map instead of reading the plain value, so the flags
    // must agree with the images bound below.
    const shaders::SurfaceMaps maps{
        std::holds_alternative<QImage>(m.baseColor),
        std::holds_alternative<QImage>(m.normalMap),
        std::holds_alternative<QImage>(m.roughness),
        std::holds_alternative<QImage>(m.metalness),
    };
    const auto modifier = m.shaderModifiers.find(ShaderModifierEntryPoint::surface);
    const bool catcher = mirror.kind == MaterialKind::catcher;
    QVariantMap properties = faceProperties(m);
    properties.insert(QStringLiteral("vertexShader"), shaderUrl(shaders::surfaceVertex(), ".vert"));
    // A lit catcher may have no modifier; the empty text then leaves the surface's values as they
    // were read. A beam count of 0 leaves the pool code out.
    properties.insert(
        QStringLiteral("fragmentShader"),
        shaderUrl(shaders::surfaceFragment(
                      modifier == m.shaderModifiers.end() ? std::string_view() : modifier->second,
                      maps, catcher ? stageBeams_ : 0),
                  ".frag"));
    // Set at creation only; pushMaterial() does not carry later changes.
    properties.insert(QStringLiteral("orvaneNormalStrength"), m.normalIntensity);
    mirror.object = factory_.create(
        catcher ? QStringLiteral("CatcherMaterial.qml") : QStringLiteral("SurfaceMaterial.qml"),
        holder_, properties);
    if (!mirror.object) return;

    const auto bind = [&](const char* name, const QImage& image) {
        // Looking up the input first avoids writing a file and making a texture that nothing could
        // use.
        auto* input = mirror.object->property(name).value<QObject*>();
        if (QQuick3DObject* map = input ? texture(mirror, image) : nullptr)
            QQmlProperty::write(input, QStringLiteral("texture"),
                                QVariant::fromValue<QObject*>(map));
    };
    if (const auto* image = std::get_if<QImage>(&m.baseColor)) bind(surfaceMapInputs[0], *image);
    if (const auto* image = std::get_if<QImage>(&m.normalMap)) bind(surfaceMapInputs[1], *image);
    if (const auto* image = std::get_if<QImage>(&m.roughness)) bind(surfaceMapInputs[2], *image);
    if (const auto* image = std::get_if<QImage>(&m.metalness)) bind(surfaceMapInputs[3], *image);
}

void MaterialMirrors::buildUnlitCatcher(MaterialMirror& mirror) {
    QVariantMap properties = faceProperties(*mirror.source);
    // This shader writes the final colour itself and adds the pools to it, so Qt's lighting must
    // stay out.
    properties.insert(QStringLiteral("shadingMode"), QStringLiteral("Unshaded"));
    properties.insert(QStringLiteral("vertexShader"),
                      shaderUrl(shaders::unlitCatcherVertex(), ".vert"));
    properties.insert(QStringLiteral("fragmentShader"),
                      shaderUrl(shaders::unlitCatcherFragment(stageBeams_), ".frag"));
    mirror.object = factory_.create(QStringLiteral("CatcherMaterial.qml"), holder_, properties);
}

void MaterialMirrors::buildPrincipled(MaterialMirror& mirror) {
    const Material& m = *mirror.source;
    QVariantMap properties = faceProperties(m);
    properties.insert(QStringLiteral("lighting"), mirror.kind == MaterialKind::unlit
                                                      ? QStringLiteral("NoLighting")
                                                      : QStringLiteral("FragmentLighting"));
    mirror.object = factory_.create(QStringLiteral("SceneMaterial.qml"), holder_, properties);
    if (!mirror.object) return;
    const auto bind = [&](const char* property, const QImage& image) {
        if (QQuick3DObject* map = texture(mirror, image))
            QQmlProperty::write(mirror.object.get(), QLatin1String(property),
                                QVariant::fromValue<QObject*>(map));
    };
    if (const auto* image = std::get_if<QImage>(&m.baseColor)) bind("baseColorMap", *image);
    if (const auto* image = std::get_if<QImage>(&m.normalMap)) {
        bind("normalMap", *image);
        mirror.object->setProperty("normalStrength", m.normalIntensity);
    }
    if (const auto* image = std::get_if<QImage>(&m.roughness)) {
        bind("roughnessMap", *image);
        // Qt multiplies the map by this factor, so 1.0 lets a texel of 0.4 count as 0.4.
        mirror.object->setProperty("roughness", 1.0);
    }
    if (const auto* image = std::get_if<QImage>(&m.metalness)) {
        bind("metalnessMap", *image);
        mirror.object->setProperty("metalness", 1.0);
    }
}

// A repeating, mipmapped texture holding `image`, kept alive by `mirror`. Its levels are made
// here and reach Qt Quick 3D as a file: its texture data takes a single level.
QQuick3DObject* MaterialMirrors::texture(MaterialMirror& mirror, const QImage& image) {
    // Equal images share one file, though each call makes its own texture object.
    const QVariantMap properties{
        {QStringLiteral("source"), fileUrl(ktxContainer(mipmapLevels(image)), ".ktx")}};
    QuickObject textureObject =
        factory_.create(QStringLiteral("RepeatingTexture.qml"), holder_, properties);
    if (!textureObject) return nullptr;
    QQuick3DObject* result = textureObject.get();
    // The mirror takes ownership, so the returned pointer is good for as long as the mirror lives.
    mirror.textures.push_back(std::move(textureObject));
    return result;
}

QUrl MaterialMirrors::shaderUrl(const QString& text, const char* suffix) {
    return fileUrl(text.toUtf8(), suffix);
}

// A file URL for `bytes`, written once per distinct content into the mirror's own folder. Qt
// Quick 3D keeps what it loaded by URL, so a name never stands for two contents.
QUrl MaterialMirrors::fileUrl(const QByteArray& bytes, const char* suffix) {
    // The name is the first 24 hex digits of the hash, 96 bits, plus the suffix. The suffix keeps
    // equal bytes of different types apart.
    const QString name =
        QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24)) +
        QLatin1String(suffix);
    const QString path = QDir(files_.path()).filePath(name);
    // An existing file already holds these bytes, since its name comes from them, so materials
    // with the same shader text load the same URL.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qCWarning(lcRender) << "cannot write" << path;
    }
    return QUrl::fromLocalFile(path);
}

}  // namespace orvane::platform
