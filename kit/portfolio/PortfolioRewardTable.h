#pragma once

#include <span>
#include <string_view>

#include "portfolio/OrvaneAppID.h"

namespace orvane::detail {

// One cross-application reward: a finish unlocked in `targetApp` for `milestoneKey` reached in
// `sourceApp`.
struct RewardDefinition {
    std::string_view id;
    OrvaneAppID sourceApp;
    OrvaneAppID targetApp;
    std::string_view milestoneKey;
    std::string_view rewardTitle;
    std::string_view requirementText;
};

// The family's twelve rewards, in the order the studio pass lists them.
[[nodiscard]] std::span<const RewardDefinition> rewardTable();

// The fourteen applications offered as discovery cards, in order of preference.
[[nodiscard]] std::span<const OrvaneAppID> discoveryCandidates();

}  // namespace orvane::detail
