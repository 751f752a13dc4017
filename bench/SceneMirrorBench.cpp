// The scene mirror's per-frame push on a stage-sized scene (26 nodes: camera, three lights,
// deck, strip, floor, backdrop, six beam heads with their cones, a group of four stacks), with
// the beams' angles and colours, the wash light and the backdrop changed every frame, beside:
// - the same push with nothing changed (the cost of finding that out);
// - the bare property writes a frame amounts to, made directly on Qt Quick 3D objects (the floor
//   any adapter pays);
// - building the whole mirror again (what pushing spares).
// Needs a display: run under scripts/with-xvfb.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuaternion>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVector4D>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "render/SceneMirror.h"
#include "scene/Scene.h"

namespace {

using namespace orvane::scene;

// Holds the scene together with handles to just the parts that animate() changes. heads[i] and
// beams[i] belong to the same beam, so both vectors must be filled in step. Counting the root, the
// constructor's nodes come to 26: camera 1, lights 3, boxes 4, stack group 5, heads with cones 12.
struct Stage {
    Scene scene;
    std::vector<std::shared_ptr<Node>> heads;
    std::vector<std::shared_ptr<Material>> beams;
    std::shared_ptr<Light> wash;
    std::shared_ptr<Material> backdrop;
    float time = 0.0f;

    Stage() {
        // Each call makes a new node and geometry, but the material is shared with the caller.
        // That is how the backdrop's colour can still be changed after its box is in the scene.
        const auto add = [&](Vec3 position, std::variant<Box, Cone, Mesh> shape,
                             std::shared_ptr<Material> material) {
            auto node = Node::make();
            node->position = position;
            node->geometry = Geometry::make(std::move(shape), std::move(material));
            scene.rootNode()->addChild(node);
            return node;
        };
        auto camera = Node::make();
        camera->camera = Camera::make();
        // The position comes before lookAt, which has to aim from where the camera stands.
        camera->position = {6.2f, 4.4f, 12.2f};
        camera->lookAt({0, 2, 0});
        scene.rootNode()->addChild(camera);
        for (const LightType type : {LightType::omni, LightType::directional, LightType::ambient}) {
            auto node = Node::make();
            node->light = Light::make(type);
            // Only the omni light is kept, since it is the one whose colour and intensity vary per
            // frame; the other two stay constant.
            if (type == LightType::omni) wash = node->light;
            scene.rootNode()->addChild(node);
        }
        // The centre height 0.325 is half of the 0.65 thickness, so the deck rests on y = 0, level
        // with the top of the floor box below.
        add({0, 0.325f, 0}, Box{9.6f, 0.65f, 5.2f, 0.04f},
            Material::make(LightingModel::physicallyBased));
        add({0, 0.62f, 2.61f}, Box{9.5f, 0.06f, 0.06f, 0.01f},
            Material::make(LightingModel::constant));
        add({0, -0.05f, 0}, Box{24, 0.1f, 24, 0}, Material::make(LightingModel::physicallyBased));
        backdrop = Material::make(LightingModel::constant);
        add({0, 2.55f, -2.05f}, Box{6.4f, 3.1f, 0.12f, 0.03f}, backdrop);
        auto stacks = Node::make();
        for (int i = 0; i < 4; ++i) {
            auto stack = Node::make();
            stack->position = {static_cast<float>(i) - 1.5f, 0.65f, 0.65f};
            stack->geometry = Geometry::make(Box{0.75f, 1.6f, 0.7f, 0},
                                             Material::make(LightingModel::physicallyBased));
            stacks->addChild(stack);
        }
        scene.rootNode()->addChild(stacks);
        for (int i = 0; i < 6; ++i) {
            auto material = Material::make(LightingModel::constant);
            // Additive blending without depth writes lets overlapping cones brighten one another
            // instead of the nearer one hiding the rest. Each beam has its own material because
            // its colour is written separately.
            material->blendMode = BlendMode::add;
            material->writesToDepthBuffer = false;
            material->doubleSided = true;
            auto head = Node::make();
            head->position = {static_cast<float>(i) - 2.5f, 4.55f, -0.25f};
            auto cone = Node::make();
            // The offset is half of the cone's 5.4, hanging it below the head. As a child it
            // swings with the head, so animate() need only turn the head.
            cone->position = {0, -2.7f, 0};
            cone->geometry = Geometry::make(Cone{0.07f, 0.85f, 5.4f}, material);
            head->addChild(cone);
            scene.rootNode()->addChild(head);
            heads.push_back(head);
            beams.push_back(material);
        }
    }

    // One frame of animation: what the stage coordinator changes every frame.
    void animate() {
        // Time moves by a fixed step rather than the clock, so frame n has the same values in
        // every benchmark, however fast the machine runs.
        time += 1.0f / 60.0f;
        // Ranges over 0 to 1, repeating about every 47 frames. On the first frame sin(0.133) gives
        // a pulse near 0.57, hence a beam alpha near 0.21 and a wash intensity near 1018.
        const float pulse = 0.5f + 0.5f * std::sin(time * 8.0f);
        for (std::size_t i = 0; i < heads.size(); ++i) {
            // The 0.65 offset per head keeps the six out of phase, so their angles differ within a
            // frame.
            const float t = 0.65f * static_cast<float>(i) + 1.45f * time;
            heads[i]->eulerAngles = {0.32f + 0.18f * std::sin(t), 0, 0.34f * std::cos(0.8f * t)};
            beams[i]->baseColor = Color{0.08, 0.92, 1.0, 0.14 + 0.12 * pulse};
        }
        wash->color = Color{0.2, 0.86, pulse, 1};
        wash->intensity = 780 + 420 * pulse;
        backdrop->baseColor = Color{0.1, 0.3, 0.5 + 0.06 * pulse, 1};
    }
};

// Members are destroyed in reverse order: the view goes before the window that displays it, and
// the engine last. Nothing here shows the window, so the timings are of updating objects, not of
// drawing.
struct Window {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;

    Window() {
        QQmlComponent component(&engine);
        component.setData("import QtQuick3D\nView3D { width: 960; height: 680 }", QUrl());
        view.reset(qobject_cast<QQuickItem*>(component.create()));
        view->setParentItem(window.contentItem());
    }
};

// Benchmark functions receive only their State, so the window reaches them through this pointer.
// They are registered before main runs, but their bodies need main to have set it.
Window* window = nullptr;

void MirrorPushAnimatedFrame(benchmark::State& state) {
    Stage stage;
    // Built outside the timed loop, so the cost of first creating the mirror is left out;
    // MirrorRebuildPeer measures that.
    orvane::platform::SceneMirror mirror(window->view.get(), stage.scene);
    for (auto _ : state) {
        stage.animate();
        mirror.push();
    }
}
BENCHMARK(MirrorPushAnimatedFrame);

void MirrorPushUnchangedPeer(benchmark::State& state) {
    Stage stage;
    orvane::platform::SceneMirror mirror(window->view.get(), stage.scene);
    for (auto _ : state)
        mirror.push();
}
BENCHMARK(MirrorPushUnchangedPeer);

// Makes 15 property writes per iteration: a rotation and a colour for each of six beams, two for
// the wash, one for the backdrop. The target objects are created before timing and never placed in
// a view.
void DirectPropertyWritesPeer(benchmark::State& state) {
    Stage stage;
    QQmlComponent nodes(&window->engine);
    nodes.setData("import QtQuick3D\nNode {}", QUrl());
    QQmlComponent materials(&window->engine);
    // beamColor is declared in QML so that setProperty reaches a real QML property; an undeclared
    // name would only add a dynamic property to the QObject.
    materials.setData(
        "import QtQuick\nimport QtQuick3D\nCustomMaterial { property vector4d "
        "beamColor }",
        QUrl());
    QQmlComponent lights(&window->engine);
    lights.setData("import QtQuick3D\nPointLight {}", QUrl());
    QQmlComponent principled(&window->engine);
    principled.setData("import QtQuick3D\nPrincipledMaterial {}", QUrl());
    std::vector<std::unique_ptr<QObject>> heads;
    std::vector<std::unique_ptr<QObject>> beams;
    for (int i = 0; i < 6; ++i) {
        heads.emplace_back(nodes.create());
        beams.emplace_back(materials.create());
    }
    std::unique_ptr<QObject> wash(lights.create());
    std::unique_ptr<QObject> backdrop(principled.create());
    for (auto _ : state) {
        // Timed here as in MirrorPushAnimatedFrame, so the cost of animating is on both sides of
        // their ratio.
        stage.animate();
        for (std::size_t i = 0; i < heads.size(); ++i) {
            const auto q = stage.heads[i]->orientation();
            // animate() sets Euler angles, so the quaternion is read from orientation();
            // QQuaternion takes the scalar part first.
            heads[i]->setProperty("rotation", QQuaternion(q.w, q.x, q.y, q.z));
            // std::get throws if baseColor holds another alternative; animate() has just stored a
            // Color in it.
            const auto& c = std::get<Color>(stage.beams[i]->baseColor);
            beams[i]->setProperty("beamColor",
                                  QVector4D(static_cast<float>(c.r), static_cast<float>(c.g),
                                            static_cast<float>(c.b), static_cast<float>(c.a)));
        }
        const Color& w = stage.wash->color;
        wash->setProperty("color",
                          QColor::fromRgbF(static_cast<float>(w.r), static_cast<float>(w.g),
                                           static_cast<float>(w.b)));
        // Scales the 780 to 1200 intensity range to a brightness of 0.78 to 1.2.
        wash->setProperty("brightness", stage.wash->intensity / 1000.0);
        const auto& b = std::get<Color>(stage.backdrop->baseColor);
        backdrop->setProperty("baseColor",
                              QColor::fromRgbF(static_cast<float>(b.r), static_cast<float>(b.g),
                                               static_cast<float>(b.b)));
    }
}
BENCHMARK(DirectPropertyWritesPeer);

void MirrorRebuildPeer(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        stage.animate();
        // Constructed and destroyed inside the loop, so each iteration pays for teardown as well
        // as building, on the same view.
        orvane::platform::SceneMirror mirror(window->view.get(), stage.scene);
        benchmark::DoNotOptimize(&mirror);
    }
}
BENCHMARK(MirrorRebuildPeer);

}  // namespace

int main(int argc, char** argv) {
    // Checked before QGuiApplication is constructed, because Qt aborts the process when it cannot
    // connect to a display. An empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "the mirror bench needs a display: run it under scripts/with-xvfb\n");
        return 1;
    }
    // Must be set before Qt Quick initialises its scene graph, which reads the variable to choose
    // its graphics API.
    qputenv("QSG_RHI_BACKEND", "opengl");
    QGuiApplication app(argc, argv);
    // Declared after app so that it is destroyed first; a QQuickWindow needs a live application
    // object.
    Window shown;
    window = &shown;
    // These names must match the registered benchmark names exactly.
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"MirrorPushAnimatedFrame", "DirectPropertyWritesPeer"},
                                         {"MirrorPushAnimatedFrame", "MirrorRebuildPeer"},
                                         {"MirrorPushUnchangedPeer", "DirectPropertyWritesPeer"}});
}
