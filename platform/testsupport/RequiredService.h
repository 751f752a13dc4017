#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

// What a test does when the machine lacks something it needs (a display, an OpenGL context, an
// audio server): under CI (CI set to anything but "", "0" or "false"; scripts/test sets it) the
// test fails, since there every service is started by the test scripts and a missing one means
// the run proves nothing; elsewhere it is skipped, saying why, and ctest reports it as skipped.
namespace orvane::test {

[[nodiscard]] inline bool underCi() {
    const char* value = std::getenv("CI");
    if (value == nullptr) return false;
    const std::string_view ci(value);
    return !ci.empty() && ci != "0" && ci != "false";
}

}  // namespace orvane::test

// Ends the current test (or SetUp) unless `available`: a failure under CI, a skip elsewhere, both
// with `why`. Use where GTEST_SKIP would be used.
#define ORVANE_REQUIRE_SERVICE(available, why)                                   \
    do {                                                                         \
        if (!(available)) {                                                      \
            if (::orvane::test::underCi()) GTEST_FAIL() << why << " (under CI)"; \
            GTEST_SKIP() << why;                                                 \
        }                                                                        \
    } while (false)
