#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <memory>
#include <numbers>

#include "realism/OrvaneSceneKitRealism.h"
#include "render/SceneMirror.h"
#include "scene/Scene.h"

namespace {

using namespace orvane::scene;
using orvane::render::SceneMirror;

constexpr int width = 320;
constexpr int height = 240;
constexpr float cameraZ = 6.0f;
constexpr double fieldOfView = 46.0;

// Where a point of the scene lands in the image, for the test camera at (0, 0, cameraZ) looking
// down -z.
QPoint project(Vec3 p) {
    const double focal = 1.0 / std::tan(fieldOfView / 2 * std::numbers::pi / 180);
    const double depth = cameraZ - p.z;
    const double x = p.x * focal / (depth * width / height);
    const double y = p.y * focal / depth;
    return {static_cast<int>((x + 1) / 2 * width), static_cast<int>((1 - y) / 2 * height)};
}

std::shared_ptr<Material> unlit(Color color) {
    auto material = Material::make(LightingModel::constant);
    material->baseColor = color;
    return material;
}

std::shared_ptr<Node> shapeNode(Vec3 position, std::variant<Box, Cone, Mesh> shape,
                                std::shared_ptr<Material> material) {
    auto node = Node::make();
    node->position = position;
    node->geometry = Geometry::make(std::move(shape), std::move(material));
    return node;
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

// A kit scene in a real window: a View3D created by a QML engine, rendered by Qt Quick 3D on
// the display's OpenGL (Mesa llvmpipe under Xvfb in CI).
class SceneMirrorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
        static int argc = 1;
        static char name[] = "orvane_platform_render_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QSG_RHI_BACKEND", "opengl");
        app_ = new QGuiApplication(argc, argv);
    }

    void SetUp() override {
        if (app_ == nullptr) GTEST_SKIP() << "no display: run under scripts/with-xvfb";
        engine_ = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine_.get());
        component.setData("import QtQuick3D\nView3D {}", QUrl());
        view_.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(view_, nullptr) << qPrintable(component.errorString());
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(width, height);
        view_->setParentItem(window_->contentItem());
        view_->setSize(QSizeF(width, height));
        window_->show();

        scene_.background = Color{0.02, 0.02, 0.05, 1.0};
        auto cameraNode = Node::make();
        cameraNode->camera = Camera::make();
        cameraNode->camera->fieldOfView = fieldOfView;
        cameraNode->camera->zNear = 0.1;
        cameraNode->camera->zFar = 100;
        cameraNode->position = {0, 0, cameraZ};
        scene_.rootNode()->addChild(cameraNode);

        redMaterial_ = unlit(Color{0.9, 0.1, 0.1, 1});
        redBox_ = shapeNode({-1.5f, 0.9f, 0}, Box{0.8f, 0.8f, 0.8f, 0.05f}, redMaterial_);
        scene_.rootNode()->addChild(redBox_);

        beamMaterial_ = Material::make(LightingModel::constant);
        beamMaterial_->blendMode = BlendMode::add;
        beamMaterial_->writesToDepthBuffer = false;
        beamMaterial_->doubleSided = true;
        beamMaterial_->baseColor = Color{0.1, 0.9, 0.3, 0.5};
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
        mirror_->push();
        QImage image = window_->grabWindow().convertToFormat(QImage::Format_RGB32);
        if (const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QDir(dir).filePath(QString::fromLatin1(name) + QLatin1String(".png")));
        return image;
    }

    static inline QGuiApplication* app_ = nullptr;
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

TEST_F(SceneMirrorTest, PushCarriesChangedValuesAndChildLists) {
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

}  // namespace
