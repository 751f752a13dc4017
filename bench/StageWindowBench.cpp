// Whole-window figures of Tarvel 3D, run by bench/stage_window.sh under a display:
//   --startup NS       opens the real window and prints the milliseconds from NS (the process's
//                      start, in CLOCK_REALTIME nanoseconds, taken by the script) to the first
//                      rendered frame
//   --startup-bare NS  the same for a bare window with an empty View3D: the peer
//   --frames SECONDS   renders for SECONDS after a warm-up and prints one line of figures (see
//                      FrameFigures); with --size WxH (default 1180x760), --plain for the peer (a
//                      plain Qt Quick 3D stage, PlainStageScene.qml), --no-beams for the stage
//                      without its six beams and --look software|hardware to draw the stage as
//                      for that kind of renderer whatever renders it
//   --hidden SECONDS   the real window unmapped from outside, as a window manager minimises it:
//                      the frames it renders and the CPU the process uses meanwhile
//   --input            the real window: a key's effect and a sheet's content, each timed from the
//                      input event to the frame that shows it
#include <QtQml/qqmlextensionplugin.h>
#include <sys/resource.h>

#include <QCommandLineParser>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "TarvelSceneView.h"
#include "TarvelStore.h"
#include "TarvelWindows.h"
#include "render/FrameMemory.h"
#include "render/FramePacer.h"

Q_IMPORT_QML_PLUGIN(TarvelPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_KitPlugin)

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(qint64 startNs) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - startNs) / 1e6;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Runs the event loop, idle between events, until `done` holds (checked every 2 ms and after
// each event batch) or `timeoutMs` passes; false on the time-out.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    bool timedOut = false;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (done()) return true;
    poll.start(2);
    loop.exec();
    return !timedOut || done();
}

int fail(const char* why) {
    std::fprintf(stderr, "tarvel_bench_window: %s\n", why);
    return 1;
}

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// How often the GUI thread cannot answer: a thread of its own posts a stamped call to the GUI
// thread every 5 ms, as a key press or an accessibility request arrives from outside, and the
// GUI thread notes how long each call waited.
class GuiLatencyProbe final {
public:
    explicit GuiLatencyProbe(QObject* guiObject) : target_(guiObject) {
        thread_.reset(QThread::create([this] {
            while (!stop_) {
                const auto posted = Clock::now();
                QMetaObject::invokeMethod(
                    target_,
                    [this, posted] {
                        const std::lock_guard lock(mutex_);
                        waits_.push_back(msBetween(posted, Clock::now()));
                    },
                    Qt::QueuedConnection);
                QThread::msleep(5);
            }
        }));
        thread_->start();
    }
    ~GuiLatencyProbe() {
        stop_ = true;
        thread_->wait();
    }
    GuiLatencyProbe(const GuiLatencyProbe&) = delete;
    GuiLatencyProbe& operator=(const GuiLatencyProbe&) = delete;

    std::vector<double> takeWaits() {
        const std::lock_guard lock(mutex_);
        return std::exchange(waits_, {});
    }

private:
    QObject* target_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> waits_;
    std::unique_ptr<QThread> thread_;
};

struct FrameFigures {
    double fps = 0;
    double frameMs = 0;        // mean time between shown frames
    double renderMs = 0;       // median render-thread time of a frame, sync to swap
    double guiWaitMedian = 0;  // median wait of a call posted to the GUI thread
    double guiWaitP95 = 0;
    double cpuCores = 0;       // process CPU time over wall time
    double cpuMsPerFrame = 0;  // process CPU time per shown frame: the cost, whatever the load
};

// What the render thread notes of each frame, shared with its slots so that a slot still running
// as the measurement disconnects it writes into live memory.
struct RenderThreadLog {
    std::mutex mutex;
    Clock::time_point syncStart;
    std::vector<double> renderMs;
    std::atomic<int> drawn{0};    // frames whose drawing ended, counted before they are swapped
    std::atomic<int> swapped{0};  // frames on screen
};

// Connects `log` to `window`'s render-thread signals until the returned guard goes.
std::shared_ptr<void> logRenderThread(QQuickWindow* window,
                                      const std::shared_ptr<RenderThreadLog>& log) {
    const QMetaObject::Connection connections[] = {
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [log] {
                const std::lock_guard lock(log->mutex);
                log->syncStart = Clock::now();
            },
            Qt::DirectConnection),
        QObject::connect(
            window, &QQuickWindow::afterRendering, window, [log] { ++log->drawn; },
            Qt::DirectConnection),
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [log] {
                const std::lock_guard lock(log->mutex);
                log->renderMs.push_back(msBetween(log->syncStart, Clock::now()));
                ++log->swapped;
            },
            Qt::DirectConnection),
    };
    return std::shared_ptr<void>(nullptr, [connections](void*) {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    });
}

// Counts the frames `window` shows over `seconds` after a warm-up (shaders are compiled and
// caches filled on first use) and notes each frame's render-thread time and the GUI thread's
// availability meanwhile.
FrameFigures measureFrames(QQuickWindow* window, double seconds) {
    spinFor(4000);
    const auto log = std::make_shared<RenderThreadLog>();
    GuiLatencyProbe probe(window);
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    {
        const auto logging = logRenderThread(window, log);
        spinFor(static_cast<int>(seconds * 1000));
    }
    const double wallMs = msBetween(start, Clock::now());
    const double cpu = cpuSeconds() - cpuBefore;
    const std::vector<double> waits = probe.takeWaits();

    const std::lock_guard lock(log->mutex);
    const int frames = log->swapped.load();
    FrameFigures figures;
    figures.fps = frames / (wallMs / 1000.0);
    figures.frameMs = frames > 0 ? wallMs / frames : 0.0;
    figures.renderMs = percentile(log->renderMs, 0.5);
    figures.guiWaitMedian = percentile(waits, 0.5);
    figures.guiWaitP95 = percentile(waits, 0.95);
    figures.cpuCores = cpu / (wallMs / 1000.0);
    figures.cpuMsPerFrame = frames > 0 ? cpu * 1000.0 / frames : 0.0;
    return figures;
}

QQuickWindow* openTarvelWindow(QQmlEngine& engine) {
    auto* group = TarvelWindows::of(engine);
    return group ? qobject_cast<QQuickWindow*>(group->openWindow()) : nullptr;
}

// The item named `name` among the visual descendants of `item`, or null.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

// The time from an input event to the end of the first frame that shows its effect: a key that
// changes the cue (the frame whose tick synced the new cue), and a click on the share button
// (the frame that draws the sheet with its content). Prints both, with how many frames were
// shown between the effect reaching the stage and the frame carrying it.
int measureInput(QQuickWindow* window) {
    spinFor(1000);
    auto* sceneView = window->findChild<TarvelSceneView*>();
    auto* shareButton = findItem(window->contentItem(), QStringLiteral("pill:share"));
    if (!sceneView || !shareButton) return fail("no stage or share button in the window");
    window->requestActivate();
    if (!spinUntil([window] { return window->isActive(); }, 10000))
        return fail("the window did not become active");
    spinFor(4000);

    const auto log = std::make_shared<RenderThreadLog>();
    const auto logging = logRenderThread(window, log);

    // A key: the cue changes when the press is handled; the next tick of the stage carries the
    // change into the frame it prepares.
    TarvelStore& store = TarvelStore::shared();
    std::vector<double> keyMs;
    std::vector<int> framesBetween;
    for (int round = 0; round < 12; ++round) {
        const int key = Qt::Key_1 + round % 3;
        const StageLightingCue wanted =
            StageLightingCues::allCases[static_cast<std::size_t>(round % 3)];
        spinFor(90);  // beyond the key router's debounce, and off any frame boundary
        const auto pressed = Clock::now();
        int drawnAtTick = -1;
        int swappedAtTick = 0;
        const auto tick = QObject::connect(sceneView, &TarvelSceneView::frameCountChanged, [&] {
            if (drawnAtTick < 0 && store.cue() == wanted) {
                drawnAtTick = log->drawn.load();
                swappedAtTick = log->swapped.load();
            }
        });
        const int drawnAtPress = log->drawn.load();
        QTest::keyClick(window, static_cast<Qt::Key>(key), Qt::NoModifier);
        const bool shown = spinUntil(
            [&] { return drawnAtTick >= 0 && log->swapped.load() > swappedAtTick; }, 10000);
        QObject::disconnect(tick);
        if (!shown) return fail("a key press did not reach the screen");
        keyMs.push_back(msBetween(pressed, Clock::now()));
        framesBetween.push_back(drawnAtTick - drawnAtPress);
    }

    // A sheet: opened by a click on its button, shown once its content is loaded and drawn.
    QQuickItem* pill = shareButton->parentItem();
    while (pill && !pill->property("shareSheet").isValid())
        pill = pill->parentItem();
    auto* sheet = pill ? pill->property("shareSheet").value<QObject*>() : nullptr;
    if (!sheet) return fail("no share sheet");
    std::vector<double> sheetMs;
    std::vector<double> builtMs;  // the click handled: the sheet opened and its content built
    for (int round = 0; round < 3; ++round) {
        const auto clicked = Clock::now();
        const QPointF centre =
            shareButton->mapToScene(QPointF(shareButton->width() / 2, shareButton->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        builtMs.push_back(msBetween(clicked, Clock::now()));
        int swappedAtContent = -1;
        if (!spinUntil(
                [&] {
                    auto* content = sheet->property("contentItemLoaded").value<QQuickItem*>();
                    if (swappedAtContent < 0 && content && content->isVisible() &&
                        sheet->property("opened").toBool())
                        swappedAtContent = log->swapped.load();
                    return swappedAtContent >= 0 && log->swapped.load() > swappedAtContent;
                },
                10000))
            return fail("the share sheet did not show its content");
        sheetMs.push_back(msBetween(clicked, Clock::now()));
        QMetaObject::invokeMethod(sheet, "close");
        if (!spinUntil([&] { return !sheet->property("visible").toBool(); }, 10000))
            return fail("the share sheet did not close");
        spinFor(300);
    }

    // The first opening also pays for what a sheet first needs: its objects created for the first
    // time, the fonts and glyphs of its text, the renderer's pipelines for what it draws.
    std::printf(
        "key_to_frame_ms=%.1f frames_between=%.1f sheet_ms=%.1f sheet_built_ms=%.1f "
        "sheet_first_ms=%.1f sheet_first_built_ms=%.1f\n",
        percentile(keyMs, 0.5),
        percentile(std::vector<double>(framesBetween.begin(), framesBetween.end()), 0.5),
        percentile(sheetMs, 0.5), percentile(builtMs, 0.5), sheetMs.front(), builtMs.front());
    return 0;
}

// Unmaps the window from outside, as a window manager does when it minimises one, then counts
// the frames it renders and the CPU the process takes.
int measureHidden(QQuickWindow* window, double seconds) {
    spinFor(4000);
    QProcess unmap;
    unmap.start(QStringLiteral("xdotool"),
                {QStringLiteral("windowunmap"), QString::number(window->winId())});
    if (!unmap.waitForFinished(10000) || unmap.exitCode() != 0) {
        return fail("xdotool windowunmap failed");
    }
    if (!spinUntil([window] { return !window->isExposed(); }, 10000))
        return fail("the unmapped window still counts as exposed");
    spinFor(500);  // a frame already under way ends
    const auto log = std::make_shared<RenderThreadLog>();
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    {
        const auto logging = logRenderThread(window, log);
        spinFor(static_cast<int>(seconds * 1000));
    }
    const double wall = msBetween(start, Clock::now()) / 1000.0;
    std::printf("hidden_frames=%d hidden_cpu=%.3f\n", log->swapped.load(),
                (cpuSeconds() - cpuBefore) / wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.path()), 1);
    // As the application does; the peer's frames are paced by its render thread either way.
    orvane::platform::FramePacer::answerUpdateRequestsAtOnce();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCommandLineParser parser;
    const QCommandLineOption startup(QStringLiteral("startup"), QStringLiteral("real window"),
                                     QStringLiteral("ns"));
    const QCommandLineOption startupBare(QStringLiteral("startup-bare"),
                                         QStringLiteral("empty View3D"), QStringLiteral("ns"));
    const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("seconds measured"),
                                    QStringLiteral("s"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("window size"),
                                  QStringLiteral("WxH"), QStringLiteral("1180x760"));
    const QCommandLineOption plain(QStringLiteral("plain"), QStringLiteral("the peer scene"));
    const QCommandLineOption noBeams(QStringLiteral("no-beams"), QStringLiteral("hide the beams"));
    const QCommandLineOption hidden(QStringLiteral("hidden"), QStringLiteral("seconds unmapped"),
                                    QStringLiteral("s"));
    const QCommandLineOption input(QStringLiteral("input"), QStringLiteral("input to frame"));
    const QCommandLineOption look(QStringLiteral("look"), QStringLiteral("software or hardware"),
                                  QStringLiteral("look"));
    parser.addOptions({startup, startupBare, frames, size, plain, noBeams, hidden, input, look});
    parser.process(app);
    // As the application sets up its process; the peers are plain programs on the defaults.
    if (!parser.isSet(plain) && !parser.isSet(startupBare))
        orvane::platform::keepFrameMemoryMapped();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    if (parser.isSet(startup) || parser.isSet(startupBare)) {
        const bool bare = parser.isSet(startupBare);
        const qint64 start = parser.value(bare ? startupBare : startup).toLongLong();
        QQuickWindow* window = nullptr;
        std::unique_ptr<QObject> bareWindow;
        if (bare) {
            QQmlComponent component(&engine);
            component.setData(
                "import QtQuick; import QtQuick3D; Window { width: 1180; height: 760; "
                "visible: true; View3D { anchors.fill: parent } }",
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

    std::unique_ptr<QObject> plainWindow;
    QQuickWindow* window = nullptr;
    if (parser.isSet(plain)) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/bench/PlainStageScene.qml")));
        plainWindow.reset(component.create());
        window = qobject_cast<QQuickWindow*>(plainWindow.get());
        if (!window) std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    } else {
        (void)TarvelStore::shared();
        window = openTarvelWindow(engine);
    }
    if (!window) return 1;
    const QStringList wh = parser.value(size).split(QLatin1Char('x'));
    if (wh.size() == 2) window->resize(wh[0].toInt(), wh[1].toInt());

    if (auto* sceneView = window->findChild<TarvelSceneView*>()) {
        if (parser.isSet(noBeams)) sceneView->setBeamsVisible(false);
        if (parser.isSet(look))
            sceneView->setSoftwareLook(parser.value(look) == QLatin1String("software"));
    }
    if (parser.isSet(hidden)) return measureHidden(window, parser.value(hidden).toDouble());
    if (parser.isSet(input)) return measureInput(window);
    const double seconds = parser.value(frames).toDouble();
    if (seconds <= 0) return 2;
    const FrameFigures f = measureFrames(window, seconds);
    const double refreshRate = window->screen() ? window->screen()->refreshRate() : 0.0;
    std::printf(
        "fps=%.1f frame_ms=%.1f render_ms=%.1f gui_wait_ms=%.1f gui_wait_p95_ms=%.1f cpu=%.2f "
        "cpu_ms=%.1f refresh_ms=%.1f\n",
        f.fps, f.frameMs, f.renderMs, f.guiWaitMedian, f.guiWaitP95, f.cpuCores, f.cpuMsPerFrame,
        refreshRate > 0.0 ? 1000.0 / refreshRate : 0.0);
    return 0;
}
