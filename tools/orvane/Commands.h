#pragma once

#include "CommandLine.h"

namespace orvane::cli {

// The subcommand groups of `orvane`, one per kit area.
[[nodiscard]] Command shareCommand();
[[nodiscard]] Command seedCommand();
[[nodiscard]] Command voiceCommand();
[[nodiscard]] Command matchCommand();
[[nodiscard]] Command auditCommand();
[[nodiscard]] Command bakeCommand();
[[nodiscard]] Command radianceCommand();
[[nodiscard]] Command skyCommand();
[[nodiscard]] Command workspaceCommand();
[[nodiscard]] Command portfolioCommand();
[[nodiscard]] Command syncCommand();
[[nodiscard]] Command reelCommand();
[[nodiscard]] Command replayCommand();
[[nodiscard]] Command lzfseCommand();
[[nodiscard]] Command foleyCommand();

}  // namespace orvane::cli
