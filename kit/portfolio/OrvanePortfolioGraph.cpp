/*
 * Keeps one merged profile in memory and lets a background thread write it to the local and the
 * cloud store. A change arrives as a small delta, is merged into cached_ under lock_ and wakes
 * writeLoop(), which stores a copy outside the lock and merges what was written back in. Two
 * counters, mergedChanges_ and storedChanges_, tell the thread when there is work and flush() when
 * it may return. Cloud notifications take the same merge path, and the record methods answer with
 * a snapshot that evaluate() builds from the merged profile.
 */
#include "portfolio/OrvanePortfolioGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/Clock.h"
#include "portfolio/PortfolioRewardTable.h"

namespace {

using orvane::platform::KeyValueStore;

constexpr std::size_t maxDiscoveryCards = 8;

// Bytes that do not decode give nullopt just as missing bytes do, so mergeStored() then goes by
// the other copy alone.
std::optional<OrvaneStudioProfile> decodeStored(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    return OrvaneStudioProfile::fromJSON(*bytes);
}

// Both stored copies merged, one of them, or none.
std::optional<OrvaneStudioProfile> mergeStored(const std::optional<std::string>& local,
                                               const std::optional<std::string>& cloud) {
    auto fromLocal = decodeStored(local);
    auto fromCloud = decodeStored(cloud);
    if (fromLocal && fromCloud) return OrvaneStudioProfile::mergeCRDT(*fromLocal, *fromCloud);
    return fromLocal ? fromLocal : fromCloud;
}

// Writes the unlocked IDs into the profile, where buildRewards() accepts them as a reason of their
// own, so a recorded reward stays unlocked. The loop runs over a separate list, so inserting into
// the profile does not disturb it.
void recordUnlockedRewards(OrvaneStudioProfile& profile) {
    for (const auto& reward : OrvanePortfolioGraph::buildRewards(profile)) {
        if (reward.isUnlocked) profile.unlockedRewardIDs.insert(reward.id);
    }
}

// A fresh profile that holds nothing but this visit; callers add to it before it is merged into
// the full one.
OrvaneStudioProfile visitDelta(OrvaneAppID app) {
    auto delta = OrvaneStudioProfile::fresh(orvane::nowEpochSeconds());
    delta.visitedApps.insert(std::string(OrvaneAppIDs::rawValue(app)));
    return delta;
}

}  // namespace

OrvanePortfolioGraph& OrvanePortfolioGraph::shared() {
    // Never destroyed, like the stores it uses; what it has merged is stored before exit.
    static OrvanePortfolioGraph* const graph = [] {
        auto* created = new OrvanePortfolioGraph();
        // Registered once, as part of the one-time initialisation. The handler's call to shared()
        // runs at exit, when the pointer is set; calling shared() directly in this initialiser
        // would re-enter it, which is undefined.
        std::atexit([] { shared().flush(); });
        return created;
    }();
    return *graph;
}

OrvanePortfolioGraph::OrvanePortfolioGraph(std::optional<OrvaneStudioProfile> initialProfile)
    : OrvanePortfolioGraph(orvane::platform::localPreferencesStore(),
                           orvane::platform::cloudKeyValueStore(), std::move(initialProfile)) {}

// Members are built in the order of their declaration, and the thread can start running as soon as
// writer_ is built. Whatever writeLoop() uses must therefore be declared before writer_. A given
// initialProfile replaces the first read of the stores.
OrvanePortfolioGraph::OrvanePortfolioGraph(KeyValueStore& local, KeyValueStore& cloud,
                                           std::optional<OrvaneStudioProfile> initialProfile)
    : local_(local),
      cloud_(cloud),
      cached_(initialProfile ? *initialProfile : loadMerged()),
      writer_([this](std::stop_token stop) { writeLoop(std::move(stop)); }) {
    const std::string key(OrvaneStudioProfile::storageKey);
    // Subscribed last, so that a notification finds the profile and the writer thread ready.
    cloudChanges_ =
        cloud_.observeExternalChanges([this, key](const std::vector<std::string>& keys) {
            // An empty list names no key and is treated as if the profile might have changed.
            if (keys.empty() || std::find(keys.begin(), keys.end(), key) != keys.end())
                syncFromCloud();
        });
}

OrvanePortfolioGraph::~OrvanePortfolioGraph() = default;

OrvaneStudioProfile OrvanePortfolioGraph::currentProfile() const {
    // The copy is made under the lock, so the caller's profile stays as it is while other threads
    // merge.
    std::lock_guard guard(lock_);
    return cached_;
}

// The constructor calls this while cached_ is still being built, so it may rely on nothing but the
// two stores.
OrvaneStudioProfile OrvanePortfolioGraph::loadMerged() const {
    const std::string key(OrvaneStudioProfile::storageKey);
    if (auto stored = mergeStored(local_.read(key), cloud_.read(key))) return *stored;
    return OrvaneStudioProfile::fresh(orvane::nowEpochSeconds());
}

OrvaneStudioProfile OrvanePortfolioGraph::mergeAndSave(const OrvaneStudioProfile& delta) {
    return mergeCounting(delta, nullptr);
}

OrvaneStudioProfile OrvanePortfolioGraph::mergeCounting(
    const OrvaneStudioProfile& delta, std::int64_t OrvaneStudioProfile::*counter) {
    // A non-finite metric would make every later save of the profile fail to encode, so that
    // one bad value would silently stop the whole portfolio from being stored.
    OrvaneStudioProfile clean = delta;
    std::erase_if(clean.bestMetrics,
                  [](const auto& entry) { return !std::isfinite(entry.second); });

    std::lock_guard guard(lock_);
    // A time that is not finite is replaced by the cached one, so it never takes part in the
    // merge.
    if (!std::isfinite(clean.updatedEpochSec)) clean.updatedEpochSec = cached_.updatedEpochSec;
    // The count is raised in the same locked section that merges it: read in one section and
    // merged in another, two events on different threads would both raise 5 to 6.
    if (counter != nullptr) {
        // The delta carries the new total, not a step of 1: a cached 5 puts 6 into it, whatever
        // the delta held before. At INT64_MAX the count stays where it is, because signed overflow
        // is undefined.
        const std::int64_t current = cached_.*counter;
        clean.*counter = current == INT64_MAX ? current : current + 1;
    }
    cached_ = OrvaneStudioProfile::mergeCRDT(cached_, clean);
    // Runs after the merge, because a reward may depend on what cached_ or the delta contributed.
    recordUnlockedRewards(cached_);
    // Counts merges, not differences, so even a delta that adds nothing leads to another store.
    ++mergedChanges_;
    changed_.notify_one();
    return cached_;
}

void OrvanePortfolioGraph::flush() {
    std::unique_lock guard(lock_);
    // The target is fixed on entry, so later merges do not prolong the wait: with 7 merged and 5
    // stored, it ends once 7 is reached. An attempt that wrote nothing also advances the count, so
    // returning means that the changes were tried, not that they were written.
    const std::uint64_t target = mergedChanges_;
    stored_.wait(guard, [&] { return storedChanges_ >= target; });
}

void OrvanePortfolioGraph::writeLoop(std::stop_token stop) {
    std::unique_lock guard(lock_);
    // A stop request ends the loop only once nothing is left to store.
    while (changed_.wait(guard, stop, [&] { return storedChanges_ != mergedChanges_; })) {
        // The number and the copy are taken under the same lock, so storing stands for exactly the
        // changes in the copy. Merges made since the last round are written together.
        const std::uint64_t storing = mergedChanges_;
        const OrvaneStudioProfile profile = cached_;
        // Released during the write so that callers can go on reading and merging.
        guard.unlock();
        const auto written = store(profile);
        guard.lock();
        // Merged rather than assigned, because cached_ may have gained changes during the write.
        // For the same reason the stored count becomes storing, not mergedChanges_; the difference
        // starts another round.
        if (written) cached_ = OrvaneStudioProfile::mergeCRDT(cached_, *written);
        storedChanges_ = storing;
        // Several threads may be waiting in flush(), each with its own target.
        stored_.notify_all();
    }
}

// Returns the profile as encoded for the stores, or nullopt if no encoding was produced.
std::optional<OrvaneStudioProfile> OrvanePortfolioGraph::store(const OrvaneStudioProfile& profile) {
    std::optional<OrvaneStudioProfile> written;
    orvane::platform::updateTogether(
        local_, cloud_, OrvaneStudioProfile::storageKey,
        [&](const std::optional<std::string>& inLocal,
            const std::optional<std::string>& inCloud) -> std::optional<std::string> {
            // Each call starts again from the given profile and merges in what the stores hold at
            // that moment, so entries put there by others since the last load are taken along.
            OrvaneStudioProfile result = profile;
            if (auto stored = mergeStored(inLocal, inCloud))
                result = OrvaneStudioProfile::mergeCRDT(result, *stored);
            recordUnlockedRewards(result);
            auto json = result.toJSON();
            // The move comes after toJSON(), which still needs result. If encoding fails, written
            // is not set.
            if (json) written = std::move(result);
            return json;
        },
        [](const std::string& bytes) {
            return OrvaneStudioProfile::fromJSON(bytes) != std::nullopt;
        });
    return written;
}

// Reads the local copy as well as the cloud one, and the merge schedules a store, so both stores
// get the combined profile.
OrvaneStudioProfile OrvanePortfolioGraph::syncFromCloud() {
    return mergeAndSave(loadMerged());
}

PortfolioGraphSnapshot OrvanePortfolioGraph::recordVisit(
    OrvaneAppID app, const std::optional<std::string>& milestone,
    const std::optional<std::string>& metricKey, std::optional<double> metricValue) {
    auto delta = visitDelta(app);
    if (milestone) delta.milestones.insert(*milestone);
    // A metric needs both its key and its value; with one missing, the visit is still recorded. A
    // value that is not finite is removed later, in mergeCounting().
    if (metricKey && metricValue) delta.bestMetrics.emplace(*metricKey, *metricValue);
    return evaluate(mergeAndSave(delta), app);
}

PortfolioGraphSnapshot OrvanePortfolioGraph::recordBlueprintShared(OrvaneAppID app) {
    auto delta = visitDelta(app);
    delta.milestones.insert("shared_first_blueprint");
    // The member pointer picks the counter, which is raised under the lock; the delta itself
    // leaves it alone.
    return evaluate(mergeCounting(delta, &OrvaneStudioProfile::sharedBlueprintCount), app);
}

PortfolioGraphSnapshot OrvanePortfolioGraph::recordVoiceCommand(OrvaneAppID app) {
    auto delta = visitDelta(app);
    delta.milestones.insert("used_handsfree_voice");
    return evaluate(mergeCounting(delta, &OrvaneStudioProfile::voiceCommandsExecuted), app);
}

std::vector<CrossAppReward> OrvanePortfolioGraph::buildRewards(const OrvaneStudioProfile& profile) {
    std::vector<CrossAppReward> rewards;
    for (const auto& definition : orvane::detail::rewardTable()) {
        const std::string id(definition.id);
        const std::string milestone(definition.milestoneKey);
        // Any one of three reasons is enough: the milestone, a visit to the source application or
        // an ID recorded earlier. A visit to halvory thus unlocks each reward that has it as its
        // source, even without the milestone.
        const bool unlocked = profile.milestones.contains(milestone) ||
                              profile.visitedApps.contains(
                                  std::string(OrvaneAppIDs::rawValue(definition.sourceApp))) ||
                              profile.unlockedRewardIDs.contains(id);
        rewards.push_back({id, definition.sourceApp, definition.targetApp, milestone,
                           std::string(definition.rewardTitle),
                           std::string(definition.requirementText), unlocked});
    }
    return rewards;
}

PortfolioGraphSnapshot OrvanePortfolioGraph::evaluate(const OrvaneStudioProfile& profile,
                                                      OrvaneAppID currentApp) {
    auto rewards = buildRewards(profile);
    const auto unlockedCount = static_cast<std::int64_t>(std::count_if(
        rewards.begin(), rewards.end(), [](const auto& reward) { return reward.isUnlocked; }));

    std::vector<CrossAppDiscoveryCard> cards;
    for (const OrvaneAppID app : orvane::detail::discoveryCandidates()) {
        // Skipped before the limit is checked, so the current application does not use up one of
        // the eight places.
        if (app == currentApp) continue;
        if (cards.size() == maxDiscoveryCards) break;
        const std::string tagline(OrvaneAppIDs::shortTagline(app));
        std::string perk = tagline;
        for (const auto& reward : rewards) {
            // The first reward in table order that involves the application, as source or target,
            // supplies the perk; without one the tagline stands in.
            if (reward.sourceApp == app || reward.targetApp == app) {
                perk = reward.rewardTitle;
                break;
            }
        }
        const std::string raw(OrvaneAppIDs::rawValue(app));
        cards.push_back({"card_" + raw, app, tagline + " \u00B7 Unlocks: " + perk,
                         OrvaneAppIDs::appStoreURL(app), false});
    }
    // The rewards are moved out only here, after the count and the cards have been made from them.
    return {profile, std::move(rewards), unlockedCount, std::move(cards), false};
}
