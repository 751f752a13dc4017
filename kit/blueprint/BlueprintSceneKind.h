#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// The kind of scene a blueprint describes. Every application of the family tags its blueprints
// with one of these; all twelve must be accepted on decode, whichever application produced them.
// The raw value of each case is its name; the declaration order is the order of allCases.
enum class BlueprintSceneKind {
    roomLayout,
    holidayLightShow,
    giftTreeRoom,
    windTunnelRig,
    watchCalibre,
    starSystem,
    printQuotePlate,
    dominoesTable,
    cncWorkshop,
    aquascapeTank,
    golfHole,
    defenseArena,
};

namespace BlueprintSceneKinds {

// Every case, in declaration order.
[[nodiscard]] const std::array<BlueprintSceneKind, 12>& allCases();

// The case's raw value, e.g. "defenseArena".
[[nodiscard]] std::string_view rawValue(BlueprintSceneKind kind);

// The case whose raw value is exactly `raw` (case-sensitive, untrimmed), or nullopt.
[[nodiscard]] std::optional<BlueprintSceneKind> fromRawValue(std::string_view raw);

}  // namespace BlueprintSceneKinds

// A kind hashes as its raw value.
template <>
struct std::hash<BlueprintSceneKind> {
    std::size_t operator()(BlueprintSceneKind kind) const noexcept {
        return std::hash<std::string_view>{}(BlueprintSceneKinds::rawValue(kind));
    }
};
