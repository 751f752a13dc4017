/*
 * Converts scene kinds to and from their text names and lists them all. Both directions use an
 * enumerator's number as its index into one name table, so the table's order must match the enum's
 * values.
 */
#include "blueprint/BlueprintSceneKind.h"

namespace BlueprintSceneKinds {
namespace {

constexpr std::array<std::string_view, 12> rawValues = {
    "roomLayout",   "holidayLightShow", "giftTreeRoom",    "windTunnelRig",
    "watchCalibre", "starSystem",       "printQuotePlate", "dominoesTable",
    "cncWorkshop",  "aquascapeTank",    "golfHole",        "defenseArena",
};

}  // namespace

const std::array<BlueprintSceneKind, 12>& allCases() {
    static constexpr std::array<BlueprintSceneKind, 12> cases = {
        BlueprintSceneKind::roomLayout,      BlueprintSceneKind::holidayLightShow,
        BlueprintSceneKind::giftTreeRoom,    BlueprintSceneKind::windTunnelRig,
        BlueprintSceneKind::watchCalibre,    BlueprintSceneKind::starSystem,
        BlueprintSceneKind::printQuotePlate, BlueprintSceneKind::dominoesTable,
        BlueprintSceneKind::cncWorkshop,     BlueprintSceneKind::aquascapeTank,
        BlueprintSceneKind::golfHole,        BlueprintSceneKind::defenseArena,
    };
    return cases;
}

// The index is not range-checked, so kind must be one of the declared enumerators.
std::string_view rawValue(BlueprintSceneKind kind) {
    return rawValues[static_cast<std::size_t>(kind)];
}

// Matching is exact and case-sensitive: "starSystem" is found at index 5 and becomes that
// enumerator, while "starsystem" gives nullopt.
std::optional<BlueprintSceneKind> fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<BlueprintSceneKind>(i);
    }
    return std::nullopt;
}

}  // namespace BlueprintSceneKinds
