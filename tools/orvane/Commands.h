#pragma once

#include "CommandLine.h"

namespace orvane::cli {

// The subcommand groups of `orvane`, one per kit area.
[[nodiscard]] Command shareCommand();
[[nodiscard]] Command seedCommand();
[[nodiscard]] Command voiceCommand();
[[nodiscard]] Command reelCommand();
[[nodiscard]] Command replayCommand();
[[nodiscard]] Command lzfseCommand();

}  // namespace orvane::cli
