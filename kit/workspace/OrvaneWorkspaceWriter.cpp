#include "workspace/OrvaneWorkspaceWriter.h"

#include <QLoggingCategory>
#include <algorithm>

#include "workspace/OrvaneCloudWorkspaceSync.h"

Q_LOGGING_CATEGORY(lcWorkspace, "orvane.workspace")

OrvaneWorkspaceWriter::OrvaneWorkspaceWriter(OrvaneAppID appID)
    : OrvaneWorkspaceWriter(appID, orvane::platform::localPreferencesStore(),
                            orvane::platform::cloudKeyValueStore()) {}

OrvaneWorkspaceWriter::OrvaneWorkspaceWriter(OrvaneAppID appID,
                                             orvane::platform::KeyValueStore& local,
                                             orvane::platform::KeyValueStore& cloud)
    : appID_(appID),
      local_(local),
      cloud_(cloud),
      writer_([this](std::stop_token stop) { writeLoop(std::move(stop)); }) {}

// The thread is joined first (it is declared last), after it has written what was queued.
OrvaneWorkspaceWriter::~OrvaneWorkspaceWriter() = default;

void OrvaneWorkspaceWriter::saveBlueprint(std::string id, Orvane3DBlueprint blueprint) {
    std::lock_guard guard(lock_);
    const auto same = std::find_if(pending_.begin(), pending_.end(),
                                   [&](const auto& entry) { return entry.first == id; });
    if (same != pending_.end())
        same->second = std::move(blueprint);
    else
        pending_.emplace_back(std::move(id), std::move(blueprint));
    ++queued_;
    changed_.notify_one();
}

void OrvaneWorkspaceWriter::flush() {
    std::unique_lock guard(lock_);
    const std::uint64_t target = queued_;
    done_.wait(guard, [&] { return finished_ >= target; });
}

void OrvaneWorkspaceWriter::writeLoop(std::stop_token stop) {
    std::unique_lock guard(lock_);
    // A stop request ends the loop only once nothing is left to write.
    while (changed_.wait(guard, stop, [&] { return !pending_.empty(); })) {
        const auto batch = std::exchange(pending_, {});
        const std::uint64_t writing = queued_;
        guard.unlock();
        for (const auto& [id, blueprint] : batch) {
            // A workspace loaded for each save, as every save stands on its own: it merges the
            // stores' newest copies under their locks whatever was loaded before.
            OrvaneCloudWorkspaceSync workspace(appID_, local_, cloud_);
            if (const auto failure = workspace.trySaveBlueprint(id, blueprint).failure) {
                const std::string reason(describe(*failure));
                qCWarning(lcWorkspace).nospace()
                    << "cannot save \"" << id.c_str() << "\" in the workspace: " << reason.c_str();
            }
        }
        guard.lock();
        finished_ = writing;
        done_.notify_all();
    }
}
