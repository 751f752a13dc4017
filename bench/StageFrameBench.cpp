// One stage frame on the main thread: syncVisuals() alone (the peer) and syncVisuals() plus the
// renderer adapter's push into a live Qt Quick 3D view. Run under a display (scripts/with-xvfb).
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "RatioReporter.h"
#include "TarvelResources.h"
#include "TarvelStageCoordinator.h"
#include "TarvelStore.h"
#include "render/SceneMirror.h"

namespace {

struct Stage {
    TarvelStore store{nullptr};
    TarvelStageCoordinator coordinator{store, TarvelResources::loadFabAsset};
    Stage() { coordinator.buildScene(); }
    // A frame as the window runs it: time advances, the cue changes now and then.
    void frame(int i) {
        if (i % 240 == 0)
            store.setCue(StageLightingCues::allCases[static_cast<std::size_t>(i / 240 % 3)]);
        coordinator.frameTick(1.0 + i / 60.0, true);
    }
};

void BM_SyncVisuals(benchmark::State& state) {
    Stage stage;
    int i = 0;
    for (auto _ : state)
        stage.frame(i++);
}
BENCHMARK(BM_SyncVisuals);

void BM_SyncVisualsAndPush(benchmark::State& state) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick; import QtQuick3D; Window { width: 960; height: 680; "
        "visible: true; View3D { objectName: 'view'; anchors.fill: parent } }",
        QUrl());
    std::unique_ptr<QObject> window(component.create());
    auto* view = window ? window->findChild<QQuickItem*>(QStringLiteral("view")) : nullptr;
    if (!view) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    Stage stage;
    orvane::platform::SceneMirror mirror(view, stage.coordinator.scene());
    int i = 0;
    for (auto _ : state) {
        stage.frame(i++);
        mirror.push();
    }
}
BENCHMARK(BM_SyncVisualsAndPush);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;  // the stage's cloud saves stay out of the user's data
    setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.path()), 1);
    QGuiApplication app(argc, argv);
    return orvane::bench::runWithRatios(argc, argv, {{"BM_SyncVisualsAndPush", "BM_SyncVisuals"}});
}
