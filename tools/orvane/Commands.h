#pragma once

#include "CommandLine.h"

namespace orvane::cli {

// The subcommand groups of `orvane`, one per kit area.
// `room` is the group's room-invite command, shareRoomCommand() or an entry that runs it in a
// helper executable: the room code's prefix needs Qt's Unicode tables, which the other share
// commands do without.
[[nodiscard]] Command shareCommand(Command room);
[[nodiscard]] Command shareRoomCommand();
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
