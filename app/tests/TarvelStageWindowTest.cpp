// The stage in real windows, on the display scripts/test provides (Xvfb, Mesa llvmpipe): windows
// off screen drawing nothing, and the rig's clock kept by whichever window is on screen.
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <functional>
#include <memory>
#include <vector>

#include "EventLoopWait.h"
#include "KitQuickTestSupport.h"
#include "TarvelSceneView.h"
#include "TarvelStore.h"
#include "TarvelWindows.h"
#include "TestApplication.h"

Q_IMPORT_QML_PLUGIN(TarvelPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_KitPlugin)

namespace {

using orvane::test::waitFor;

// What a window manager does to a window it minimises, and to one it restores: unmap it, map it.
bool xdotool(const char* command, const QWindow* window) {
    QProcess process;
    process.start(QStringLiteral("xdotool"),
                  {QString::fromLatin1(command), QString::number(window->winId())});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

class StageWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QGuiApplication::instance() == nullptr) return;
        home_ = orvane::test::prepareKitQuickTest().release();
        (void)TarvelStore::shared();
        engine_ = new QQmlApplicationEngine;
        engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
        windows_ = TarvelWindows::of(*engine_);
    }

    void SetUp() override {
        ASSERT_NE(QGuiApplication::instance(), nullptr) << orvane::test::noDisplay;
        ASSERT_NE(windows_, nullptr) << "the Tarvel module did not load";
    }

    void TearDown() override {
        for (QQuickWindow* window : opened_) {
            if (window) window->close();
        }
        // A closed window deletes itself later; outside Qt's own event loop that needs a nudge.
        ASSERT_TRUE(waitFor([] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return windows_->windowCount() == 0;
        }));
        opened_.clear();
    }

    // A new window on the rig and its stage, once the stage has ticked a few frames.
    std::pair<QQuickWindow*, TarvelSceneView*> openStage() {
        auto* window = qobject_cast<QQuickWindow*>(windows_->openWindow());
        EXPECT_NE(window, nullptr);
        if (!window) return {};
        opened_.emplace_back(window);
        auto* stage = window->findChild<TarvelSceneView*>();
        EXPECT_NE(stage, nullptr);
        if (!stage) return {};
        EXPECT_TRUE(waitFor([stage] { return stage->frameCount() > 3; })) << "the stage ticks";
        return {window, stage};
    }

    static inline QQmlApplicationEngine* engine_ = nullptr;
    static inline TarvelWindows* windows_ = nullptr;
    static inline orvane::test::TemporaryDirectory* home_ = nullptr;
    std::vector<QPointer<QQuickWindow>> opened_;
};

// Minimising the first window neither stops the rig nor the second window; the minimised one
// draws nothing until it is restored, and then takes the clock back.
TEST_F(StageWindows, AMinimisedWindowDrawsNothingAndTheOthersKeepTheRigMoving) {
    const auto [first, firstStage] = openStage();
    const auto [second, secondStage] = openStage();
    ASSERT_NE(firstStage, nullptr);
    ASSERT_NE(secondStage, nullptr);
    EXPECT_TRUE(firstStage->stepsStore());
    EXPECT_FALSE(secondStage->stepsStore());

    ASSERT_TRUE(xdotool("windowunmap", first));
    ASSERT_TRUE(waitFor([first = first] { return !first->isExposed(); }));
    // A frame the first window had under way when it went may still end; from the next tick of
    // the second window on, nothing more comes from the first.
    const int secondTicks = secondStage->frameCount();
    ASSERT_TRUE(waitFor([&] { return secondStage->frameCount() > secondTicks; }));
    const int firstTicks = firstStage->frameCount();
    const float simTime = TarvelStore::shared().simTime();
    const int ticked = secondStage->frameCount();
    ASSERT_TRUE(waitFor([&] { return secondStage->frameCount() >= ticked + 5; }));
    EXPECT_EQ(firstStage->frameCount(), firstTicks) << "a minimised window ticks no frames";
    EXPECT_GT(TarvelStore::shared().simTime(), simTime) << "the rig keeps moving";
    EXPECT_TRUE(secondStage->stepsStore());
    EXPECT_FALSE(firstStage->stepsStore());

    ASSERT_TRUE(xdotool("windowmap", first));
    ASSERT_TRUE(waitFor([&] { return firstStage->frameCount() > firstTicks + 2; }))
        << "a restored window draws again";
    EXPECT_TRUE(firstStage->stepsStore());
    EXPECT_FALSE(secondStage->stepsStore());
}

}  // namespace
