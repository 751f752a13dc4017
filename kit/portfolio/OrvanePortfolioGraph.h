#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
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
// Events are merged at once and stored by the graph's own writer thread, because a durable write
// (two fsync'd file replacements) takes far longer than the frame of the button action that
// records a voice command. Changes that arrive while a write is under way are stored together by
// the next one; the profile is a merge of sets and maxima, so the latest held profile covers them
// all. Every write is a read-merge-write under both stores' locks, so events stored meanwhile by
// other applications of the family or other processes are merged in, never overwritten, and the
// held profile then takes in whatever the stores held. flush() waits for the writer; the shared
// graph is flushed when the process exits normally, and a graph being destroyed finishes its
// pending write first.
//
// Thread-safe: the held profile is guarded by a lock that is never held across a store call.
// Cloud changes are handled on the thread that delivers them.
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

    // Merges `delta` into the held profile, records every reward it unlocks, hands the result
    // to the writer for both stores, and returns it. Metric values that are not finite cannot be
    // stored or compared and are dropped from `delta`; a profile that cannot be encoded is not
    // stored.
    OrvaneStudioProfile mergeAndSave(const OrvaneStudioProfile& delta);
    // Merges the stored copies in and saves.
    OrvaneStudioProfile syncFromCloud();
    // Returns once everything merged before the call is stored (or found unstorable).
    void flush();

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
    // mergeAndSave, raising `counter` (when given) to the held count + 1 in the same step.
    OrvaneStudioProfile mergeCounting(const OrvaneStudioProfile& delta,
                                      std::int64_t OrvaneStudioProfile::*counter);
    void writeLoop(std::stop_token stop);
    [[nodiscard]] std::optional<OrvaneStudioProfile> store(const OrvaneStudioProfile& profile);

    orvane::platform::KeyValueStore& local_;
    orvane::platform::KeyValueStore& cloud_;
    mutable std::mutex lock_;
    OrvaneStudioProfile cached_;
    // Changes merged into `cached_` so far, and how many of them the writer has stored.
    std::uint64_t mergedChanges_ = 0;
    std::uint64_t storedChanges_ = 0;
    std::condition_variable_any changed_;
    std::condition_variable_any stored_;
    std::jthread writer_;
    // Declared last so that it is gone, and no change handler is running, before the writer
    // finishes and the rest is destroyed.
    std::unique_ptr<orvane::platform::KeyValueStore::Subscription> cloudChanges_;
};
