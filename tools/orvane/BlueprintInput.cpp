/*
 * Loads a blueprint for the commands, separating input that cannot be read (exitUsage) from input
 * that is not a blueprint (exitBadInput); `status` is left alone on success.
 */
#include "BlueprintInput.h"

namespace orvane::cli {

std::optional<Orvane3DBlueprint> readBlueprint(std::optional<std::string_view> path, int& status) {
    const auto input = readInput(path);
    if (!input) {
        // readInput has already printed the reason.
        status = exitUsage;
        return std::nullopt;
    }
    auto blueprint = Orvane3DBlueprint::fromJSON(*input);
    if (!blueprint) {
        status = fail(exitBadInput,
                      "the input is not a blueprint: a JSON object with schemaVersion, kind, "
                      "title, presetID, parameters, flags and nodes is expected");
    }
    return blueprint;
}

// The view points into the caller's arguments.
std::optional<std::string_view> firstPositional(const ParsedArguments& parsed) {
    if (parsed.positionals.empty()) return std::nullopt;
    return parsed.positionals.front();
}

}  // namespace orvane::cli
