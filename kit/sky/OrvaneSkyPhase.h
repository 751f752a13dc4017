#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The five times of day the filmic sky can light. The raw value of each case is its identifier
// and display name; the declaration order is the order of allCases.
enum class OrvaneSkyPhase {
    dawn,        // "Quiet Dawn"
    noon,        // "High Noon"
    goldenDusk,  // "Golden Dusk"
    twilight,    // "Blue Twilight"
    stormNight,  // "Storm Night"
};

namespace OrvaneSkyPhases {

inline constexpr std::size_t count = 5;

// Every case, in declaration order.
[[nodiscard]] const std::array<OrvaneSkyPhase, count>& allCases();

// The case's raw value, e.g. "High Noon".
[[nodiscard]] std::string_view rawValue(OrvaneSkyPhase phase);

// The case whose raw value is exactly `raw` (case-sensitive, untrimmed), or nullopt.
[[nodiscard]] std::optional<OrvaneSkyPhase> fromRawValue(std::string_view raw);

}  // namespace OrvaneSkyPhases
