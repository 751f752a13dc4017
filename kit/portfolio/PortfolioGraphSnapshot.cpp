/*
 * Turns a portfolio snapshot into a JSON value, from the inside out: the snapshot overload
 * converts its rewards and cards with the two overloads above it and its profile with the one
 * declared beside OrvaneStudioProfile. The result is only a value; turning it into text, and any
 * failure to do so, is left to the caller.
 */
#include "portfolio/PortfolioGraphSnapshot.h"

namespace orvane::portfolio {

using json::CanonicalJson;

CanonicalJson toCanonicalJson(const CrossAppReward& reward) {
    return CanonicalJson::Object{
        {"id", reward.id},
        {"sourceApp", OrvaneAppIDs::rawValue(reward.sourceApp)},
        {"targetApp", OrvaneAppIDs::rawValue(reward.targetApp)},
        {"milestoneKey", reward.milestoneKey},
        {"rewardTitle", reward.rewardTitle},
        {"requirementText", reward.requirementText},
        {"isUnlocked", reward.isUnlocked},
    };
}

CanonicalJson toCanonicalJson(const CrossAppDiscoveryCard& card) {
    return CanonicalJson::Object{
        {"id", card.id},
        {"app", OrvaneAppIDs::rawValue(card.app)},
        {"perkSubtitle", card.perkSubtitle},
        {"appStoreURL", card.appStoreURL},
        {"usesIDFA", card.usesIDFA},
    };
}

CanonicalJson toCanonicalJson(const PortfolioGraphSnapshot& snapshot) {
    CanonicalJson::Array rewards;
    // Arrays keep the order of the vectors, so the table order of the rewards and the preference
    // order of the cards survive in the JSON.
    for (const auto& reward : snapshot.rewards)
        rewards.push_back(toCanonicalJson(reward));
    CanonicalJson::Array cards;
    for (const auto& card : snapshot.discoveryCards)
        cards.push_back(toCanonicalJson(card));
    return CanonicalJson::Object{
        {"profile", toCanonicalJson(snapshot.profile)},
        {"rewards", std::move(rewards)},
        {"unlockedCount", snapshot.unlockedCount},
        {"discoveryCards", std::move(cards)},
        {"usesIDFA", snapshot.usesIDFA},
    };
}

}  // namespace orvane::portfolio
