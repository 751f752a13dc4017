#pragma once

// The Qt application object of a test executable is made by the test-support main before any test
// runs, of the kind its CMake declaration names (orvane_add_test's QT_APPLICATION):
//   core     a QCoreApplication: an event loop for sockets, timers and file watchers;
//   gui      a QGuiApplication on the offscreen platform: fonts and painting, nothing on screen;
//   display  a QGuiApplication on the X display scripts/test provides (Xvfb, Qt Quick and
//            OpenGL on Mesa llvmpipe), or none at all when no display is set.
// Without QT_APPLICATION there is none. Listing the tests (--gtest_list_tests, as ctest's
// discovery does) makes none either, so a build never needs a display.
namespace orvane::test {

// Why a test of a `display` executable cannot run when the main found no display.
inline constexpr const char* noDisplay =
    "no X display: the window tests need one (scripts/test runs them under scripts/with-xvfb)";

}  // namespace orvane::test
