#include "render/SceneMirror.h"

#include <QtQuick3D/qquick3dobject.h>
#include <QtQuick3D/qquick3dtexturedata.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QQuaternion>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QVector4D>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "render/MaterialShaders.h"
#include "render/ShapeGeometry.h"

Q_LOGGING_CATEGORY(lcRender, "orvane.render")

namespace orvane::platform {
namespace {

using orvane::scene::BlendMode;
using orvane::scene::Camera;
using orvane::scene::Color;
using orvane::scene::Geometry;
using orvane::scene::Light;
using orvane::scene::LightingModel;
using orvane::scene::LightType;
using orvane::scene::Material;
using orvane::scene::Node;
using orvane::scene::ShaderModifierEntryPoint;
using orvane::scene::Vec3;

using QuickObject = std::unique_ptr<QQuick3DObject>;

// Scene light intensities are lumens with 1000 as the neutral level; Qt Quick 3D's brightness
// is 1 at its neutral level.
constexpr double lumensPerBrightness = 1000.0;

float unit(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

QColor toQColor(const Color& c) {
    return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

QVector4D toVector(const Color& c) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
            static_cast<float>(c.a)};
}

// Whether the current OpenGL context draws on the CPU. Mesa's software rasterisers and the Windows
// fallback renderer name themselves so.
bool softwareRasterizer() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return false;
    const auto* renderer =
        reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    if (!renderer) return false;
    const QString name = QString::fromLatin1(renderer).toLower();
    for (const char* software :
         {"llvmpipe", "softpipe", "software rasterizer", "swr", "lavapipe", "gdi generic"}) {
        if (name.contains(QLatin1String(software))) return true;
    }
    return false;
}

enum class MaterialKind { principled, unlit, beam, coneBeam, surfaceModifier };

MaterialKind kindOf(const Material& material) {
    if (material.blendMode == BlendMode::add) return MaterialKind::beam;
    if (material.lightingModel == LightingModel::constant) return MaterialKind::unlit;
    if (material.shaderModifiers.contains(ShaderModifierEntryPoint::surface))
        return MaterialKind::surfaceModifier;
    return MaterialKind::principled;
}

// The texture inputs a translated surface modifier declares, one per baked map.
constexpr const char* surfaceMapInputs[] = {"orvaneBaseColorMap", "orvaneNormalMap",
                                            "orvaneRoughnessMap", "orvaneMetalnessMap"};

struct MaterialMirror {
    MaterialMirror() = default;
    MaterialMirror(const MaterialMirror&) = delete;
    MaterialMirror& operator=(const MaterialMirror&) = delete;
    ~MaterialMirror() {
        // Qt Quick 3D 6.4 crashes when a texture input's texture dies with the material that
        // holds both; unhooking the textures first lets them go in any order.
        if (!object || kind != MaterialKind::surfaceModifier) return;
        for (const char* name : surfaceMapInputs) {
            if (auto* input = object->property(name).value<QObject*>())
                QQmlProperty::write(input, QStringLiteral("texture"),
                                    QVariant::fromValue<QObject*>(nullptr));
        }
    }

    std::shared_ptr<Material> source;
    MaterialKind kind = MaterialKind::principled;
    std::vector<QuickObject> textureData;
    std::vector<QuickObject> textures;
    QuickObject object;
    std::optional<Color> color;
    std::optional<double> roughness;
    std::optional<double> metalness;
};

struct GeometryMirror {
    std::shared_ptr<Geometry> source;
    std::unique_ptr<ShapeGeometry> object;
};

struct NodeMirror {
    std::shared_ptr<Node> source;
    QuickObject object;
    Vec3 position;
    Vec3 eulerAngles;

    std::shared_ptr<Geometry> geometrySource;
    std::shared_ptr<GeometryMirror> geometry;
    std::vector<std::shared_ptr<MaterialMirror>> materials;
    QuickObject model;

    std::shared_ptr<Light> lightSource;
    std::optional<Light> lightValues;
    QuickObject light;

    std::shared_ptr<Camera> cameraSource;
    std::optional<Camera> cameraValues;
    QuickObject camera;

    std::vector<std::unique_ptr<NodeMirror>> children;
};

QByteArray rgbaBytes(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(rgba.width()) * rgba.height() * 4);
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return bytes;
}

QString cullMode(const Material& material) {
    return material.doubleSided ? QStringLiteral("Material.NoCulling")
                                : QStringLiteral("Material.BackFaceCulling");
}

QString depthDrawMode(const Material& material) {
    return material.writesToDepthBuffer ? QStringLiteral("Material.OpaqueOnlyDepthDraw")
                                        : QStringLiteral("Material.NeverDepthDraw");
}

const QString repeatingTexture = QStringLiteral(
    "Texture { tilingModeHorizontal: Texture.Repeat; tilingModeVertical: Texture.Repeat; "
    "generateMipmaps: true; mipFilter: Texture.Linear }");

}  // namespace

struct SceneMirror::Impl {
    Impl(QQuickItem* view3D, const orvane::scene::Scene& mirrored)
        : view(view3D), scene(mirrored), engine(qmlEngine(view3D)) {}

    QPointer<QQuickItem> view;
    const orvane::scene::Scene& scene;
    QQmlEngine* engine;
    QTemporaryDir shaderDir;
    std::map<QString, std::unique_ptr<QQmlComponent>> components;
    QuickObject resourceHolder;  // scene parent of shared geometry, materials and textures
    std::unordered_map<const Material*, std::weak_ptr<MaterialMirror>> materials;
    // Beams filling cones, one per material and cone shape: the shader needs the shape.
    std::map<std::tuple<const Material*, float, float, float>, std::weak_ptr<MaterialMirror>>
        coneBeams;
    std::unordered_map<const Geometry*, std::weak_ptr<GeometryMirror>> geometries;
    std::unique_ptr<NodeMirror> root;
    std::optional<Color> background;
    QPointer<QObject> viewCamera;
    bool structureChanged = false;
    // Until the renderer has named itself the stage is drawn as a software rasteriser affords:
    // the first frame comes soonest that way, and hardware gets its full look from the next.
    bool software = true;
    std::optional<bool> profileApplied;
    // The render thread's answer: 0 not yet, 1 software, 2 hardware.
    std::shared_ptr<std::atomic<int>> rasterizer = std::make_shared<std::atomic<int>>(0);
    QMetaObject::Connection probe;
    QMetaObject::Connection windowWatch;

    // Asks the render thread of the view's window, on its next frame, what draws it.
    void probeRasterizer() {
        QObject::disconnect(probe);
        QQuickWindow* window = view ? view->window() : nullptr;
        if (!window || rasterizer->load() != 0) return;
        probe = QObject::connect(
            window, &QQuickWindow::beforeRendering, window,
            [answer = rasterizer] {
                if (answer->load() == 0) answer->store(softwareRasterizer() ? 1 : 2);
            },
            Qt::DirectConnection);
    }

    // The look a software rasteriser can afford (no shadow maps, no multisampling), or the full
    // one.
    void applyProfile() {
        if (const int answer = rasterizer->load(); answer != 0) {
            QObject::disconnect(probe);
            software = answer == 1;
        }
        if (profileApplied == software) return;
        profileApplied = software;
        pushAllLights(*root);
        if (auto* environment = view ? view->property("environment").value<QObject*>() : nullptr) {
            // MSAA at high quality: four samples.
            environment->setProperty("antialiasingMode", software ? 0 : 2);
            environment->setProperty("antialiasingQuality", 1);
        }
    }

    void pushAllLights(NodeMirror& mirror) {
        if (mirror.lightSource) pushLight(mirror, true);
        for (const auto& child : mirror.children)
            pushAllLights(*child);
    }

    QuickObject create(const QString& body, QQuick3DObject* parentItem) {
        const QString source = QStringLiteral("import QtQuick\nimport QtQuick3D\n") + body;
        auto& component = components[source];
        if (!component) {
            component = std::make_unique<QQmlComponent>(engine);
            component->setData(source.toUtf8(), QUrl());
        }
        QObject* created =
            component->create(qmlContext(view) ? qmlContext(view) : engine->rootContext());
        auto* object = qobject_cast<QQuick3DObject*>(created);
        if (!object) {
            qCWarning(lcRender) << "cannot create" << body << component->errors();
            delete created;
            return nullptr;
        }
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        object->setParentItem(parentItem);
        return QuickObject(object);
    }

    QString shaderUrl(const QString& text, const char* suffix) {
        const QByteArray bytes = text.toUtf8();
        const QString name =
            QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24)) +
            QLatin1String(suffix);
        const QString path = QDir(shaderDir.path()).filePath(name);
        if (!QFile::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qCWarning(lcRender) << "cannot write shader" << path;
        }
        return QUrl::fromLocalFile(path).toString();
    }

    // Uploads `image` as the pixels of `textureObject` (a Texture), kept alive by `mirror`.
    void upload(MaterialMirror& mirror, QObject* textureObject, const QImage& image) {
        auto data = std::make_unique<QQuick3DTextureData>();
        data->setParentItem(resourceHolder.get());
        data->setSize(image.size());
        data->setFormat(QQuick3DTextureData::RGBA8);
        data->setTextureData(rgbaBytes(image));
        QQmlProperty::write(textureObject, QStringLiteral("textureData"),
                            QVariant::fromValue<QObject*>(data.get()));
        mirror.textureData.push_back(std::move(data));
    }

    QQuick3DObject* texture(MaterialMirror& mirror, const QImage& image,
                            const QString& textureBody = repeatingTexture) {
        QuickObject textureObject = create(textureBody, resourceHolder.get());
        if (!textureObject) return nullptr;
        upload(mirror, textureObject.get(), image);
        QQuick3DObject* result = textureObject.get();
        mirror.textures.push_back(std::move(textureObject));
        return result;
    }

    std::shared_ptr<MaterialMirror> mirrorMaterial(const std::shared_ptr<Material>& material) {
        if (const auto found = materials.find(material.get()); found != materials.end()) {
            if (auto live = found->second.lock()) return live;
        }
        auto mirror = std::make_shared<MaterialMirror>();
        mirror->source = material;
        mirror->kind = kindOf(*material);
        switch (mirror->kind) {
            case MaterialKind::beam:
            case MaterialKind::coneBeam: buildBeam(*mirror); break;
            case MaterialKind::surfaceModifier: buildSurfaceModifier(*mirror); break;
            case MaterialKind::principled:
            case MaterialKind::unlit: buildPrincipled(*mirror); break;
        }
        pushMaterial(*mirror);
        materials[material.get()] = mirror;
        return mirror;
    }

    void buildBeam(MaterialMirror& mirror) {
        const Material& m = *mirror.source;
        mirror.object = create(
            QStringLiteral("CustomMaterial { shadingMode: CustomMaterial.Unshaded; "
                           "sourceBlend: CustomMaterial.One; destinationBlend: CustomMaterial.One; "
                           "cullMode: %1; depthDrawMode: %2; vertexShader: \"%3\"; "
                           "fragmentShader: \"%4\"; "
                           "property vector4d beamColor: Qt.vector4d(1, 1, 1, 1) }")
                .arg(cullMode(m), depthDrawMode(m), shaderUrl(shaders::beamVertex(), ".vert"),
                     shaderUrl(shaders::beamFragment(), ".frag")),
            resourceHolder.get());
    }

    std::shared_ptr<MaterialMirror> mirrorConeBeam(const std::shared_ptr<Material>& material,
                                                   const orvane::scene::Cone& cone) {
        const auto key =
            std::make_tuple(material.get(), cone.topRadius, cone.bottomRadius, cone.height);
        if (const auto found = coneBeams.find(key); found != coneBeams.end()) {
            if (auto live = found->second.lock()) return live;
        }
        auto mirror = std::make_shared<MaterialMirror>();
        mirror->source = material;
        mirror->kind = MaterialKind::coneBeam;
        const double spread = cone.height > 0.0f
                                  ? std::max(cone.bottomRadius - cone.topRadius, 1e-4f) /
                                        static_cast<double>(cone.height)
                                  : 1.0;
        // Front faces only, whatever the material says: the shader integrates the whole chord
        // behind each front fragment, so a back face would count the same light twice.
        mirror->object = create(
            QStringLiteral("CustomMaterial { shadingMode: CustomMaterial.Unshaded; "
                           "sourceBlend: CustomMaterial.One; destinationBlend: CustomMaterial.One; "
                           "cullMode: Material.BackFaceCulling; "
                           "depthDrawMode: Material.NeverDepthDraw; vertexShader: \"%1\"; "
                           "fragmentShader: \"%2\"; "
                           "property vector4d beamColor: Qt.vector4d(1, 1, 1, 1); "
                           "property vector4d coneShape: Qt.vector4d(%3, %4, %5, %6) }")
                .arg(shaderUrl(shaders::coneBeamVertex(), ".vert"),
                     shaderUrl(shaders::coneBeamFragment(), ".frag"))
                .arg(static_cast<double>(cone.topRadius))
                .arg(static_cast<double>(cone.bottomRadius))
                .arg(static_cast<double>(std::max(cone.height, 1e-4f)))
                .arg(1.0 / (1.0 + spread * spread)),
            resourceHolder.get());
        pushMaterial(*mirror);
        coneBeams[key] = mirror;
        return mirror;
    }

    void buildSurfaceModifier(MaterialMirror& mirror) {
        const Material& m = *mirror.source;
        const shaders::SurfaceMaps maps{
            std::holds_alternative<QImage>(m.baseColor),
            std::holds_alternative<QImage>(m.normalMap),
            std::holds_alternative<QImage>(m.roughness),
            std::holds_alternative<QImage>(m.metalness),
        };
        const std::string& modifier = m.shaderModifiers.at(ShaderModifierEntryPoint::surface);
        QString body =
            QStringLiteral(
                "CustomMaterial { shadingMode: CustomMaterial.Shaded; cullMode: %1; "
                "depthDrawMode: %2; vertexShader: \"%3\"; fragmentShader: \"%4\"; "
                "property vector4d orvaneBaseColor: Qt.vector4d(1, 1, 1, 1); "
                "property real orvaneRoughness: 0.5; property real orvaneMetalness: 0; "
                "property real orvaneNormalStrength: 1; ")
                .arg(cullMode(m), depthDrawMode(m), shaderUrl(shaders::surfaceVertex(), ".vert"),
                     shaderUrl(shaders::surfaceFragment(modifier, maps), ".frag"));
        const bool present[] = {maps.baseColor, maps.normal, maps.roughness, maps.metalness};
        for (std::size_t i = 0; i < std::size(surfaceMapInputs); ++i) {
            if (present[i])
                body += QStringLiteral("property TextureInput %1: TextureInput { texture: %2 } ")
                            .arg(QLatin1String(surfaceMapInputs[i]), repeatingTexture);
        }
        body += QLatin1Char('}');
        mirror.object = create(body, resourceHolder.get());
        if (!mirror.object) return;

        const auto bind = [&](const char* name, const QImage& image) {
            auto* input = mirror.object->property(name).value<QObject*>();
            auto* textureObject = input ? input->property("texture").value<QObject*>() : nullptr;
            if (textureObject) upload(mirror, textureObject, image);
        };
        if (const auto* image = std::get_if<QImage>(&m.baseColor))
            bind(surfaceMapInputs[0], *image);
        if (const auto* image = std::get_if<QImage>(&m.normalMap))
            bind(surfaceMapInputs[1], *image);
        if (const auto* image = std::get_if<QImage>(&m.roughness))
            bind(surfaceMapInputs[2], *image);
        if (const auto* image = std::get_if<QImage>(&m.metalness))
            bind(surfaceMapInputs[3], *image);
        mirror.object->setProperty("orvaneNormalStrength", m.normalIntensity);
    }

    void buildPrincipled(MaterialMirror& mirror) {
        const Material& m = *mirror.source;
        mirror.object = create(
            QStringLiteral("PrincipledMaterial { lighting: %1; cullMode: %2; depthDrawMode: %3; "
                           "roughnessChannel: Material.R; metalnessChannel: Material.R }")
                .arg(mirror.kind == MaterialKind::unlit
                         ? QStringLiteral("PrincipledMaterial.NoLighting")
                         : QStringLiteral("PrincipledMaterial.FragmentLighting"),
                     cullMode(m), depthDrawMode(m)),
            resourceHolder.get());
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
            mirror.object->setProperty("roughness", 1.0);
        }
        if (const auto* image = std::get_if<QImage>(&m.metalness)) {
            bind("metalnessMap", *image);
            mirror.object->setProperty("metalness", 1.0);
        }
    }

    // Carries the material's plain values; a value given by a map stays with the map.
    static void pushMaterial(MaterialMirror& mirror) {
        if (!mirror.object) return;
        const Material& m = *mirror.source;
        QObject* object = mirror.object.get();
        const Color color = std::holds_alternative<Color>(m.baseColor)
                                ? std::get<Color>(m.baseColor)
                                : Color{1.0, 1.0, 1.0, 1.0};
        if (mirror.color != color) {
            mirror.color = color;
            switch (mirror.kind) {
                case MaterialKind::beam:
                case MaterialKind::coneBeam:
                    object->setProperty("beamColor", toVector(color));
                    break;
                case MaterialKind::surfaceModifier:
                    object->setProperty("orvaneBaseColor", toVector(color));
                    break;
                case MaterialKind::principled:
                case MaterialKind::unlit: object->setProperty("baseColor", toQColor(color)); break;
            }
        }
        if (mirror.kind == MaterialKind::beam || mirror.kind == MaterialKind::coneBeam ||
            mirror.kind == MaterialKind::unlit)
            return;
        const bool surface = mirror.kind == MaterialKind::surfaceModifier;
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

    std::shared_ptr<GeometryMirror> mirrorGeometry(const std::shared_ptr<Geometry>& geometry) {
        if (const auto found = geometries.find(geometry.get()); found != geometries.end()) {
            if (auto live = found->second.lock()) return live;
        }
        auto mirror = std::make_shared<GeometryMirror>();
        mirror->source = geometry;
        mirror->object = std::make_unique<ShapeGeometry>(geometry->shape);
        mirror->object->setParentItem(resourceHolder.get());
        geometries[geometry.get()] = mirror;
        return mirror;
    }

    bool materialsMatch(const NodeMirror& mirror) const {
        const auto& wanted = mirror.geometrySource->materials;
        return std::equal(wanted.begin(), wanted.end(), mirror.materials.begin(),
                          mirror.materials.end(), [](const auto& material, const auto& mirrored) {
                              return material == mirrored->source;
                          });
    }

    void attachModel(NodeMirror& mirror) {
        mirror.model.reset();
        mirror.materials.clear();
        mirror.geometry.reset();
        mirror.geometrySource = mirror.source->geometry;
        if (!mirror.geometrySource) return;
        mirror.geometry = mirrorGeometry(mirror.geometrySource);
        mirror.model = create(QStringLiteral("Model {}"), mirror.object.get());
        if (!mirror.model) return;
        QQmlProperty::write(mirror.model.get(), QStringLiteral("geometry"),
                            QVariant::fromValue<QObject*>(mirror.geometry->object.get()));
        assignMaterials(mirror);
    }

    void assignMaterials(NodeMirror& mirror) {
        mirror.materials.clear();
        bool additive = false;
        const auto* cone = std::get_if<orvane::scene::Cone>(&mirror.geometrySource->shape);
        for (const auto& material : mirror.geometrySource->materials) {
            if (!material) continue;
            mirror.materials.push_back(cone && kindOf(*material) == MaterialKind::beam
                                           ? mirrorConeBeam(material, *cone)
                                           : mirrorMaterial(material));
            additive = additive || material->blendMode == BlendMode::add;
        }
        QQmlListReference list(mirror.model.get(), "materials");
        list.clear();
        // Only the first material is drawn: boxes, cones and meshes are single-subset shapes.
        if (!mirror.materials.empty() && mirror.materials.front()->object)
            list.append(mirror.materials.front()->object.get());
        // Light in haze throws no shadow.
        mirror.model->setProperty("castsShadows", !additive);
    }

    void attachLight(NodeMirror& mirror) {
        mirror.light.reset();
        mirror.lightValues.reset();
        mirror.lightSource = mirror.source->light;
        if (!mirror.lightSource) return;
        switch (mirror.lightSource->type) {
            case LightType::omni:
                mirror.light = create(QStringLiteral("PointLight {}"), mirror.object.get());
                break;
            case LightType::directional:
                // Half-dark shadows, as a lit stage in haze shows them.
                mirror.light =
                    create(QStringLiteral("DirectionalLight { shadowFactor: 50; "
                                          "shadowMapQuality: Light.ShadowMapQualityHigh }"),
                           mirror.object.get());
                break;
            case LightType::ambient:
                // An ambient light is a light whose only contribution is its ambient colour.
                mirror.light = create(QStringLiteral("DirectionalLight { color: \"black\" }"),
                                      mirror.object.get());
                break;
        }
        pushLight(mirror);
    }

    void pushLight(NodeMirror& mirror, bool force = false) const {
        const Light& light = *mirror.lightSource;
        if (!mirror.light ||
            (!force && mirror.lightValues && mirror.lightValues->color == light.color &&
             mirror.lightValues->intensity == light.intensity &&
             mirror.lightValues->castsShadow == light.castsShadow))
            return;
        mirror.lightValues = light;
        QObject* object = mirror.light.get();
        const double level = light.intensity / lumensPerBrightness;
        if (light.type == LightType::ambient) {
            // The scene scales light in linear space; Qt Quick 3D reads this colour as sRGB.
            const auto scaled = [level](double c) {
                const double linear = std::pow(std::clamp(c, 0.0, 1.0), 2.2) * std::max(level, 0.0);
                return std::pow(std::min(linear, 1.0), 1.0 / 2.2);
            };
            object->setProperty("ambientColor",
                                toQColor(Color{scaled(light.color.r), scaled(light.color.g),
                                               scaled(light.color.b), 1.0}));
            return;
        }
        object->setProperty("color", toQColor(light.color));
        object->setProperty("brightness", std::max(level, 0.0));
        // Shadow maps are drawn, blurred and sampled anew every frame; on a software rasteriser
        // that costs more than the rest of the stage together, for shadows the dark stage barely
        // shows.
        object->setProperty("castsShadow", light.castsShadow && !software);
    }

    void attachCamera(NodeMirror& mirror) {
        mirror.camera.reset();
        mirror.cameraValues.reset();
        mirror.cameraSource = mirror.source->camera;
        structureChanged = true;
        if (!mirror.cameraSource) return;
        mirror.camera = create(QStringLiteral("PerspectiveCamera {}"), mirror.object.get());
        pushCamera(mirror);
    }

    static void pushCamera(NodeMirror& mirror) {
        const Camera& camera = *mirror.cameraSource;
        if (!mirror.camera ||
            (mirror.cameraValues && mirror.cameraValues->fieldOfView == camera.fieldOfView &&
             mirror.cameraValues->zNear == camera.zNear &&
             mirror.cameraValues->zFar == camera.zFar))
            return;
        mirror.cameraValues = camera;
        mirror.camera->setProperty("fieldOfView", camera.fieldOfView);
        mirror.camera->setProperty("clipNear", camera.zNear);
        mirror.camera->setProperty("clipFar", camera.zFar);
    }

    std::unique_ptr<NodeMirror> mirrorNode(const std::shared_ptr<Node>& node,
                                           QQuick3DObject* parentItem) {
        auto mirror = std::make_unique<NodeMirror>();
        mirror->source = node;
        mirror->object = create(QStringLiteral("Node {}"), parentItem);
        if (!mirror->object) return mirror;
        pushTransform(*mirror, true);
        attachModel(*mirror);
        attachLight(*mirror);
        attachCamera(*mirror);
        for (const auto& child : node->children())
            mirror->children.push_back(mirrorNode(child, mirror->object.get()));
        return mirror;
    }

    static void pushTransform(NodeMirror& mirror, bool force) {
        const Node& node = *mirror.source;
        if (force || node.position != mirror.position) {
            mirror.position = node.position;
            mirror.object->setProperty(
                "position", QVector3D(node.position.x, node.position.y, node.position.z));
        }
        if (force || node.eulerAngles != mirror.eulerAngles) {
            mirror.eulerAngles = node.eulerAngles;
            const orvane::scene::Quaternion q = node.orientation();
            mirror.object->setProperty("rotation", QQuaternion(q.w, q.x, q.y, q.z));
        }
    }

    void sync(NodeMirror& mirror) {
        if (!mirror.object) return;
        const Node& node = *mirror.source;
        pushTransform(mirror, false);
        if (node.geometry != mirror.geometrySource) {
            attachModel(mirror);
        } else if (mirror.model && !materialsMatch(mirror)) {
            assignMaterials(mirror);
        }
        if (node.light != mirror.lightSource)
            attachLight(mirror);
        else if (mirror.lightSource)
            pushLight(mirror);
        if (node.camera != mirror.cameraSource)
            attachCamera(mirror);
        else if (mirror.cameraSource)
            pushCamera(mirror);
        syncChildren(mirror);
    }

    void syncChildren(NodeMirror& mirror) {
        const auto& wanted = mirror.source->children();
        const bool same = std::equal(
            wanted.begin(), wanted.end(), mirror.children.begin(), mirror.children.end(),
            [](const auto& node, const auto& mirrored) { return node == mirrored->source; });
        if (!same) {
            structureChanged = true;
            std::unordered_map<const Node*, std::unique_ptr<NodeMirror>> previous;
            for (auto& child : mirror.children)
                previous.emplace(child->source.get(), std::move(child));
            mirror.children.clear();
            for (const auto& node : wanted) {
                auto kept = previous.extract(node.get());
                mirror.children.push_back(kept ? std::move(kept.mapped())
                                               : mirrorNode(node, mirror.object.get()));
            }
            // `previous` now holds only the dropped subtrees; they go here.
        }
        for (const auto& child : mirror.children)
            sync(*child);
    }

    static QObject* firstCamera(const NodeMirror& mirror) {
        if (mirror.camera) return mirror.camera.get();
        for (const auto& child : mirror.children) {
            if (QObject* camera = firstCamera(*child)) return camera;
        }
        return nullptr;
    }

    void pushView() {
        if (!view) return;
        applyProfile();
        if (background != scene.background) {
            background = scene.background;
            if (auto* environment = view->property("environment").value<QObject*>()) {
                const QMetaObject* meta = environment->metaObject();
                const QMetaProperty mode = meta->property(meta->indexOfProperty("backgroundMode"));
                environment->setProperty("backgroundMode", mode.enumerator().keyToValue("Color"));
                environment->setProperty("clearColor", toQColor(scene.background));
            }
        }
        if (structureChanged) {
            structureChanged = false;
            QObject* camera = firstCamera(*root);
            if (camera != viewCamera) {
                viewCamera = camera;
                QQmlProperty::write(view, QStringLiteral("camera"),
                                    QVariant::fromValue<QObject*>(camera));
            }
        }
    }

    void dropExpiredCacheEntries() {
        std::erase_if(materials, [](const auto& entry) { return entry.second.expired(); });
        std::erase_if(coneBeams, [](const auto& entry) { return entry.second.expired(); });
        std::erase_if(geometries, [](const auto& entry) { return entry.second.expired(); });
    }
};

SceneMirror::SceneMirror(QQuickItem* view3D, const orvane::scene::Scene& scene)
    : impl_(std::make_unique<Impl>(view3D, scene)) {
    auto* sceneRoot = view3D->property("scene").value<QQuick3DObject*>();
    if (!impl_->engine || !sceneRoot) {
        qCWarning(lcRender) << "the mirror needs a View3D created by a QML engine";
        return;
    }
    impl_->resourceHolder = impl_->create(QStringLiteral("Node {}"), sceneRoot);
    impl_->root = impl_->mirrorNode(scene.rootNode(), sceneRoot);
    impl_->structureChanged = true;
    impl_->windowWatch = QObject::connect(view3D, &QQuickItem::windowChanged, view3D,
                                          [impl = impl_.get()] { impl->probeRasterizer(); });
    impl_->probeRasterizer();
    impl_->pushView();
}

SceneMirror::~SceneMirror() {
    if (!impl_) return;
    QObject::disconnect(impl_->windowWatch);
    QObject::disconnect(impl_->probe);
    if (impl_->view && impl_->viewCamera)
        QQmlProperty::write(impl_->view, QStringLiteral("camera"),
                            QVariant::fromValue<QObject*>(nullptr));
    // Models go before the materials and geometry they draw with, and those before their holder.
    impl_->root.reset();
    impl_->materials.clear();
    impl_->coneBeams.clear();
    impl_->geometries.clear();
    impl_->resourceHolder.reset();
}

void SceneMirror::setSoftwareLook(bool software) {
    QObject::disconnect(impl_->probe);
    impl_->rasterizer->store(software ? 1 : 2);
}

void SceneMirror::push() {
    if (!impl_->root) return;
    for (const auto& [key, weak] : impl_->materials) {
        if (const auto mirror = weak.lock()) Impl::pushMaterial(*mirror);
    }
    for (const auto& [key, weak] : impl_->coneBeams) {
        if (const auto mirror = weak.lock()) Impl::pushMaterial(*mirror);
    }
    impl_->sync(*impl_->root);
    if (impl_->structureChanged) impl_->dropExpiredCacheEntries();
    impl_->pushView();
}

}  // namespace orvane::platform
