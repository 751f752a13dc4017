#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "portfolio/OrvaneAppID.h"
#include "portfolio/OrvaneStudioProfile.h"
#include "portfolio/PortfolioGraphSnapshot.h"
#include "store/KeyValueStore.h"

// Keeps the studio profile of the whole family: holds the merged profile, merges every recorded
// event into it, stores the result in the local preferences store and the cloud store, merges
// again whenever the cloud copy is changed from outside, and evaluates profiles into snapshots
// (rewards with their unlock state, discovery cards).
//
// Every save is a read-merge-write under both stores' locks, so events recorded at the same time
// by other applications of the family or other processes are merged in, never overwritten; the
// held profile then takes in whatever the stores held. Thread-safe: the held profile is guarded
// by a lock that is never held across a store call. Cloud changes are handled on the thread that
// delivers them.
class OrvanePortfolioGraph final {
public:
    // The graph of the whole process, over the shared stores, created on first use.
    [[nodiscard]] static OrvanePortfolioGraph& shared();

    // Over the shared stores. Without an initial profile, loads the merged stored one.
    explicit OrvanePortfolioGraph(std::optional<OrvaneStudioProfile> initialProfile = std::nullopt);
    OrvanePortfolioGraph(orvane::platform::KeyValueStore& local,
                         orvane::platform::KeyValueStore& cloud,
                         std::optional<OrvaneStudioProfile> initialProfile = std::nullopt);
    ~OrvanePortfolioGraph();
    OrvanePortfolioGraph(const OrvanePortfolioGraph&) = delete;
    OrvanePortfolioGraph& operator=(const OrvanePortfolioGraph&) = delete;

    [[nodiscard]] OrvaneStudioProfile currentProfile() const;

    // Merges `delta` into the held profile, records every reward it unlocks, and stores the
    // result (merged with the stores' newest copies) in both stores. Returns the held profile
    // afterwards. A profile that cannot be encoded is not stored. Metric values that are not
    // finite cannot be stored or compared and are dropped from `delta`.
    OrvaneStudioProfile mergeAndSave(const OrvaneStudioProfile& delta);
    // Merges the stored copies in and saves.
    OrvaneStudioProfile syncFromCloud();

    // Events: each merges a delta stamped now that names `app` as visited, and returns the
    // snapshot of the result for `app`.
    PortfolioGraphSnapshot recordVisit(OrvaneAppID app,
                                       const std::optional<std::string>& milestone = std::nullopt,
                                       const std::optional<std::string>& metricKey = std::nullopt,
                                       std::optional<double> metricValue = std::nullopt);
    // Adds "shared_first_blueprint" and raises the share count by one.
    PortfolioGraphSnapshot recordBlueprintShared(OrvaneAppID app);
    // Adds "used_handsfree_voice" and raises the voice command count by one.
    PortfolioGraphSnapshot recordVoiceCommand(OrvaneAppID app);

    // The rewards with their unlock state, the unlocked count and the discovery cards for the
    // first eight candidate applications other than `currentApp`.
    [[nodiscard]] static PortfolioGraphSnapshot evaluate(const OrvaneStudioProfile& profile,
                                                         OrvaneAppID currentApp);
    // Every reward in table order; unlocked when the profile holds its milestone, has visited its
    // source application, or already lists its id.
    [[nodiscard]] static std::vector<CrossAppReward> buildRewards(
        const OrvaneStudioProfile& profile);

private:
    [[nodiscard]] OrvaneStudioProfile loadMerged() const;
    [[nodiscard]] std::int64_t nextCount(std::int64_t OrvaneStudioProfile::*counter) const;

    orvane::platform::KeyValueStore& local_;
    orvane::platform::KeyValueStore& cloud_;
    mutable std::mutex lock_;
    OrvaneStudioProfile cached_;
    // Declared last so that it is gone, and no change handler is running, before the rest is.
    std::unique_ptr<orvane::platform::KeyValueStore::Subscription> cloudChanges_;
};
