#pragma once

#include <chrono>

namespace orvane {

// The current time in seconds since 1970-01-01 00:00 UTC, with its fraction: the clock that the
// kit's mergeable records are stamped with.
[[nodiscard]] inline double nowEpochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace orvane
