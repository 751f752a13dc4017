// Whole-window figures of Tarvel 3D, run by bench/stage_window.sh under a display:
//   --startup NS      opens the real window and prints the milliseconds from NS (the process's
//                     start, in CLOCK_REALTIME nanoseconds, taken by the script) to the first
//                     rendered frame
//   --startup-bare NS the same for a bare window with an empty View3D: the peer
//   --fps SECONDS     frames per second of the real window at 960 x 680 with 4x multisampling,
//                     first with the beams, then the same stage without them
#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "TarvelSceneView.h"
#include "TarvelStore.h"
#include "TarvelWindows.h"

Q_IMPORT_QML_PLUGIN(TarvelPlugin)

namespace {

double millisecondsSince(qint64 startNs) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - startNs) / 1e6;
}

QQuickWindow* openTarvelWindow(QQmlEngine& engine) {
    auto* group = TarvelWindows::of(engine);
    return group ? qobject_cast<QQuickWindow*>(group->openWindow()) : nullptr;
}

// Counts rendered frames of `window` over `seconds` after a short warm-up.
double framesPerSecond(QQuickWindow* window, double seconds) {
    int frames = 0;
    const auto counter = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    QElapsedTimer warmUp;
    warmUp.start();
    while (warmUp.elapsed() < 3000)  // shaders are compiled on first use
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    frames = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < static_cast<qint64>(seconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(counter);
    return frames / (static_cast<double>(clock.nsecsElapsed()) / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.path()), 1);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("startup"), QStringLiteral("real window"), QStringLiteral("ns")});
    parser.addOption(
        {QStringLiteral("startup-bare"), QStringLiteral("empty View3D"), QStringLiteral("ns")});
    parser.addOption(
        {QStringLiteral("fps"), QStringLiteral("seconds per run"), QStringLiteral("s")});
    parser.process(app);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    if (parser.isSet(QStringLiteral("startup")) || parser.isSet(QStringLiteral("startup-bare"))) {
        const bool bare = parser.isSet(QStringLiteral("startup-bare"));
        const qint64 start =
            parser.value(bare ? QStringLiteral("startup-bare") : QStringLiteral("startup"))
                .toLongLong();
        QQuickWindow* window = nullptr;
        std::unique_ptr<QObject> bareWindow;
        if (bare) {
            QQmlComponent component(&engine);
            component.setData(
                "import QtQuick; import QtQuick3D; Window { width: 960; height: 680; "
                "visible: true; View3D { anchors.fill: parent; environment: "
                "SceneEnvironment { antialiasingMode: SceneEnvironment.MSAA; "
                "antialiasingQuality: SceneEnvironment.High } } }",
                QUrl());
            bareWindow.reset(component.create());
            window = qobject_cast<QQuickWindow*>(bareWindow.get());
        } else {
            (void)TarvelStore::shared();
            window = openTarvelWindow(engine);
        }
        if (!window) return 1;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [start] {
                std::printf("%.1f\n", millisecondsSince(start));
                std::fflush(stdout);
                std::_Exit(0);  // the figure is out; tearing down is not part of it
            },
            Qt::DirectConnection);
        return QGuiApplication::exec();
    }

    const double seconds = parser.value(QStringLiteral("fps")).toDouble();
    (void)TarvelStore::shared();
    auto* window = openTarvelWindow(engine);
    if (!window || seconds <= 0) return 1;
    window->setWidth(960);
    window->setHeight(680);
    auto* sceneView = window->findChild<TarvelSceneView*>();
    if (!sceneView) return 1;
    const double withBeams = framesPerSecond(window, seconds);
    sceneView->setBeamsVisible(false);
    const double withoutBeams = framesPerSecond(window, seconds);
    // Where the beams' time goes: the same stage with them and without multisampling.
    sceneView->setBeamsVisible(true);
    auto* environment = sceneView->view3D()->property("environment").value<QObject*>();
    if (environment) environment->setProperty("antialiasingMode", 0);  // no antialiasing
    const double withBeamsNoMsaa = environment ? framesPerSecond(window, seconds) : 0.0;
    std::printf("window 960x680 MSAA 4x, with beams:    %6.1f frames/s\n", withBeams);
    std::printf("window 960x680 MSAA 4x, without beams: %6.1f frames/s\n", withoutBeams);
    std::printf("ratio with/without beams:              %6.2f\n", withBeams / withoutBeams);
    std::printf("window 960x680 no MSAA, with beams:    %6.1f frames/s\n", withBeamsNoMsaa);
    return 0;
}
