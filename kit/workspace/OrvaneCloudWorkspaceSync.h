#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "blueprint/Orvane3DBlueprint.h"
#include "portfolio/OrvaneAppID.h"
#include "store/KeyValueStore.h"
#include "workspace/UniversalWorkspaceLedger.h"

// Why a workspace save left the stores as they were.
enum class WorkspaceSaveFailure {
    invalidBlueprint,   // the share-code codec refused the blueprint
    unencodableLedger,  // the merged ledger has no JSON form
    ledgerTooLarge,     // the merged ledger is larger than a store keeps
    storeWriteFailed,   // a store could not be written (the store logs the system's reason)
};
// The failure's one-line text, e.g. "the blueprint is not valid for sharing".
[[nodiscard]] std::string_view describe(WorkspaceSaveFailure failure);

// One application's workspace ledger, kept in the local preferences store and the cloud store
// under "com.orvane.workspace_crdt." + the identity's raw value, and reconciled by merging.
//
// Creation reads both stored copies (an absent or undecodable copy counts as none) and merges
// them, local first; with neither it starts an empty ledger stamped now. It writes nothing. Each
// change is a small ledger stamped now, merged into the held ledger and then written to both
// stores as one read-merge-write under the stores' locks: the newest stored copies are merged
// under the change, so a save made meanwhile by another process is kept (the later clock wins a
// shared id) and the stores never move backwards. Both stores end up with the same bytes. A
// merged ledger larger than a store keeps is written to neither, and the save fails. A stored
// copy that does not decode is kept aside by its store before the new ledger replaces it.
// Thread-safe; the held ledger's lock is never held across a store call.
class OrvaneCloudWorkspaceSync final {
public:
    static constexpr std::string_view keyPrefix = "com.orvane.workspace_crdt.";

    // Over the shared stores.
    explicit OrvaneCloudWorkspaceSync(OrvaneAppID appID);
    OrvaneCloudWorkspaceSync(OrvaneAppID appID, orvane::platform::KeyValueStore& local,
                             orvane::platform::KeyValueStore& cloud);

    [[nodiscard]] OrvaneAppID appID() const { return appID_; }
    [[nodiscard]] const std::string& key() const { return key_; }

    [[nodiscard]] UniversalWorkspaceLedger currentLedger() const;

    // A save's outcome: the held ledger afterwards and, when the stores were left as they were,
    // why.
    struct SaveResult {
        UniversalWorkspaceLedger ledger;
        std::optional<WorkspaceSaveFailure> failure;
    };

    // Saves the blueprint's share code under `id` when the blueprint is valid (see
    // OrvaneUGCShareCodec::encode); an invalid one is not saved and nothing is written. Returns
    // the held ledger afterwards.
    UniversalWorkspaceLedger saveBlueprint(std::string_view id, const Orvane3DBlueprint& blueprint);
    // saveBlueprint, telling also whether and why the save failed.
    SaveResult trySaveBlueprint(std::string_view id, const Orvane3DBlueprint& blueprint);
    // Merges `value` as a score under `key` (the larger score is kept) and returns the ledger.
    UniversalWorkspaceLedger recordHighScore(std::string_view key, std::int64_t value);

private:
    [[nodiscard]] static UniversalWorkspaceLedger load(const orvane::platform::KeyValueStore& local,
                                                       const orvane::platform::KeyValueStore& cloud,
                                                       const std::string& key, OrvaneAppID appID);
    SaveResult mergeAndPersist(const UniversalWorkspaceLedger& change);
    [[nodiscard]] UniversalWorkspaceLedger emptyChange() const;

    OrvaneAppID appID_;
    std::string key_;
    orvane::platform::KeyValueStore& local_;
    orvane::platform::KeyValueStore& cloud_;
    mutable std::mutex lock_;
    UniversalWorkspaceLedger ledger_;
};
