#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "blueprint/Orvane3DBlueprint.h"
#include "portfolio/OrvaneAppID.h"
#include "store/KeyValueStore.h"

// Saves blueprints into one application's workspace on a writer thread of its own, so that the
// caller (the UI thread, on every cue change while live sync is on) never waits for a save's two
// fsync'd file replacements.
//
// Each save is written as OrvaneCloudWorkspaceSync::saveBlueprint of a workspace loaded for it:
// one read-merge-write under both stores' locks, so whatever another process stored meanwhile is
// merged in, never overwritten. Saves under one id that queue up while the writer is busy are
// written once, with the newest blueprint, which would win that id anyway; saves under other ids
// are each written. A failed save is logged (category "orvane.workspace") with its reason; the
// stores then hold what they held, and the next save under the id tries again.
//
// flush() returns once every save queued before it is written or has failed; the destructor
// flushes. Thread-safe.
class OrvaneWorkspaceWriter final {
public:
    // Over the shared stores.
    explicit OrvaneWorkspaceWriter(OrvaneAppID appID);
    OrvaneWorkspaceWriter(OrvaneAppID appID, orvane::platform::KeyValueStore& local,
                          orvane::platform::KeyValueStore& cloud);
    ~OrvaneWorkspaceWriter();
    OrvaneWorkspaceWriter(const OrvaneWorkspaceWriter&) = delete;
    OrvaneWorkspaceWriter& operator=(const OrvaneWorkspaceWriter&) = delete;

    // Queues the save of `blueprint` under `id` and returns at once.
    void saveBlueprint(std::string id, Orvane3DBlueprint blueprint);
    void flush();

private:
    void writeLoop(std::stop_token stop);

    OrvaneAppID appID_;
    orvane::platform::KeyValueStore& local_;
    orvane::platform::KeyValueStore& cloud_;
    std::mutex lock_;
    std::vector<std::pair<std::string, Orvane3DBlueprint>> pending_;
    // Saves queued so far, and how many of them the writer has finished.
    std::uint64_t queued_ = 0;
    std::uint64_t finished_ = 0;
    std::condition_variable_any changed_;
    std::condition_variable_any done_;
    std::jthread writer_;
};
