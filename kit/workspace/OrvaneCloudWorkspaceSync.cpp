/*
 * Brings a ledger held in memory and its two stored copies together by merging, both at creation
 * and on each save. A blueprint or score first becomes a small change ledger, which
 * mergeAndPersist folds into the held ledger, then into the stores, and then folds the stored
 * result back. The lock covers only the held ledger and is released during the store update, so
 * that last step has to merge again.
 */
#include "workspace/OrvaneCloudWorkspaceSync.h"

#include <algorithm>

#include "blueprint/OrvaneUGCShareCodec.h"
#include "core/Clock.h"

namespace {

using orvane::platform::KeyValueStore;

// Absent and undecodable bytes both give nullopt, so callers cannot tell them apart.
std::optional<UniversalWorkspaceLedger> decodeStored(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    return UniversalWorkspaceLedger::fromJSON(*bytes);
}

// Both copies merged (local first, so the cloud copy wins shared ids on an equal or later
// clock), one of them, or none.
std::optional<UniversalWorkspaceLedger> mergeStored(const std::optional<std::string>& local,
                                                    const std::optional<std::string>& cloud) {
    auto fromLocal = decodeStored(local);
    auto fromCloud = decodeStored(cloud);
    if (fromLocal && fromCloud) return UniversalWorkspaceLedger::mergeCRDT(*fromLocal, *fromCloud);
    return fromLocal ? fromLocal : fromCloud;
}

}  // namespace

std::string_view describe(WorkspaceSaveFailure failure) {
    switch (failure) {
        case WorkspaceSaveFailure::invalidBlueprint:
            return "the blueprint is not valid for sharing";
        case WorkspaceSaveFailure::unencodableLedger:
            return "the merged workspace ledger cannot be encoded";
        case WorkspaceSaveFailure::ledgerTooLarge:
            return "the workspace ledger would be larger than the preferences or cloud store "
                   "keeps, so nothing was saved";
        case WorkspaceSaveFailure::storeWriteFailed:
            return "the preferences or cloud store could not be written";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new enumerator lacks a text.
    return "unknown failure";
}

OrvaneCloudWorkspaceSync::OrvaneCloudWorkspaceSync(OrvaneAppID appID)
    : OrvaneCloudWorkspaceSync(appID, orvane::platform::localPreferencesStore(),
                               orvane::platform::cloudKeyValueStore()) {}

// key_ must be declared before ledger_, since members are initialised in declaration order and
// load reads the finished key.
OrvaneCloudWorkspaceSync::OrvaneCloudWorkspaceSync(OrvaneAppID appID, KeyValueStore& local,
                                                   KeyValueStore& cloud)
    : appID_(appID),
      key_(std::string(keyPrefix) + std::string(OrvaneAppIDs::rawValue(appID))),
      local_(local),
      cloud_(cloud),
      ledger_(load(local, cloud, key_, appID)) {}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::load(const KeyValueStore& local,
                                                        const KeyValueStore& cloud,
                                                        const std::string& key, OrvaneAppID appID) {
    // The merge keeps the first ledger's appID, so with two readable copies the owner is taken
    // from the local one, not from the appID argument.
    if (auto stored = mergeStored(local.read(key), cloud.read(key))) return *stored;
    return UniversalWorkspaceLedger(std::string(OrvaneAppIDs::rawValue(appID)),
                                    orvane::nowEpochSeconds(), {}, {}, {});
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::currentLedger() const {
    std::lock_guard guard(lock_);
    return ledger_;
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::emptyChange() const {
    return UniversalWorkspaceLedger(std::string(OrvaneAppIDs::rawValue(appID_)),
                                    orvane::nowEpochSeconds(), {}, {}, {});
}

UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::saveBlueprint(
    std::string_view id, const Orvane3DBlueprint& blueprint) {
    return trySaveBlueprint(id, blueprint).ledger;
}

OrvaneCloudWorkspaceSync::SaveResult OrvaneCloudWorkspaceSync::trySaveBlueprint(
    std::string_view id, const Orvane3DBlueprint& blueprint) {
    const auto package = OrvaneUGCShareCodec::encode(blueprint);
    // Refused before a change exists, so neither the held ledger nor its clock moves.
    if (!package.isValid) return {currentLedger(), WorkspaceSaveFailure::invalidBlueprint};
    auto change = emptyChange();
    change.savedBlueprintsByID.emplace(id, package.shareCode);
    return mergeAndPersist(change);
}

// The failure is dropped here: the returned ledger includes the score even if the stores could not
// be updated.
UniversalWorkspaceLedger OrvaneCloudWorkspaceSync::recordHighScore(std::string_view key,
                                                                   std::int64_t value) {
    auto change = emptyChange();
    change.highScores.emplace(key, value);
    return mergeAndPersist(change).ledger;
}

OrvaneCloudWorkspaceSync::SaveResult OrvaneCloudWorkspaceSync::mergeAndPersist(
    const UniversalWorkspaceLedger& change) {
    std::optional<UniversalWorkspaceLedger> before;
    {
        std::lock_guard guard(lock_);
        // Copied before the change goes in, so this copy keeps its old clock and can still lose to
        // newer stored values.
        before = ledger_;
        ledger_ = UniversalWorkspaceLedger::mergeCRDT(ledger_, change);
    }

    // The stored copies are merged over the held ledger before the change is applied, not after:
    // the held ledger carries no clock per id, so merging it last with the change's fresh clock
    // would let its stale ids overwrite ids another process saved since this one was loaded.
    const std::size_t limit = std::min(local_.maxValueSize(), cloud_.maxValueSize());
    std::optional<UniversalWorkspaceLedger> written;
    std::optional<WorkspaceSaveFailure> failure;
    const bool bothWritten = orvane::platform::updateTogether(
        local_, cloud_, key_,
        [&](const std::optional<std::string>& inLocal,
            const std::optional<std::string>& inCloud) -> std::optional<std::string> {
            // Suppose the held ledger has clock 100 and id x as A, the stores have clock 200 and x
            // as B, and the change at 300 adds y. Held with stored gives B, and the change then
            // adds y without touching x. Applying the change first would raise the clock to 300
            // and keep A.
            UniversalWorkspaceLedger result = *before;
            if (auto stored = mergeStored(inLocal, inCloud))
                result = UniversalWorkspaceLedger::mergeCRDT(result, *stored);
            result = UniversalWorkspaceLedger::mergeCRDT(result, change);
            auto json = result.toJSON();
            if (!json) {
                failure = WorkspaceSaveFailure::unencodableLedger;
            } else if (json->size() > limit) {
                failure = WorkspaceSaveFailure::ledgerTooLarge;
                // An empty result tells the update to write nothing.
                json.reset();
            } else {
                // Set before the stores are written, so it says that a ledger was ready, not that
                // it was stored.
                written = std::move(result);
            }
            return json;
        },
        [](const std::string& bytes) {
            // Judges existing bytes with the same decoder as mergeStored, so a copy the merge
            // skipped is also the one reported as unreadable.
            return UniversalWorkspaceLedger::fromJSON(bytes) != std::nullopt;
        });

    std::lock_guard guard(lock_);
    // Merged rather than assigned, because another thread may have changed the held ledger while
    // the lock was free.
    if (written) ledger_ = UniversalWorkspaceLedger::mergeCRDT(ledger_, *written);
    // A reason found while building the ledger is more precise and is kept; this one covers the
    // remaining failures.
    if (!failure && !bothWritten) failure = WorkspaceSaveFailure::storeWriteFailed;
    return {ledger_, failure};
}
