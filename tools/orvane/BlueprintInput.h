#pragma once

#include <optional>
#include <string_view>

#include "CommandLine.h"
#include "blueprint/Orvane3DBlueprint.h"

namespace orvane::cli {

// Reads a blueprint (JSON, any formatting) from FILE, or standard input for "-" or an absent
// path. On failure prints what went wrong, sets `status` to the exit status to give and returns
// nullopt.
[[nodiscard]] std::optional<Orvane3DBlueprint> readBlueprint(std::optional<std::string_view> path,
                                                             int& status);

// The first positional argument, if any.
[[nodiscard]] std::optional<std::string_view> firstPositional(const ParsedArguments& parsed);

}  // namespace orvane::cli
