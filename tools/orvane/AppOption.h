#pragma once

#include <optional>
#include <string>

#include "CommandLine.h"
#include "portfolio/OrvaneAppID.h"

namespace orvane::cli {

// The identity named by --app (a raw value such as "com.orvane.halvory"), or `fallback` when the
// option is absent. An unknown raw value prints the known ones and gives nullopt.
[[nodiscard]] std::optional<OrvaneAppID> appOption(const ParsedArguments& parsed,
                                                   std::optional<OrvaneAppID> fallback);

}  // namespace orvane::cli
