/*
 * Checks title, node count and coordinates independently, so one failure never hides another, and
 * returns the verdict with its notes for the encoder to extend.
 */
#include "blueprint/BlueprintValidation.h"

#include <cmath>

#include "core/Utf8.h"

namespace orvane::detail {
namespace {

constexpr std::size_t maxNodeCount = 256;
constexpr float playableBound = 10000.0f;

bool inBounds(float coordinate) {
    return std::isfinite(coordinate) && std::fabs(coordinate) <= playableBound;
}

}  // namespace

BlueprintValidation validateBlueprint(const Orvane3DBlueprint& blueprint) {
    BlueprintValidation result{true, {}};
    if (trimUnicodeWhitespace(blueprint.title()).empty()) {
        result.isValid = false;
        result.notes.emplace_back("Blueprint title cannot be empty.");
    }
    // Exactly 256 nodes pass; 257 fail, yet their coordinates are still checked below.
    if (blueprint.nodes().size() > maxNodeCount) {
        result.isValid = false;
        result.notes.emplace_back("Node count exceeds 256 limit.");
    }
    for (const auto& node : blueprint.nodes()) {
        if (!inBounds(node.x()) || !inBounds(node.y()) || !inBounds(node.z())) {
            result.isValid = false;
            result.notes.push_back("Node '" + node.kind() +
                                   "' coordinates out of playable bounds.");
            // Without this stop, a scene with 300 stray nodes would add 300 notes.
            break;
        }
    }
    return result;
}

}  // namespace orvane::detail
