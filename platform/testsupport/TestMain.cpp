// The main of every GoogleTest executable: makes the Qt application its tests need (see
// TestApplication.h), then runs them. Built once per kind, ORVANE_TEST_APPLICATION naming it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "TestApplication.h"

namespace {

// Holds the application past main (see there); a plain pointer, so that nothing destroys it.
QCoreApplication* volatile heldUntilExit = nullptr;

enum class Kind { none, core, gui, display };
constexpr Kind kind = Kind::ORVANE_TEST_APPLICATION;

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    if (kind == Kind::none || ::testing::GTEST_FLAG(list_tests)) return nullptr;
    if (kind == Kind::core) return std::make_unique<QCoreApplication>(argc, argv);
    if (kind == Kind::gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QSG_RHI_BACKEND", "opengl");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto app = makeApplication(argc, argv);
    const int result = RUN_ALL_TESTS();
    // An application that made OpenGL contexts current lives until the process ends: destroying
    // it orphans Qt's per-thread record of the current context, which points into the GL driver,
    // and the leak checker of the sanitized runs reports that as a leak of ours.
    if (kind == Kind::display) heldUntilExit = app.release();
    return result;
}
