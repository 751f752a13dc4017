/*
 * Maps phases to their raw values and back through one array indexed by the enumerator's number,
 * so its strings must stay in declaration order.
 */
#include "sky/OrvaneSkyPhase.h"

namespace OrvaneSkyPhases {
namespace {

constexpr std::array<std::string_view, count> rawValues = {
    "Quiet Dawn", "High Noon", "Golden Dusk", "Blue Twilight", "Storm Night",
};

// Stops the build if stormNight is no longer number count − 1.
static_assert(static_cast<std::size_t>(OrvaneSkyPhase::stormNight) + 1 == count);

}  // namespace

const std::array<OrvaneSkyPhase, count>& allCases() {
    // Static, so the returned reference stays valid after the call.
    static constexpr std::array<OrvaneSkyPhase, count> cases = [] {
        std::array<OrvaneSkyPhase, count> all{};
        for (std::size_t i = 0; i < count; ++i)
            all[i] = static_cast<OrvaneSkyPhase>(i);
        return all;
    }();
    return cases;
}

std::string_view rawValue(OrvaneSkyPhase phase) {
    return rawValues[static_cast<std::size_t>(phase)];
}

std::optional<OrvaneSkyPhase> fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<OrvaneSkyPhase>(i);
    }
    return std::nullopt;
}

}  // namespace OrvaneSkyPhases
