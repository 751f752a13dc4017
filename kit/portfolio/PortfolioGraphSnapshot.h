#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CanonicalJson.h"
#include "portfolio/OrvaneAppID.h"
#include "portfolio/OrvaneStudioProfile.h"

// A finish unlocked in `targetApp` for a milestone reached in `sourceApp`, with whether the
// profile it was evaluated against has it unlocked.
struct CrossAppReward final {
    std::string id;
    OrvaneAppID sourceApp;
    OrvaneAppID targetApp;
    std::string milestoneKey;
    std::string rewardTitle;
    std::string requirementText;
    bool isUnlocked;

    bool operator==(const CrossAppReward&) const = default;
};

// A card inviting the user to another application of the family, with the perk it unlocks.
struct CrossAppDiscoveryCard final {
    std::string id;  // "card_" + the application's raw value
    OrvaneAppID app;
    std::string perkSubtitle;  // tagline + " · Unlocks: " + perk
    std::string appStoreURL;
    bool usesIDFA;  // always false: nothing here tracks the user across applications

    bool operator==(const CrossAppDiscoveryCard&) const = default;
};

// What the studio pass shows: the profile, every reward in table order with its unlock state,
// how many are unlocked, and up to eight discovery cards.
struct PortfolioGraphSnapshot final {
    OrvaneStudioProfile profile;
    std::vector<CrossAppReward> rewards;
    std::int64_t unlockedCount;
    std::vector<CrossAppDiscoveryCard> discoveryCards;
    bool usesIDFA;  // always false

    bool operator==(const PortfolioGraphSnapshot&) const = default;
};

namespace orvane::portfolio {
// JSON objects keyed by the field names; identities are written as their raw values.
[[nodiscard]] json::CanonicalJson toCanonicalJson(const CrossAppReward& reward);
[[nodiscard]] json::CanonicalJson toCanonicalJson(const CrossAppDiscoveryCard& card);
[[nodiscard]] json::CanonicalJson toCanonicalJson(const PortfolioGraphSnapshot& snapshot);
}  // namespace orvane::portfolio
