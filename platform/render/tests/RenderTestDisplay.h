#pragma once

class QGuiApplication;

namespace orvane::platform::test {

// The application every window test of this executable shares, on the X display scripts/test
// provides (Xvfb, Qt Quick on Mesa llvmpipe through OpenGL); created on first use, null when no
// display is set.
[[nodiscard]] QGuiApplication* displayApplication();

// Why a window test cannot run without a display, for its failure message.
inline constexpr const char* noDisplay =
    "no X display: the window tests need one (scripts/test runs them under scripts/with-xvfb)";

}  // namespace orvane::platform::test
