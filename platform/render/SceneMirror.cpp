#include "render/SceneMirror.h"

#include <QtQuick3D/qquick3dobject.h>
#include <QColor>
#include <QMetaEnum>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QQuaternion>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "render/BeamStage.h"
#include "render/MaterialMirror.h"
#include "render/QuickObjectFactory.h"
#include "render/RigidBatch.h"
#include "render/ShapeGeometry.h"
#include "render/ViewBackground.h"

namespace orvane::platform {
namespace {

using orvane::scene::BlendMode;
using orvane::scene::Camera;
using orvane::scene::Color;
using orvane::scene::Geometry;
using orvane::scene::Light;
using orvane::scene::LightType;
using orvane::scene::Node;
using orvane::scene::Vec3;

// Scene light intensities are lumens with 1000 as the neutral level; Qt Quick 3D's brightness
// is 1 at its neutral level.
constexpr double lumensPerBrightness = 1000.0;

// What an ambient light adds, in linear space.
std::array<double, 3> ambientLinear(const Light& light) {
    const double level = std::max(light.intensity / lumensPerBrightness, 0.0);
    return {orvane::scene::linearChannel(light.color.r) * level,
            orvane::scene::linearChannel(light.color.g) * level,
            orvane::scene::linearChannel(light.color.b) * level};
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

// The sides a beam's cone is drawn with. Its shader meets the view ray with the true cone, so
// the triangles only carry the fragments: with their corners on the cone, the flat sides lie at
// most 1 - cos(pi / 16), about 2 %, inside it, where the beam has faded to nothing. Fewer, wider
// triangles cost a software rasteriser less to set up and to shade, which it does block by block,
// twice for a block two triangles share.
constexpr int beamHullSegments = 16;

// The cone of a geometry drawn as a beam in haze (an additive cone), or null.
const orvane::scene::Cone* beamCone(const Geometry& geometry) {
    const auto* cone = std::get_if<orvane::scene::Cone>(&geometry.shape);
    const auto& materials = geometry.materials;
    const bool additive =
        !materials.empty() && materials.front() && materials.front()->blendMode == BlendMode::add;
    return additive ? cone : nullptr;
}

struct GeometryMirror {
    std::shared_ptr<Geometry> source;
    std::unique_ptr<ShapeGeometry> object;
    bool beamHull = false;  // drawn with beamHullSegments sides
};

// One model of a rigid batch: the triangles of one material look, and what draws them.
struct BatchPiece {
    std::unique_ptr<ShapeGeometry> geometry;
    std::shared_ptr<MaterialMirror> material;
    QuickObject model;
};

// The models a node heading a rigid batch draws its whole subtree with, and what they were
// built from.
struct BatchMirror {
    explicit BatchMirror(const Node& head) : key(head) {}
    RigidBatchKey key;
    std::vector<BatchPiece> pieces;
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
    // Set while the node heads a rigid batch: its subtree is drawn by these models instead of a
    // model per node, and it has no child mirrors.
    std::unique_ptr<BatchMirror> batch;

    std::shared_ptr<Light> lightSource;
    std::optional<Light> lightValues;
    QuickObject light;

    std::shared_ptr<Camera> cameraSource;
    std::optional<Camera> cameraValues;
    QuickObject camera;

    std::vector<std::unique_ptr<NodeMirror>> children;
};

}  // namespace

struct SceneMirror::Impl {
    Impl(QQuickItem* view3D, const orvane::scene::Scene& mirrored)
        : view(view3D), scene(mirrored), factory(view3D) {}

    QPointer<QQuickItem> view;
    const orvane::scene::Scene& scene;
    QuickObjectFactory factory;
    QuickObject resourceHolder;  // scene parent of shared geometry, materials and textures
    std::unique_ptr<MaterialMirrors> materials;  // made once the holder exists
    std::unordered_map<const Geometry*, std::weak_ptr<GeometryMirror>> geometries;
    std::unique_ptr<NodeMirror> root;
    std::optional<Color> background;
    bool stageSized = false;  // beams or catchers to keep current
    // Under a view that renders inline, where Qt Quick 3D clears nothing: the background colour.
    QPointer<ViewBackground> backdrop;
    // Qt Quick 3D adds the ambient colours of all lights into one term but shades every light for
    // every fragment, so the scene's ambient lights become no lights of their own: their sum
    // rides on one light that is there anyway (the carrier), or on a dark light of its own when
    // the scene has no other.
    QPointer<QObject> ambientCarrier;
    QuickObject ownAmbientCarrier;
    QColor ambientTotal;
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
        if (!view) return;
        // In software the view draws straight into the window's pass: an offscreen texture would
        // cost a second full-window pass to composite, and its rasterising could not overlap the
        // rest of the window's. Hardware keeps the offscreen texture its multisampling needs.
        const QMetaProperty mode =
            view->metaObject()->property(view->metaObject()->indexOfProperty("renderMode"));
        view->setProperty("renderMode",
                          mode.enumerator().keyToValue(software ? "Inline" : "Offscreen"));
        if (backdrop) backdrop->setVisible(software);
    }

    void pushAllLights(NodeMirror& mirror) {
        if (mirror.lightSource) pushLight(mirror, true);
        for (const auto& child : mirror.children)
            pushAllLights(*child);
    }

    std::shared_ptr<GeometryMirror> mirrorGeometry(const std::shared_ptr<Geometry>& geometry) {
        const orvane::scene::Cone* beam = beamCone(*geometry);
        if (const auto found = geometries.find(geometry.get()); found != geometries.end()) {
            if (auto live = found->second.lock(); live && live->beamHull == (beam != nullptr))
                return live;
        }
        auto mirror = std::make_shared<GeometryMirror>();
        mirror->source = geometry;
        mirror->beamHull = beam != nullptr;
        mirror->object =
            beam ? std::make_unique<ShapeGeometry>(coneVertices(*beam, beamHullSegments))
                 : std::make_unique<ShapeGeometry>(geometry->shape);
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
        mirror.model = factory.create(QStringLiteral("SceneModel.qml"), mirror.object.get());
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
            mirror.materials.push_back(materials->mirror(material, cone));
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
                mirror.light =
                    factory.create(QStringLiteral("ScenePointLight.qml"), mirror.object.get());
                break;
            case LightType::directional:
                mirror.light = factory.create(QStringLiteral("SceneDirectionalLight.qml"),
                                              mirror.object.get());
                break;
            case LightType::ambient: return;  // carried by another light: see pushAmbient()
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
        mirror.camera = factory.create(QStringLiteral("SceneCamera.qml"), mirror.object.get());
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
        mirror->object = factory.create(QStringLiteral("SceneNode.qml"), parentItem);
        if (!mirror->object) return mirror;
        pushTransform(*mirror, true);
        if (headsRigidBatch(*node)) {
            buildBatch(*mirror);
            return mirror;
        }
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

    // Draws the subtree under `mirror` as its rigid batch, built from the subtree as it stands
    // now; whatever the node drew before (its model, its child mirrors) goes.
    void buildBatch(NodeMirror& mirror) {
        structureChanged = true;
        mirror.children.clear();
        mirror.model.reset();
        mirror.materials.clear();
        mirror.geometry.reset();
        mirror.geometrySource.reset();
        mirror.light.reset();
        mirror.lightSource.reset();
        mirror.lightValues.reset();
        mirror.camera.reset();
        mirror.cameraSource.reset();
        mirror.cameraValues.reset();
        auto batch = std::make_unique<BatchMirror>(*mirror.source);
        for (RigidBatchGroup& group : buildRigidBatch(*mirror.source)) {
            BatchPiece piece;
            piece.geometry = std::make_unique<ShapeGeometry>(group.vertices);
            piece.geometry->setParentItem(resourceHolder.get());
            piece.material = materials->mirror(group.material, nullptr);
            piece.model = factory.create(QStringLiteral("SceneModel.qml"), mirror.object.get());
            if (!piece.model) continue;
            QQmlProperty::write(piece.model.get(), QStringLiteral("geometry"),
                                QVariant::fromValue<QObject*>(piece.geometry.get()));
            if (piece.material->object)
                QQmlListReference(piece.model.get(), "materials")
                    .append(piece.material->object.get());
            batch->pieces.push_back(std::move(piece));
        }
        // The old batch goes only now, so the materials both draw with stay mirrored.
        mirror.batch = std::move(batch);
    }

    // Keeps a node's rigid batch current: built anew when anything under it changed, given up
    // for a model per node when the subtree stopped being rigid, taken up when it became so.
    // True when the node is drawn as a batch.
    bool syncBatch(NodeMirror& mirror) {
        const Node& node = *mirror.source;
        if (mirror.batch && mirror.batch->key.matches(node)) return true;
        if (headsRigidBatch(node)) {
            buildBatch(mirror);
            return true;
        }
        if (mirror.batch) {
            mirror.batch.reset();
            structureChanged = true;
        }
        return false;
    }

    void sync(NodeMirror& mirror) {
        if (!mirror.object) return;
        const Node& node = *mirror.source;
        pushTransform(mirror, false);
        if (syncBatch(mirror)) return;
        if (node.geometry != mirror.geometrySource ||
            (mirror.geometry &&
             mirror.geometry->beamHull != (beamCone(*node.geometry) != nullptr))) {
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

    // The sum of the ambient lights under `mirror`, in linear space, and the first light object
    // met in walk order.
    static void gatherAmbient(const NodeMirror& mirror, std::array<double, 3>& sum,
                              QObject*& firstLight) {
        if (mirror.lightSource && mirror.lightSource->type == LightType::ambient) {
            const auto add = ambientLinear(*mirror.lightSource);
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += add[i];
        }
        if (!firstLight && mirror.light) firstLight = mirror.light.get();
        for (const auto& child : mirror.children)
            gatherAmbient(*child, sum, firstLight);
    }

    void pushAmbient() {
        std::array<double, 3> sum{};
        QObject* carrier = nullptr;
        gatherAmbient(*root, sum, carrier);
        // The scene scales light in linear space; Qt Quick 3D reads this colour as sRGB.
        using orvane::scene::encodedChannel;
        const QColor total = toQColor(
            Color{encodedChannel(sum[0]), encodedChannel(sum[1]), encodedChannel(sum[2]), 1.0});
        const bool anyAmbient = total != QColor(Qt::black);
        if (!carrier && anyAmbient) {
            if (!ownAmbientCarrier)
                ownAmbientCarrier =
                    factory.create(QStringLiteral("SceneAmbientLight.qml"), resourceHolder.get());
            carrier = ownAmbientCarrier.get();
        } else {
            ownAmbientCarrier.reset();
        }
        if (carrier == ambientCarrier && total == ambientTotal) return;
        if (ambientCarrier && ambientCarrier != carrier)
            ambientCarrier->setProperty("ambientColor", QColor(Qt::black));
        ambientCarrier = carrier;
        ambientTotal = total;
        if (carrier) carrier->setProperty("ambientColor", total);
    }

    void pushView() {
        if (!view) return;
        applyProfile();
        pushAmbient();
        if (background != scene.background) {
            background = scene.background;
            if (backdrop) backdrop->setColor(toQColor(scene.background));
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

    // How many beams and beam catchers the scene holds as it is first mirrored: the catchers'
    // and beams' shaders are made for those counts.
    void sizeStage() {
        int beams = 0;
        int catchers = 0;
        scene.rootNode()->walk([&](Node& node) {
            if (!node.geometry || node.geometry->materials.empty() ||
                !node.geometry->materials.front())
                return;
            if (beamCone(*node.geometry))
                ++beams;
            else if (node.geometry->materials.front()->catchesBeams &&
                     std::holds_alternative<orvane::scene::Box>(node.geometry->shape))
                ++catchers;
        });
        if (beams > beamSlots || catchers > catcherSlots)
            qCWarning(lcRender) << "the stage has" << beams << "beams and" << catchers
                                << "beam catchers; pools and clipping cover the first" << beamSlots
                                << "and" << catcherSlots;
        stageSized = beams > 0 || catchers > 0;
        materials->setStageSize(beams, catchers);
    }

    // The beams and catchers as they stand, in world space, walking the mirrored nodes.
    void gatherStage(const NodeMirror& mirror, const QMatrix4x4& parent, BeamStage& stage,
                     std::vector<MaterialMirror*>& beamMaterials) const {
        if (!mirror.object) return;
        QMatrix4x4 world = parent;
        world.translate(mirror.position.x, mirror.position.y, mirror.position.z);
        const orvane::scene::Quaternion q = mirror.source->orientation();
        world.rotate(QQuaternion(q.w, q.x, q.y, q.z));
        if (mirror.geometrySource && !mirror.materials.empty()) {
            const MaterialMirror& material = *mirror.materials.front();
            const auto& shape = mirror.geometrySource->shape;
            const auto* cone = std::get_if<orvane::scene::Cone>(&shape);
            const auto* box = std::get_if<orvane::scene::Box>(&shape);
            const auto* color = std::get_if<Color>(&material.source->baseColor);
            if (material.kind == MaterialKind::coneBeam && cone) {
                stage.addBeam(world, *cone, color ? *color : Color{1.0, 1.0, 1.0, 1.0});
                beamMaterials.push_back(mirror.materials.front().get());
            } else if (material.source->catchesBeams && box)
                stage.addCatcher(world, *box);
        }
        for (const auto& child : mirror.children)
            gatherStage(*child, world, stage, beamMaterials);
    }

    void pushStage() {
        if (!stageSized) return;
        BeamStage stage;
        std::vector<MaterialMirror*> beamMaterials;
        gatherStage(*root, QMatrix4x4(), stage, beamMaterials);
        materials->pushStage(stage);
        // Where each beam lands is its own; a material two beams share cannot say, and cuts
        // nothing.
        for (std::size_t i = 0; i < beamMaterials.size(); ++i) {
            const bool shared =
                std::count(beamMaterials.begin(), beamMaterials.end(), beamMaterials[i]) > 1;
            MaterialMirrors::pushCut(
                *beamMaterials[i], shared ? QVector4D(0.0f, 0.0f, 0.0f, 1.0f) : stage.cutPlane(i));
        }
    }

    void dropExpiredCacheEntries() {
        materials->dropExpired();
        std::erase_if(geometries, [](const auto& entry) { return entry.second.expired(); });
    }
};

SceneMirror::SceneMirror(QQuickItem* view3D, const orvane::scene::Scene& scene)
    : impl_(std::make_unique<Impl>(view3D, scene)) {
    auto* sceneRoot = view3D->property("scene").value<QQuick3DObject*>();
    if (!impl_->factory.engine() || !sceneRoot) {
        qCWarning(lcRender) << "the mirror needs a View3D created by a QML engine";
        return;
    }
    impl_->resourceHolder = impl_->factory.create(QStringLiteral("SceneNode.qml"), sceneRoot);
    impl_->backdrop = new ViewBackground(view3D);  // the view owns it
    impl_->materials =
        std::make_unique<MaterialMirrors>(impl_->factory, impl_->resourceHolder.get());
    impl_->sizeStage();
    impl_->root = impl_->mirrorNode(scene.rootNode(), sceneRoot);
    impl_->pushStage();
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
    impl_->ownAmbientCarrier.reset();
    impl_->materials.reset();
    impl_->geometries.clear();
    impl_->resourceHolder.reset();
    delete impl_->backdrop;
}

void SceneMirror::setSoftwareLook(bool software) {
    QObject::disconnect(impl_->probe);
    impl_->rasterizer->store(software ? 1 : 2);
}

void SceneMirror::push() {
    if (!impl_->root) return;
    impl_->materials->pushAll();
    impl_->sync(*impl_->root);
    impl_->pushStage();
    if (impl_->structureChanged) impl_->dropExpiredCacheEntries();
    impl_->pushView();
}

}  // namespace orvane::platform
