#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/KeyValueStore.h"

class QFileSystemWatcher;

namespace orvane::platform {

// A key-value store kept as one file per key in a directory.
//
// A key's file name is the key with every byte outside [A-Za-z0-9_.-] (and a leading ".")
// written as "%XX", so no key can name a path outside the directory. Writes go to a temporary
// file in the same directory, are flushed with fsync and renamed over the key's file, and the
// directory is flushed after; all writes and read-merge-writes hold an exclusive flock(2) on the
// directory, which serialises every process and thread that writes through this class. Reads
// take no lock (a rename is atomic) and treat a file larger than `maxValueBytes` as absent;
// writes refuse a larger value, so everything this class writes reads back. A key's file that
// cannot be read or used is renamed to "." + file name + ".unreadable-" + UTC time (a name no
// key maps to) before an update replaces it.
//
// A watching store notices files changed by other processes (a second application, or a file
// sync engine bringing a change from another machine) with a file-system watcher and calls its
// observers. The watcher lives in the thread that created the store and needs that thread's Qt
// event loop; without a QCoreApplication nothing is watched.
class FileKeyValueStore final : public KeyValueStore {
public:
    static constexpr std::int64_t maxValueBytes = 1 << 20;

    enum class Watching { off, on };

    // Creates `directory` (and its parents, mode 0700) if needed.
    FileKeyValueStore(std::string directory, Watching watching);
    ~FileKeyValueStore() override;
    FileKeyValueStore(const FileKeyValueStore&) = delete;
    FileKeyValueStore& operator=(const FileKeyValueStore&) = delete;

    // The local preferences store: $XDG_CONFIG_HOME/orvane/preferences (default
    // ~/.config/orvane/preferences), not watched.
    [[nodiscard]] static std::unique_ptr<FileKeyValueStore> openPreferences();
    // The synced folder: $XDG_DATA_HOME/orvane/cloud-kv (default ~/.local/share/orvane/cloud-kv),
    // watched for changes from other processes and machines.
    [[nodiscard]] static std::unique_ptr<FileKeyValueStore> openCloud();

    [[nodiscard]] const std::string& directory() const { return directory_; }
    // The file that holds `key`.
    [[nodiscard]] std::string pathForKey(std::string_view key) const;

    [[nodiscard]] std::size_t maxValueSize() const override {
        return static_cast<std::size_t>(maxValueBytes);
    }
    [[nodiscard]] std::optional<std::string> read(std::string_view key) const override;
    bool write(std::string_view key, std::string_view bytes) override;
    bool update(std::string_view key, const Merge& merge, const Usable& usable = {}) override;
    // Every write is on disk when it returns, so there is nothing pending to push.
    void synchronize() override {}
    [[nodiscard]] std::unique_ptr<Subscription> observeExternalChanges(
        ChangeObserver observer) override;

    // Identity and version of a file as stat(2) sees it; a rename or rewrite changes it.
    struct FileVersion {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const FileVersion&) const = default;
    };

private:
    struct Observers;
    bool writeLocked(std::string_view key, std::string_view bytes);
    bool setAsideLocked(std::string_view key);
    void scanForExternalChanges();

    std::string directory_;
    // The version of every key's file as this process last wrote or saw it.
    mutable std::mutex versionsMutex_;
    std::map<std::string, FileVersion> knownVersions_;
    std::shared_ptr<Observers> observers_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    // The inode each watched file had when its watch was set; used by the watcher's thread only.
    std::map<std::string, std::uint64_t> watchedInodes_;
};

// The file name that holds `key` inside a store's directory.
[[nodiscard]] std::string fileNameForKey(std::string_view key);
// The key held by `fileName`, or nullopt for a name no key maps to (temporary files, others).
[[nodiscard]] std::optional<std::string> keyForFileName(std::string_view fileName);

}  // namespace orvane::platform
