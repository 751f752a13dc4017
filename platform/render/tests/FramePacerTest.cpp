#include "render/FramePacer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "EventLoopWait.h"
#include "TestApplication.h"

namespace {

using orvane::platform::FramePacer;
using orvane::platform::FrameSchedule;

constexpr double hz60 = 1.0 / 60.0;
constexpr double never = std::numeric_limits<double>::infinity();

// When the next frame may be asked for, after what happened so far (times in seconds).
TEST(FrameSchedule, WaitsForTheFrameAndForTheDisplay) {
    struct Step {
        enum { request, shown, check } what;
        double at;
        double delay;  // for a check
    };
    struct Case {
        const char* what;
        double interval;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"nothing asked for yet", hz60, {{Step::check, 5.0, 0.0}}},
        {"a frame in flight waits for its end",
         hz60,
         {{Step::request, 1.0, 0}, {Step::check, 1.0, never}, {Step::check, 9.0, never}}},
        {"a fast frame waits out the display's refresh",
         hz60,
         {{Step::request, 1.0, 0}, {Step::shown, 1.005, 0}, {Step::check, 1.005, hz60 - 0.005}}},
        {"a slow frame is followed at once",
         hz60,
         {{Step::request, 1.0, 0}, {Step::shown, 1.25, 0}, {Step::check, 1.25, 0.0}}},
        {"a request that came late keeps the display's pace",
         hz60,
         {{Step::request, 1.0, 0},
          {Step::shown, 1.005, 0},
          {Step::request, 1.0 + hz60 + 0.0009, 0},
          {Step::shown, 1.0 + hz60 + 0.005, 0},
          {Step::check, 1.0 + hz60 + 0.005, hz60 - 0.005}}},
        {"a frame late by a whole refresh starts the pace anew",
         hz60,
         {{Step::request, 1.0, 0},
          {Step::shown, 1.25, 0},
          {Step::request, 1.25, 0},
          {Step::shown, 1.255, 0},
          {Step::check, 1.255, hz60 - 0.005}}},
        {"a 144 Hz display paces at its own rate",
         1.0 / 144,
         {{Step::request, 2.0, 0},
          {Step::shown, 2.001, 0},
          {Step::check, 2.001, 1.0 / 144 - 0.001}}},
        {"an unknown refresh rate counts as 60 Hz",
         0.0,
         {{Step::request, 1.0, 0}, {Step::shown, 1.0, 0}, {Step::check, 1.0, hz60}}},
        {"a refresh rate that is not a number counts as 60 Hz",
         std::nan(""),
         {{Step::request, 1.0, 0}, {Step::shown, 1.0, 0}, {Step::check, 1.0, hz60}}},
    };
    for (const Case& c : cases) {
        FrameSchedule schedule(c.interval);
        for (const Step& step : c.steps) {
            if (step.what == Step::request) schedule.frameRequested(step.at);
            if (step.what == Step::shown) schedule.frameShown();
            if (step.what == Step::check) {
                if (std::isinf(step.delay))
                    EXPECT_TRUE(std::isinf(schedule.delayAt(step.at))) << c.what;
                else
                    EXPECT_NEAR(schedule.delayAt(step.at), step.delay, 1e-9) << c.what;
            }
        }
    }
}

using orvane::test::waitFor;

// What the render thread and the GUI thread see of a window's frames, counted by slots that are
// connected before the pacer's, so each count is made before the pacer hears of the same event.
struct FrameLog {
    std::atomic<int> synchronised{0};   // frames handed to the render thread
    std::atomic<int> swapped{0};        // frames on screen
    std::vector<int> unfinishedAtSync;  // GUI thread: frames still on their way as a sync began
};

// A continuously animated window paced by the FramePacer: a 3D scene whose colour changes every
// frame, supersampled so that its frames take the software renderer a while.
class PacedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(QGuiApplication::instance(), nullptr) << orvane::test::noDisplay;
        engine_ = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine_.get());
        component.setData(R"(import QtQuick
import QtQuick3D
View3D {
    id: view
    property color color: "black"
    environment: SceneEnvironment {
        antialiasingMode: SceneEnvironment.SSAA
        antialiasingQuality: SceneEnvironment.VeryHigh
    }
    PerspectiveCamera { z: 300 }
    DirectionalLight {}
    Model {
        source: "#Sphere"
        scale: Qt.vector3d(2, 2, 2)
        materials: PrincipledMaterial { baseColor: view.color }
    }
})",
                          QUrl());
        content_.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(content_, nullptr) << qPrintable(component.errorString());
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(640, 480);
        content_->setParentItem(window_->contentItem());
        content_->setSize(QSizeF(640, 480));

        log_ = std::make_shared<FrameLog>();
        const auto log = log_;
        QObject::connect(
            window_.get(), &QQuickWindow::afterSynchronizing, window_.get(),
            [log] { ++log->synchronised; }, Qt::DirectConnection);
        QObject::connect(
            window_.get(), &QQuickWindow::frameSwapped, window_.get(), [log] { ++log->swapped; },
            Qt::DirectConnection);
        QObject::connect(window_.get(), &QQuickWindow::afterAnimating, window_.get(), [log] {
            log->unfinishedAtSync.push_back(log->synchronised.load() - log->swapped.load());
        });
        window_->show();
        pacer_ = std::make_unique<FramePacer>(window_.get(), content_.get());
        QObject::connect(pacer_.get(), &FramePacer::frame, content_.get(), [this] {
            ++ticks_;
            content_->setProperty("color", QColor::fromHsv((ticks_ * 7) % 360, 200, 200));
        });
    }

    void TearDown() override {
        pacer_.reset();
        content_.reset();
        window_.reset();
        engine_.reset();
    }

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickItem> content_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<FramePacer> pacer_;
    std::shared_ptr<FrameLog> log_;
    int ticks_ = 0;
};

// The GUI thread never waits for the renderer: every frame after the first is handed over only
// once the frame before it is on screen, so the synchronisation finds the render thread idle.
TEST_F(PacedWindow, HandsAFrameOverOnlyOnceTheOneBeforeIsOnScreen) {
    ASSERT_TRUE(waitFor([this] { return ticks_ > 12; }));
    const std::vector<int> unfinished = log_->unfinishedAtSync;
    ASSERT_GT(unfinished.size(), 10u);
    for (std::size_t i = 1; i < unfinished.size(); ++i)
        EXPECT_EQ(unfinished[i], 0) << "sync " << i << " began with a frame still on its way";
}

}  // namespace
