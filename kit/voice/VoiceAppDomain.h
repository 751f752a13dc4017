#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// The voice command domain of one application of the family. Each domain has its own keyword
// table (see OrvaneVoiceIntentParser) and its own quick commands; the stage application always
// parses in `tarvel`, the last case. The raw value of each case is its name, and a domain is
// stored and exchanged as that single string. The declaration order is the order of allCases.
enum class VoiceAppDomain {
    roomora,      // room layout planner
    glowtide,     // holiday light show
    evergift,     // gift tree room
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
    tarvel,       // live-concert stage rig
};

namespace VoiceAppDomains {

inline constexpr std::size_t count = 19;

// Every case, in declaration order.
[[nodiscard]] const std::array<VoiceAppDomain, count>& allCases();

// The case's raw value, e.g. "tarvel".
[[nodiscard]] std::string_view rawValue(VoiceAppDomain domain);

// The case whose raw value is exactly `raw` (case-sensitive, untrimmed), or nullopt.
[[nodiscard]] std::optional<VoiceAppDomain> fromRawValue(std::string_view raw);

// The domain's one-tap phrases, in display order (three or four, UTF-8). Each resolves to a
// different action of the domain when parsed in it.
[[nodiscard]] std::span<const std::string_view> quickCommands(VoiceAppDomain domain);

}  // namespace VoiceAppDomains

// A domain hashes as its raw value.
template <>
struct std::hash<VoiceAppDomain> {
    std::size_t operator()(VoiceAppDomain domain) const noexcept {
        return std::hash<std::string_view>{}(VoiceAppDomains::rawValue(domain));
    }
};
