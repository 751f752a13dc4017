/*
 * Creates the shared application on the first call and keeps the outcome, null included, for later
 * calls.
 */
#include "RenderTestDisplay.h"

#include <QGuiApplication>

namespace orvane::platform::test {

QGuiApplication* displayApplication() {
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return static_cast<QGuiApplication*>(nullptr);
        // Static because QGuiApplication refers to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "orvane_platform_render_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QSG_RHI_BACKEND", "opengl");
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

}  // namespace orvane::platform::test
