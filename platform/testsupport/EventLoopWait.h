#pragma once

#include <chrono>
#include <functional>

namespace orvane::test {

// Runs the Qt event loop (a QCoreApplication must exist) until `done` holds, checking every few
// milliseconds, or until `bound` passes; returns done(). The bound only ends a failing test, so it
// is generous: frames on llvmpipe or a daemon on a loaded machine can take seconds.
[[nodiscard]] bool waitFor(const std::function<bool()>& done,
                           std::chrono::milliseconds bound = std::chrono::seconds(60));

// Calls `send`, then runs the event loop for up to `pace` or until `done` holds, and again, as a
// console repeats its frames; true once `done` holds, false when `send` fails or after `bound`.
[[nodiscard]] bool sendUntil(const std::function<bool()>& send, const std::function<bool()>& done,
                             std::chrono::milliseconds pace,
                             std::chrono::milliseconds bound = std::chrono::seconds(30));

}  // namespace orvane::test
