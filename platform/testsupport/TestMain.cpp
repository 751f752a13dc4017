// The main of every GoogleTest executable: makes the Qt application its tests need (see
// TestApplication.h), then runs them. Built once per kind, ORVANE_TEST_APPLICATION naming it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "TestApplication.h"

namespace {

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
    const auto app = makeApplication(argc, argv);
    return RUN_ALL_TESTS();
}
