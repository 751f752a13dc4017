#include <gtest/gtest.h>

#include <QtGui/private/qtexturefiledata_p.h>
#include <QtGui/private/qtexturefilereader_p.h>
#include <QtQuick3D/qquick3dgeometry.h>
#include <QtQuick3D/qquick3dobject.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "RenderTestData.h"
#include "TestApplication.h"
#include "models/GltfModelLoader.h"
#include "realism/OrvaneSceneKitRealism.h"
#include "render/BakedShaderCache.h"
#include "render/SceneMirror.h"
#include "scene/Scene.h"

namespace {

using namespace orvane::scene;
using orvane::platform::SceneMirror;
using orvane::test::shapeNode;

constexpr int width = 320;
constexpr int height = 240;
constexpr float cameraZ = 6.0f;
constexpr double fieldOfView = 46.0;

struct Eye {
    Vec3 position;
    Vec3 target;
};

// The test camera of the small scenes: on the z axis, looking down -z.
constexpr Eye frontEye{{0, 0, cameraZ}, {0, 0, 0}};

// Where a point of the scene lands in the image seen from `eye`.
QPoint project(Vec3 p, Eye eye = frontEye, int w = width, int h = height) {
    const QVector3D from(eye.position.x, eye.position.y, eye.position.z);
    const QVector3D forward =
        (QVector3D(eye.target.x, eye.target.y, eye.target.z) - from).normalized();
    const QVector3D right = QVector3D::crossProduct(forward, QVector3D(0, 1, 0)).normalized();
    const QVector3D up = QVector3D::crossProduct(right, forward);
    const QVector3D d = QVector3D(p.x, p.y, p.z) - from;
    const double focal = 1.0 / std::tan(fieldOfView / 2 * std::numbers::pi / 180);
    const double depth = QVector3D::dotProduct(d, forward);
    const double x = QVector3D::dotProduct(d, right) * focal / (depth * w / h);
    const double y = QVector3D::dotProduct(d, up) * focal / depth;
    return {static_cast<int>((x + 1) / 2 * w), static_cast<int>((1 - y) / 2 * h)};
}

std::shared_ptr<Material> unlit(Color color) {
    auto material = Material::make(LightingModel::constant);
    material->baseColor = color;
    return material;
}

// The camera the rendered cases look through: on the z axis, looking down -z.
std::shared_ptr<Node> axisCamera() {
    auto node = Node::make();
    node->camera = Camera::make();
    node->camera->fieldOfView = fieldOfView;
    node->position = {0, 0, cameraZ};
    return node;
}

// A beam of light in haze: unlit, added onto what lies behind it, writing no depth.
std::shared_ptr<Material> hazeBeam(Color color) {
    auto material = Material::make(LightingModel::constant);
    material->blendMode = BlendMode::add;
    material->writesToDepthBuffer = false;
    material->baseColor = color;
    return material;
}

::testing::AssertionResult colourNear(const QImage& image, Vec3 at, QColor expected,
                                      int tolerance) {
    const QPoint pixel = project(at);
    const QColor seen = image.pixelColor(pixel);
    if (std::abs(seen.red() - expected.red()) <= tolerance &&
        std::abs(seen.green() - expected.green()) <= tolerance &&
        std::abs(seen.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << pixel.x() << "," << pixel.y() << " is " << qPrintable(seen.name())
           << ", expected " << qPrintable(expected.name());
}

// Calls `visit` on `object` and on every Qt Quick 3D object below it.
void visitUnder(const QQuick3DObject* object,
                const std::function<void(const QQuick3DObject*)>& visit) {
    visit(object);
    for (const QQuick3DObject* child : object->childItems())
        visitUnder(child, visit);
}

// The Qt Quick 3D lights under `object`, with the ambient colour each carries.
std::vector<QColor> ambientColoursOfLights(const QQuick3DObject* object) {
    std::vector<QColor> found;
    visitUnder(object, [&](const QQuick3DObject* o) {
        if (o->inherits("QQuick3DAbstractLight"))
            found.push_back(o->property("ambientColor").value<QColor>());
    });
    return found;
}

// A kit scene in a real window: a View3D created by a QML engine, rendered by Qt Quick 3D on
// the display's OpenGL (Mesa llvmpipe under Xvfb in CI).
class SceneMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(QGuiApplication::instance(), nullptr) << orvane::test::noDisplay;
        engine_ = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine_.get());
        component.setData("import QtQuick3D\nView3D {}", QUrl());
        view_.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(view_, nullptr) << qPrintable(component.errorString());
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(width, height);
        view_->setParentItem(window_->contentItem());
        view_->setSize(QSizeF(width, height));
    }

    // A camera on the z axis, an unlit box, a beam, a grey box lit by a point light, a box with
    // the realism micro detail and a group with one child.
    void mirrorSmallScene() {
        scene_.background = Color{0.02, 0.02, 0.05, 1.0};
        auto cameraNode = axisCamera();
        cameraNode->camera->zNear = 0.1;
        cameraNode->camera->zFar = 100;
        scene_.rootNode()->addChild(cameraNode);

        redMaterial_ = unlit(Color{0.9, 0.1, 0.1, 1});
        redBox_ = shapeNode({-1.5f, 0.9f, 0}, Box{0.8f, 0.8f, 0.8f, 0.05f}, redMaterial_);
        scene_.rootNode()->addChild(redBox_);

        beamMaterial_ = hazeBeam(Color{0.1, 0.9, 0.3, 0.5});
        beamMaterial_->doubleSided = true;
        scene_.rootNode()->addChild(
            shapeNode({1.5f, 0.3f, 0}, Cone{0.1f, 0.7f, 2.4f}, beamMaterial_));

        auto grey = Material::make(LightingModel::physicallyBased);
        grey->baseColor = Color{0.7, 0.7, 0.7, 1};
        grey->roughness = 0.6;
        scene_.rootNode()->addChild(shapeNode({0, -1.0f, 0}, Box{1.6f, 0.6f, 0.6f, 0.02f}, grey));

        // The realism pass's micro detail, as a translated surface modifier over baked maps.
        auto weathered = OrvaneSceneKitRealism::makeWeatheredMaterial(
            WeatheringMaterialPreset::pouredConcrete, 64);
        OrvaneSceneKitRealism::applyTriplanarMicroDetail(
            *weathered, WeatheringMaterialPreset::pouredConcrete, 0.3f);
        scene_.rootNode()->addChild(
            shapeNode({0, 1.0f, 0}, Box{1.0f, 0.6f, 0.6f, 0.04f}, weathered));

        lampNode_ = Node::make();
        lampNode_->light = Light::make(LightType::omni);
        lampNode_->light->intensity = 1500;
        lampNode_->position = {0, 0.5f, 3};
        scene_.rootNode()->addChild(lampNode_);

        group_ = Node::make();
        group_->addChild(
            shapeNode({1.5f, -1.0f, 0}, Box{0.6f, 0.6f, 0.6f, 0}, unlit({1, 1, 0, 1})));
        scene_.rootNode()->addChild(group_);

        mirror_ = std::make_unique<SceneMirror>(view_.get(), scene_);
    }

    void TearDown() override {
        mirror_.reset();
        view_.reset();
        window_.reset();
        engine_.reset();
    }

    QImage render(const char* name) {
        if (!window_->isVisible()) {
            // Pictures come from the window's own render loop, as on screen: a window that is
            // not exposed yet would be grabbed through a throwaway offscreen renderer instead.
            window_->show();
            QElapsedTimer waited;
            waited.start();
            while (!window_->isExposed() && waited.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_TRUE(window_->isExposed()) << "the test window was not exposed within 10 s";
        }
        mirror_->push();
        QImage image = window_->grabWindow().convertToFormat(QImage::Format_RGB32);
        if (const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QDir(dir).filePath(QString::fromLatin1(name) + QLatin1String(".png")));
        return image;
    }

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
    Scene scene_;
    std::shared_ptr<Material> redMaterial_;
    std::shared_ptr<Node> redBox_;
    std::shared_ptr<Material> beamMaterial_;
    std::shared_ptr<Node> lampNode_;
    std::shared_ptr<Node> group_;
    std::unique_ptr<SceneMirror> mirror_;
};

const QColor background(5, 5, 13);

TEST_F(SceneMirrorTest, RendersUnlitAdditiveAndLitMaterials) {
    mirrorSmallScene();
    const QImage image = render("mirror-first");

    EXPECT_TRUE(colourNear(image, {-1.5f, 0.9f, 0.4f}, QColor(230, 26, 26), 6));
    EXPECT_TRUE(colourNear(image, {1.5f, 1.0f, -2.5f}, background, 3)) << "the clear colour";
    EXPECT_TRUE(colourNear(image, {1.5f, -1.0f, 0.3f}, QColor(255, 255, 0), 6));

    // The beam adds green light over the background, brightest along its axis near the head
    // and fading toward its far end.
    const QColor head = image.pixelColor(project({1.5f, 1.2f, 0}));
    const QColor far = image.pixelColor(project({1.5f, -0.5f, 0}));
    EXPECT_GT(head.green(), background.green() + 60);
    EXPECT_GT(head.green(), head.red() + 40);
    EXPECT_GT(head.green(), head.blue() + 20);
    EXPECT_LT(far.green(), head.green());

    // The point light shows the grey box's front as a neutral grey.
    const QColor lit = image.pixelColor(project({0, -1.0f, 0.3f}));
    EXPECT_GT(lit.red(), 60);
    EXPECT_NEAR(lit.red(), lit.green(), 4);
    EXPECT_NEAR(lit.green(), lit.blue(), 4);

    // The weathered box with the translated micro detail is drawn and lit, not left out.
    const QColor weathered = image.pixelColor(project({0, 1.0f, 0.3f}));
    EXPECT_GT(weathered.red() + weathered.green() + weathered.blue(), 60);
}

// A beam filling a cone is light in haze, not a lit surface: brightest where the eye looks through
// most of it, along its axis, fading to nothing at its silhouette and toward its open end, with
// no rim where the cone stops.
TEST_F(SceneMirrorTest, ConeBeamsFadeTowardTheirSilhouetteAndEnd) {
    mirrorSmallScene();
    const QImage image = render("beam-soft");
    // The cone: apex side at y = 1.5, open end (radius 0.7) at y = -0.9, axis x = 1.5.
    const auto green = [&](float x, float y) {
        return image.pixelColor(project({x, y, 0})).green() - background.green();
    };
    const int axis = green(1.5f, 0.3f);  // radius 0.4 here
    EXPECT_GT(axis, 40);
    EXPECT_LT(green(1.5f + 0.37f, 0.3f), axis / 3) << "soft silhouette";
    EXPECT_LT(green(1.5f - 0.37f, 0.3f), axis / 3) << "soft silhouette";
    EXPECT_LT(green(1.5f, -0.62f), axis / 3) << "the open end fades out";
    EXPECT_LE(green(1.5f + 0.6f, -0.88f), 3) << "no rim at the open end";
}

// A head aimed by its pose (the head turned toward its target, the beam's cone hanging along the
// head's -y under an aiming node) at a wall that catches beams, beyond the beam's own reach.
struct PoolAim {
    const char* name;
    Vec3 head;
    Vec3 target;  // on the wall's face, z = -0.9
};

// Where a beam lands its pool follows the rig's transforms: the pool is lit where the aim says
// and the wall keeps its colour a pool's width away. The beam's haze fades out long before the
// wall, so the light there is the pool alone.
TEST_F(SceneMirrorTest, BeamsLightAPoolWhereTheyMeetACatcher) {
    const PoolAim aims[] = {
        {"from the upper left", {-2.0f, 1.2f, 2.0f}, {0.6f, -0.2f, -0.9f}},
        {"from the lower right", {2.0f, -1.0f, 2.5f}, {-0.5f, 0.6f, -0.9f}},
        {"from above", {0.0f, 1.8f, 1.5f}, {0.0f, -0.5f, -0.9f}},
    };
    const QColor wallColour(26, 26, 26);
    for (const PoolAim& aim : aims) {
        SCOPED_TRACE(aim.name);
        // A scene of its own per aim, outliving its mirror.
        Scene scene;
        scene.background = Color{0.02, 0.02, 0.05, 1.0};
        scene.rootNode()->addChild(axisCamera());

        auto wall = unlit(Color{0.1, 0.1, 0.1, 1});
        wall->catchesBeams = true;
        scene.rootNode()->addChild(shapeNode({0, 0, -1.0f}, Box{8.0f, 6.0f, 0.2f, 0}, wall));

        auto beam = hazeBeam(Color{0.2, 0.9, 0.3, 0.5});
        auto head = Node::make();
        head->position = aim.head;
        head->lookAt(aim.target);
        auto aimNode = Node::make();
        aimNode->eulerAngles = {std::numbers::pi_v<float> / 2, 0, 0};  // -y onto the head's -z
        aimNode->addChild(shapeNode({0, -0.6f, 0}, Cone{0.05f, 0.3f, 1.2f}, beam));
        head->addChild(aimNode);
        scene.rootNode()->addChild(head);

        mirror_ = std::make_unique<SceneMirror>(view_.get(), scene);
        const QImage image = render("beam-pool");
        mirror_.reset();
        const QColor pool = image.pixelColor(project(aim.target));
        EXPECT_GT(pool.green(), wallColour.green() + 40) << qPrintable(pool.name());
        EXPECT_GT(pool.green(), pool.red() + 30) << "the pool has the beam's colour";
        for (const Vec3 off : {Vec3{1.4f, 0, 0}, Vec3{-1.4f, 0, 0}, Vec3{0, 1.4f, 0}}) {
            const Vec3 beside{aim.target.x + off.x, aim.target.y + off.y, aim.target.z};
            EXPECT_TRUE(colourNear(image, beside, wallColour, 6)) << "outside the pool";
        }
    }
}

// A beam aimed down through a slab that catches beams ends on the slab: below it, seen from the
// side, there is no haze light, though the cone reaches on down; above it the beam shows.
TEST_F(SceneMirrorTest, ABeamEndsOnTheCatcherItMeets) {
    scene_.background = Color{0.02, 0.02, 0.05, 1.0};
    scene_.rootNode()->addChild(axisCamera());
    auto slab = unlit(Color{0.1, 0.1, 0.1, 1});
    slab->catchesBeams = true;
    scene_.rootNode()->addChild(shapeNode({0, 0, 0}, Box{3.0f, 0.2f, 3.0f, 0}, slab));
    auto beam = hazeBeam(Color{0.2, 0.9, 0.3, 0.5});
    auto head = Node::make();
    head->position = {0, 1.6f, 0};
    head->addChild(shapeNode({0, -1.5f, 0}, Cone{0.05f, 0.6f, 3.0f}, beam));
    scene_.rootNode()->addChild(head);
    mirror_ = std::make_unique<SceneMirror>(view_.get(), scene_);
    const QImage image = render("beam-caught");
    EXPECT_GT(image.pixelColor(project({0, 0.6f, 0})).green(), background.green() + 40)
        << "the beam above the slab";
    EXPECT_TRUE(colourNear(image, {0, -0.4f, 0}, background, 4)) << "nothing below the slab";
    EXPECT_TRUE(colourNear(image, {0.2f, -0.8f, 0}, background, 4)) << "nothing below the slab";
}

TEST_F(SceneMirrorTest, PushCarriesChangedValuesAndChildLists) {
    mirrorSmallScene();
    const QImage before = render("mirror-before");
    const QColor litBefore = before.pixelColor(project({0, -1.0f, 0.3f}));

    redMaterial_->baseColor = Color{0.1, 0.2, 0.95, 1};
    redBox_->position = {-1.5f, -0.9f, 0};
    beamMaterial_->baseColor = Color{0.95, 0.1, 0.8, 0.5};
    lampNode_->light->intensity = 400;
    group_->removeAllChildren();
    group_->addChild(shapeNode({1.5f, 1.6f, 0}, Box{0.5f, 0.5f, 0.5f, 0}, unlit({0, 1, 1, 1})));
    const QImage after = render("mirror-after");

    EXPECT_TRUE(colourNear(after, {-1.5f, 0.9f, 0.4f}, background, 3)) << "moved away";
    EXPECT_TRUE(colourNear(after, {-1.5f, -0.9f, 0.4f}, QColor(26, 51, 242), 6)) << "moved here";
    const QColor beam = after.pixelColor(project({1.5f, 1.0f, 0}));
    EXPECT_GT(beam.red(), beam.green() + 40);
    EXPECT_GT(beam.blue(), beam.green() + 30);
    const QColor litAfter = after.pixelColor(project({0, -1.0f, 0.3f}));
    EXPECT_LT(litAfter.red(), litBefore.red() - 20) << "the light was dimmed";
    EXPECT_TRUE(colourNear(after, {1.5f, -1.0f, 0.3f}, background, 3)) << "old child dropped";
    EXPECT_TRUE(colourNear(after, {1.5f, 1.6f, 0.25f}, QColor(0, 255, 255), 6)) << "new child";

    // Nothing changed: pushing again leaves the picture as it is.
    const QImage again = render("mirror-again");
    EXPECT_EQ(again, after);
}

// Qt Quick 3D's bakes of the scene's material shaders go through the baked-shader cache: a new
// window draws the same picture from the entries a first one wrote, and from damaged entries,
// which it bakes and writes anew.
TEST_F(SceneMirrorTest, DrawsTheSameFromTheBakedShaderCacheWhateverItHolds) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    orvane::platform::enableBakedShaderCache(cache.path());
    const auto entries = [&] { return QDir(cache.path()).entryInfoList(QDir::Files); };
    const auto freshWindow = [&] {
        TearDown();
        scene_ = Scene{};
        SetUp();
        mirrorSmallScene();
    };

    mirrorSmallScene();
    const QImage baked = render("cache-baked");
    const auto written = entries();
    ASSERT_FALSE(written.empty()) << "the window's shader bakes reached the cache";

    freshWindow();
    EXPECT_EQ(render("cache-read"), baked);
    EXPECT_EQ(entries().size(), written.size()) << "every bake was answered by its entry";

    for (const QFileInfo& info : written) {
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        file.resize(bytes.size() / 2);
    }
    freshWindow();
    EXPECT_EQ(render("cache-damaged"), baked);
    for (const QFileInfo& info : written)
        EXPECT_EQ(QFileInfo(info.filePath()).size(), info.size()) << "written anew";
    orvane::platform::enableBakedShaderCache(QString());
}

// Under scripts/with-xvfb Mesa draws on the CPU: once the render thread has said so, the view
// loses its multisampling (and lights their shadow maps); the hardware look brings it back.
TEST_F(SceneMirrorTest, DrawsWhatTheRasterizerAffords) {
    mirrorSmallScene();
    auto* environment = view_->property("environment").value<QObject*>();
    ASSERT_NE(environment, nullptr);
    (void)render("profile-software");  // the render thread names the rasterizer
    const QImage software = render("profile-software");
    EXPECT_EQ(environment->property("antialiasingMode").toInt(), 0) << "no antialiasing";
    EXPECT_EQ(view_->property("renderMode").toInt(), 3) << "inline in the window's pass";
    EXPECT_TRUE(colourNear(software, {1.5f, 1.0f, -2.5f}, background, 3)) << "the clear colour";

    mirror_->setSoftwareLook(false);
    const QImage hardware = render("profile-hardware");
    EXPECT_EQ(environment->property("antialiasingMode").toInt(), 2) << "multisampling";
    EXPECT_EQ(environment->property("antialiasingQuality").toInt(), 1) << "4 samples";
    EXPECT_EQ(view_->property("renderMode").toInt(), 0) << "offscreen, multisampled";
    EXPECT_TRUE(colourNear(hardware, {-1.5f, 0.9f, 0.4f}, QColor(230, 26, 26), 6));
    EXPECT_TRUE(colourNear(hardware, {1.5f, 1.0f, -2.5f}, background, 3)) << "the clear colour";
}

// Where the view covers its window, the window's own clear draws the scene's background in
// software, so a grab of the view alone leaves it out; shown over the window's colour, as the
// reel's snapshot is, the grab has it in both looks. A view that stops covering its window draws
// the background itself and gives the window its colour back.
TEST_F(SceneMirrorTest, AGrabOfTheViewShownOverItsWindowKeepsItsBackground) {
    const QColor windowColour = window_->color();
    mirrorSmallScene();
    for (const bool software : {true, false}) {
        mirror_->setSoftwareLook(software);
        (void)render(software ? "grab-software-window" : "grab-hardware-window");
        if (software) {
            EXPECT_EQ(window_->color().rgb(), background.rgb()) << "the window's clear";
        }
        const QSharedPointer<QQuickItemGrabResult> grab = view_->grabToImage();
        ASSERT_NE(grab, nullptr);
        bool ready = false;
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&] { ready = true; });
        QElapsedTimer waited;
        waited.start();
        while (!ready && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(ready) << "no picture of the view within 10 s";
        QImage image(grab->image().size(), QImage::Format_RGB32);
        image.fill(window_->color());
        QPainter(&image).drawImage(0, 0, grab->image());
        EXPECT_TRUE(colourNear(image, {1.5f, 1.0f, -2.5f}, background, 3)) << software;
        EXPECT_TRUE(colourNear(image, {-1.5f, 0.9f, 0.4f}, QColor(230, 26, 26), 6)) << software;
    }

    mirror_->setSoftwareLook(true);
    view_->setWidth(width / 2);
    const QImage half = render("grab-half-window");
    EXPECT_EQ(window_->color(), windowColour);
    EXPECT_EQ(half.pixelColor(2, 2), background) << "the view's own corner";
    EXPECT_EQ(half.pixelColor(width - 3, 2), windowColour) << "the window beside the view";
}

// Ambient lights add up into the one ambient term every lit material has; none is shaded as a
// light of its own. Their sum rides on a light the scene has anyway, or on a dark light of the
// mirror's own when it has none, and the lit surface shows the same either way.
TEST_F(SceneMirrorTest, AmbientLightsRideOnOneLight) {
    mirrorSmallScene();
    lampNode_->removeFromParent();
    auto* sceneRoot = view_->property("scene").value<QQuick3DObject*>();
    ASSERT_NE(sceneRoot, nullptr);
    const auto ambient = [](double intensity) {
        auto node = Node::make();
        node->light = Light::make(LightType::ambient);
        node->light->color = Color{1, 1, 1, 1};
        node->light->intensity = intensity;
        return node;
    };
    const Vec3 greyFront{0, -1.0f, 0.3f};
    auto first = ambient(150);
    scene_.rootNode()->addChild(first);
    const QColor one = render("ambient-one").pixelColor(project(greyFront));
    auto second = ambient(150);
    scene_.rootNode()->addChild(second);
    const QImage twoImage = render("ambient-two");
    const QColor two = twoImage.pixelColor(project(greyFront));
    EXPECT_GT(one.red(), background.red() + 20) << "lit by the ambient light alone";
    EXPECT_GT(two.red(), one.red() + 10) << "the second adds to the first";
    auto lights = ambientColoursOfLights(sceneRoot);
    ASSERT_EQ(lights.size(), 1u) << "one dark light carries both";

    // A light that lights nothing of the picture (it shines toward the camera, on the backs)
    // carries them now, and the mirror's own goes.
    auto away = Node::make();
    away->light = Light::make(LightType::directional);
    away->lookAt({0, 0, 1});
    scene_.rootNode()->addChild(away);
    const QImage carried = render("ambient-carried");
    EXPECT_TRUE(colourNear(carried, greyFront, two, 3));
    lights = ambientColoursOfLights(sceneRoot);
    ASSERT_EQ(lights.size(), 1u);
    // 300 lumens of white: 0.3 in linear space, gamma-encoded.
    EXPECT_EQ(lights.front().rgb(), qRgb(148, 148, 148));

    second->removeFromParent();
    EXPECT_TRUE(colourNear(render("ambient-back-to-one"), greyFront, one, 3));
    first->removeFromParent();
    (void)render("ambient-none");
    lights = ambientColoursOfLights(sceneRoot);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights.front(), QColor(Qt::black));
}

// A map with a texel for every few pixels on screen: its top half a one-texel checker of red and
// black, its bottom half one of blue and black.
QImage halvesOfCheckers(int size) {
    QImage map(size, size, QImage::Format_RGBA8888);
    for (int y = 0; y < size; ++y) {
        const QColor lit = y < size / 2 ? QColor(255, 0, 0) : QColor(0, 0, 255);
        for (int x = 0; x < size; ++x)
            map.setPixelColor(x, y, (x + y) % 2 ? lit : Qt::black);
    }
    return map;
}

// The mean of each channel over the 9×9 pixels around `at`, and the widest spread of a channel.
struct Patch {
    double red = 0, blue = 0;
    int spread = 0;
};
Patch patchAround(const QImage& image, QPoint at) {
    Patch patch;
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            const int channels[3] = {c.red(), c.green(), c.blue()};
            for (int i = 0; i < 3; ++i) {
                low[i] = std::min(low[i], channels[i]);
                high[i] = std::max(high[i], channels[i]);
            }
            patch.red += c.red() / 81.0;
            patch.blue += c.blue() / 81.0;
        }
    }
    for (int i = 0; i < 3; ++i)
        patch.spread = std::max(patch.spread, high[i] - low[i]);
    return patch;
}

// The sources of the Qt Quick 3D textures under `object`.
std::vector<QUrl> textureSourcesUnder(const QQuick3DObject* object) {
    std::vector<QUrl> found;
    visitUnder(object, [&](const QQuick3DObject* o) {
        if (o->inherits("QQuick3DTexture")) found.push_back(o->property("source").toUrl());
    });
    return found;
}

// A map seen smaller than it is is sampled from its smaller levels: each pixel shows the mean of
// the texels it covers, not whichever texel it happens to hit. That holds on Qt's own material and
// on a translated surface modifier, and both put the map's first row at texture v = 0, which is
// the bottom edge of a box's side. Every level reaches the renderer made, so it generates none.
TEST_F(SceneMirrorTest, AMapSeenSmallShowsTheMeanOfItsTexels) {
    struct MapCase {
        const char* name;
        LightingModel lighting;
        bool modifier;
    };
    const MapCase cases[] = {
        {"unlit, Qt's material", LightingModel::constant, false},
        {"lit, a surface modifier", LightingModel::physicallyBased, true},
    };
    const QImage map = halvesOfCheckers(512);
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.background = Color{0.02, 0.02, 0.05, 1.0};
        scene.rootNode()->addChild(axisCamera());
        auto material = Material::make(c.lighting);
        material->baseColor = map;
        material->roughness = 1.0;
        if (c.modifier) material->shaderModifiers.emplace(ShaderModifierEntryPoint::surface, "");
        // The front face is about 110 pixels high: some 4.5 texels a pixel.
        scene.rootNode()->addChild(shapeNode({0, 0, 0}, Box{2.4f, 2.4f, 0.2f, 0}, material));
        auto lamp = Node::make();
        lamp->light = Light::make(LightType::directional);
        lamp->light->intensity = 900;
        lamp->lookAt({0, 0, -1});
        scene.rootNode()->addChild(lamp);

        mirror_ = std::make_unique<SceneMirror>(view_.get(), scene);
        const QImage image = render("map-seen-small");
        const auto sources = textureSourcesUnder(view_->property("scene").value<QQuick3DObject*>());
        ASSERT_EQ(sources.size(), 1u);
        QFile file(sources.front().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(sources.front().toString());
        EXPECT_EQ(QTextureFileReader(&file, file.fileName()).read().numLevels(), 10);
        mirror_.reset();
        const Patch top = patchAround(image, project({0, 0.6f, 0.1f}));
        const Patch bottom = patchAround(image, project({0, -0.6f, 0.1f}));
        EXPECT_GT(bottom.red, bottom.blue + 40) << "the map's first rows at the bottom";
        EXPECT_GT(top.blue, top.red + 40);
        EXPECT_LT(top.spread, 24) << "the checker is averaged, not aliased";
        EXPECT_LT(bottom.spread, 24) << "the checker is averaged, not aliased";
    }
}

// The Qt Quick 3D models under `object`.
int modelsUnder(const QQuick3DObject* object) {
    int count = 0;
    visitUnder(object, [&](const QQuick3DObject* o) { count += o->inherits("QQuick3DModel"); });
    return count;
}

// A prop whose pieces hold still inside it is drawn with one model per material look, and shows
// what its pieces would one by one: a piece moved inside it, and a lamp put into it, which
// makes it a subtree of separate pieces again.
TEST_F(SceneMirrorTest, DrawsAPropThatHoldsStillWithAModelPerMaterial) {
    scene_.background = Color{0.02, 0.02, 0.05, 1.0};
    scene_.rootNode()->addChild(axisCamera());
    auto prop = Node::make();
    prop->addChild(
        shapeNode({-1.5f, 0.9f, 0}, Box{0.8f, 0.8f, 0.8f, 0}, unlit({0.9, 0.1, 0.1, 1})));
    prop->addChild(shapeNode({1.5f, 0.9f, 0}, Box{0.8f, 0.8f, 0.8f, 0}, unlit({0.9, 0.1, 0.1, 1})));
    auto group = Node::make();
    group->position = {0, -0.9f, 0};
    auto green = shapeNode({0, 0, 0}, Box{0.8f, 0.8f, 0.8f, 0}, unlit({0.1, 0.9, 0.1, 1}));
    group->addChild(green);
    prop->addChild(group);
    scene_.rootNode()->addChild(prop);
    mirror_ = std::make_unique<SceneMirror>(view_.get(), scene_);
    auto* sceneRoot = view_->property("scene").value<QQuick3DObject*>();
    ASSERT_NE(sceneRoot, nullptr);

    const QColor red(230, 26, 26);
    const QColor greenColour(26, 230, 26);
    const QImage batched = render("batch-first");
    EXPECT_EQ(modelsUnder(sceneRoot), 2) << "the two red boxes share one model";
    EXPECT_TRUE(colourNear(batched, {-1.5f, 0.9f, 0.4f}, red, 6));
    EXPECT_TRUE(colourNear(batched, {1.5f, 0.9f, 0.4f}, red, 6));
    EXPECT_TRUE(colourNear(batched, {0, -0.9f, 0.4f}, greenColour, 6));

    green->position = {1.5f, 0, 0};
    const QImage moved = render("batch-moved");
    EXPECT_TRUE(colourNear(moved, {0, -0.9f, 0.4f}, background, 3)) << "moved away";
    EXPECT_TRUE(colourNear(moved, {1.5f, -0.9f, 0.4f}, greenColour, 6)) << "moved here";

    auto lamp = Node::make();
    lamp->light = Light::make(LightType::omni);
    group->addChild(lamp);
    const QImage separate = render("batch-with-lamp");
    EXPECT_EQ(modelsUnder(sceneRoot), 3) << "a model per piece";
    EXPECT_TRUE(colourNear(separate, {-1.5f, 0.9f, 0.4f}, red, 6));
    EXPECT_TRUE(colourNear(separate, {0, -0.9f, 0.4f}, background, 3));
    EXPECT_TRUE(colourNear(separate, {1.5f, -0.9f, 0.4f}, greenColour, 6));
}

// How many vertices the models under `object` draw.
qsizetype verticesUnder(const QQuick3DObject* object) {
    qsizetype count = 0;
    visitUnder(object, [&](const QQuick3DObject* o) {
        if (!o->inherits("QQuick3DModel")) return;
        if (const auto* geometry = o->property("geometry").value<QQuick3DGeometry*>())
            count += geometry->vertexData().size() / geometry->stride();
    });
    return count;
}

// A beam's shader finds its cone itself and needs only a coarse hull to draw on; a cone that stops
// being a beam is drawn round again, as a shaded cone must be.
TEST_F(SceneMirrorTest, ACoarseHullCarriesABeamAndARoundConeAShadedOne) {
    scene_.rootNode()->addChild(axisCamera());
    auto cone = shapeNode({0, 0, 0}, Cone{0.1f, 0.7f, 2.4f}, hazeBeam(Color{0.1, 0.9, 0.3, 0.5}));
    scene_.rootNode()->addChild(cone);
    mirror_ = std::make_unique<SceneMirror>(view_.get(), scene_);
    auto* sceneRoot = view_->property("scene").value<QQuick3DObject*>();
    ASSERT_NE(sceneRoot, nullptr);
    (void)render("hull-beam");
    const qsizetype hull = verticesUnder(sceneRoot);

    cone->geometry->materials = {unlit({0.9, 0.1, 0.1, 1})};
    const QImage shaded = render("hull-shaded");
    EXPECT_GT(verticesUnder(sceneRoot), 2 * hull);
    EXPECT_TRUE(colourNear(shaded, {0, 0, 0.4f}, QColor(230, 26, 26), 6));
}

// The stage as the application lays it out, with the generated prop models, a shadow-casting
// key light, the bounce light and the weathered deck: everything the mirror must carry at once.
TEST_F(SceneMirrorTest, RendersAStageWithLoadedModels) {
    constexpr int stageWidth = 480;
    constexpr int stageHeight = 340;
    window_->resize(stageWidth, stageHeight);
    view_->setSize(QSizeF(stageWidth, stageHeight));
    const Eye eye{{6.2f, 4.4f, 12.2f}, {0, 2, 0}};
    const auto at = [&](const QImage& image, Vec3 p) {
        return image.pixelColor(project(p, eye, stageWidth, stageHeight));
    };
    const auto add = [&](std::shared_ptr<Node> node) {
        if (node) scene_.rootNode()->addChild(std::move(node));
    };

    scene_.background = Color{0.03, 0.04, 0.09, 1};
    auto cameraNode = Node::make();
    cameraNode->camera = Camera::make();
    cameraNode->camera->fieldOfView = fieldOfView;
    cameraNode->camera->zNear = 0.1;
    cameraNode->camera->zFar = 140;
    cameraNode->position = eye.position;
    cameraNode->lookAt(eye.target);
    add(cameraNode);
    auto wash = Node::make();
    wash->light = Light::make(LightType::omni);
    wash->light->color = Color{0.2, 0.86, 1.0, 1};
    wash->light->intensity = 780;
    wash->position = {0, 4.4f, 1.8f};
    add(wash);
    auto key = Node::make();
    key->light = Light::make(LightType::directional);
    key->light->intensity = 520;
    key->light->color = Color{0.9, 0.94, 1.0, 1};
    key->light->castsShadow = true;
    key->position = {5, 9, 8};
    key->lookAt({0, 1, 0});
    add(key);
    OrvaneSceneKitRealism::attachNeuralRadianceBounceLight(scene_, {0, 3.8f, 0}, {0.24f, 0.78f, 1},
                                                           {0.86f, 0.18f, 0.72f}, 260);
    add(shapeNode({0, 0.325f, 0}, Box{9.6f, 0.65f, 5.2f, 0.04f},
                  OrvaneSceneKitRealism::makeWeatheredMaterial(
                      WeatheringMaterialPreset::carbonFiberWeave, 128)));
    auto floor = Material::make(LightingModel::physicallyBased);
    floor->baseColor = Color{0.06, 0.07, 0.11, 1};
    floor->roughness = 0.25;
    add(shapeNode({0, -0.05f, 0}, Box{24, 0.1f, 24, 0}, floor));
    add(shapeNode({0, 2.55f, -2.05f}, Box{6.4f, 3.1f, 0.12f, 0.03f}, unlit({0.1, 0.3, 0.56, 1})));
    const std::filesystem::path assets = ORVANE_FAB_ASSETS;
    const auto place = [&](const char* file, Vec3 position, float turn) {
        auto model = orvane::platform::loadGltfModel(assets / file);
        ASSERT_NE(model, nullptr) << file;
        model->position = position;
        model->eulerAngles = {0, turn, 0};
        add(model);
    };
    place("fab_tl_truss_arch.glb", {0, 0.65f, -0.25f}, 0);
    place("fab_tl_dj_booth.glb", {0, 0.65f, 0.85f}, 0);
    place("fab_tl_line_array.glb", {-2.65f, 0.65f, 0.65f}, 0.18f);
    place("fab_tl_line_array.glb", {2.65f, 0.65f, 0.65f}, -0.18f);
    for (int i = 0; i < 6; ++i) {
        auto beam =
            hazeBeam(i % 2 == 0 ? Color{0.08, 0.92, 1.0, 0.2312} : Color{1.0, 0.16, 0.78, 0.2312});
        beam->doubleSided = true;
        auto head = Node::make();
        head->position = {static_cast<float>(i) - 2.5f, 4.55f, -0.25f};
        head->eulerAngles = {0.32f, 0, 0.34f * std::cos(0.8f * 0.65f * static_cast<float>(i))};
        head->addChild(shapeNode({0, -2.7f, 0}, Cone{0.07f, 0.85f, 5.4f}, beam));
        add(head);
    }
    mirror_ = std::make_unique<SceneMirror>(view_.get(), scene_);
    const QImage image = render("stage");

    const QColor sky = image.pixelColor(5, 5);
    EXPECT_NEAR(sky.red(), 8, 2);
    EXPECT_NEAR(sky.green(), 10, 2);
    EXPECT_NEAR(sky.blue(), 23, 2);
    // The unlit backdrop keeps its colour where no beam crosses it (its upper corner).
    const QColor backdrop = at(image, {-3.0f, 3.95f, -1.99f});
    EXPECT_NEAR(backdrop.red(), 26, 8);
    EXPECT_NEAR(backdrop.green(), 77, 8);
    EXPECT_NEAR(backdrop.blue(), 143, 8);
    // The booth's magenta badge comes from the model file's material, lit by the stage lights.
    const QColor badge = at(image, {0, 1.15f, 1.29f});
    EXPECT_GT(badge.red(), 100);
    EXPECT_GT(badge.blue(), 90);
    EXPECT_LT(badge.green(), 50);
    // The truss's dark steel corner block stands in front of the night sky.
    const QColor block = at(image, {-3.5f, 4.55f, -0.03f});
    EXPECT_GE(std::abs(block.red() - sky.red()) + std::abs(block.green() - sky.green()) +
                  std::abs(block.blue() - sky.blue()),
              8);
}

}  // namespace
