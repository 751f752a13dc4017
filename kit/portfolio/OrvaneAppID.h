#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The applications of the family, one case each, in a fixed order (indices 0 to 23). A case's raw
// value is its bundle identifier ("com.orvane.halvory"); that string is how an identity is stored
// and exchanged. The stage application has no case of its own and acts as `halvory` everywhere.
enum class OrvaneAppID {
    roomora,      // room layout planner
    halvory,      // aurora light shows and stage rigs
    evergift,     // gift tree room
    glowtide,     // holiday light show
    aerovane,     // wind tunnel rig
    calibrix,     // watch calibre
    orbitael,     // star system
    quotaplate,   // print quote plate
    dominova,     // dominoes table
    millforge,    // CNC workshop
    reefkeep,     // aquascape tank
    fairwyn,      // golf hole
    bastionfall,  // defense arena
    hullbreak,    // compartment flooding
    cablewright,  // hanging cable rig
    casterly,     // caster trolley steering
    hingewell,    // door springs and spring scales
    skyloom,      // time-of-day sky diorama
    shardcraft,   // glass fracture
    kilnmere,     // pottery kiln studio
    trellisford,  // garden trellis planner
    prismara,     // optics bench
    gearhaven,    // clockwork gearbox
    beaconry,     // lighthouse lens room
};

namespace OrvaneAppIDs {

inline constexpr std::size_t count = 24;

// Every case, in declaration order.
[[nodiscard]] const std::array<OrvaneAppID, count>& allCases();

// The bundle identifier, e.g. "com.orvane.halvory"; also the identity's `id`.
[[nodiscard]] std::string_view rawValue(OrvaneAppID app);
// The case whose raw value is exactly `raw` (case-sensitive, untrimmed), or nullopt.
[[nodiscard]] std::optional<OrvaneAppID> fromRawValue(std::string_view raw);

// The name shown to users, e.g. "Halvory 3D".
[[nodiscard]] std::string_view displayName(OrvaneAppID app);
// The application's identifier in the app store: ten decimal digits.
[[nodiscard]] std::string_view appleAppID(OrvaneAppID app);
// The store's product page: "https://apps.apple.com/app/id" + appleAppID.
[[nodiscard]] std::string appStoreURL(OrvaneAppID app);
// The name of the symbol image that stands for the application.
[[nodiscard]] std::string_view iconSymbol(OrvaneAppID app);
// One line that says what the application is for.
[[nodiscard]] std::string_view shortTagline(OrvaneAppID app);

}  // namespace OrvaneAppIDs

// An identity hashes as its raw value.
template <>
struct std::hash<OrvaneAppID> {
    std::size_t operator()(OrvaneAppID app) const noexcept {
        return std::hash<std::string_view>{}(OrvaneAppIDs::rawValue(app));
    }
};
