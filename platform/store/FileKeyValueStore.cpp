#include "store/FileKeyValueStore.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QLoggingCategory>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

Q_LOGGING_CATEGORY(storeLog, "orvane.store")

namespace orvane::platform {

struct FileKeyValueStore::Observers {
    struct Entry {
        std::mutex callMutex;
        bool active = true;
        ChangeObserver observer;
    };
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;

    void notify(const std::vector<std::string>& keys) {
        std::vector<std::shared_ptr<Entry>> current;
        {
            std::lock_guard lock(mutex);
            current = entries;
        }
        for (const auto& entry : current) {
            // Held while the observer runs so that a subscription being destroyed on another
            // thread waits for the call to finish instead of freeing what it uses.
            std::lock_guard lock(entry->callMutex);
            if (entry->active) entry->observer(keys);
        }
    }
};

namespace {

class ObserverSubscription final : public KeyValueStore::Subscription {
public:
    explicit ObserverSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~ObserverSubscription() override { cancel_(); }

private:
    std::function<void()> cancel_;
};

bool isPlainFileNameByte(char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == '_' || c == '-') return true;
    return c == '.' && !first;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string errnoText() {
    return std::strerror(errno);
}

// Creates every missing directory of `path` with mode 0700.
bool makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// An XDG base directory: the variable when it holds an absolute path (relative ones are to be
// ignored), else the fallback under the home directory.
std::string baseDirectory(const char* variable, const char* fallbackUnderHome) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return value;
    }
    std::string home;
    if (const char* value = std::getenv("HOME"); value != nullptr && value[0] == '/') {
        home = value;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) {
        home = entry->pw_dir;
    }
    return home + "/" + fallbackUnderHome;
}

// An exclusive flock(2) on a store's directory, released when destroyed.
class DirectoryLock final {
public:
    explicit DirectoryLock(const std::string& directory)
        : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        int result;
        do {
            result = ::flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DirectoryLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    [[nodiscard]] bool held() const { return fd_ >= 0; }
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_;
};

FileKeyValueStore::FileVersion versionOf(const struct stat& status) {
    return {
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// True when something (of any kind) is at `path`.
bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string fileNameForKey(std::string_view key) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (isPlainFileNameByte(c, i == 0)) {
            name.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            name.push_back('%');
            name.push_back(hex[byte >> 4]);
            name.push_back(hex[byte & 0xF]);
        }
    }
    // The empty key still needs a name that no other key maps to.
    return name.empty() ? std::string("%") : name;
}

std::optional<std::string> keyForFileName(std::string_view fileName) {
    if (fileName == "%") return std::string();
    std::string key;
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (c == '%') {
            if (i + 2 >= fileName.size()) return std::nullopt;
            const int high = hexValue(fileName[i + 1]);
            const int low = hexValue(fileName[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            key.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (isPlainFileNameByte(c, i == 0)) {
            key.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    // Only the canonical spelling maps back, so one key never has two files.
    if (key.empty() || fileNameForKey(key) != fileName) return std::nullopt;
    return key;
}

FileKeyValueStore::FileKeyValueStore(std::string directory, Watching watching)
    : directory_(std::move(directory)), observers_(std::make_shared<Observers>()) {
    while (directory_.size() > 1 && directory_.back() == '/')
        directory_.pop_back();
    if (!makeDirectories(directory_)) {
        qCWarning(storeLog) << "cannot create the store directory" << directory_.c_str() << ":"
                            << errnoText().c_str();
    }
    if (watching == Watching::off || QCoreApplication::instance() == nullptr) return;

    watcher_ = std::make_unique<QFileSystemWatcher>();
    watcher_->addPath(QString::fromStdString(directory_));
    const auto rescan = [this] { scanForExternalChanges(); };
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), rescan);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), rescan);
    // The first scan only learns what is there; nobody is subscribed yet.
    scanForExternalChanges();
}

FileKeyValueStore::~FileKeyValueStore() = default;

std::unique_ptr<FileKeyValueStore> FileKeyValueStore::openPreferences() {
    return std::make_unique<FileKeyValueStore>(
        baseDirectory("XDG_CONFIG_HOME", ".config") + "/orvane/preferences", Watching::off);
}

std::unique_ptr<FileKeyValueStore> FileKeyValueStore::openCloud() {
    return std::make_unique<FileKeyValueStore>(
        baseDirectory("XDG_DATA_HOME", ".local/share") + "/orvane/cloud-kv", Watching::on);
}

std::string FileKeyValueStore::pathForKey(std::string_view key) const {
    return directory_ + "/" + fileNameForKey(key);
}

std::optional<std::string> FileKeyValueStore::read(std::string_view key) const {
    // Non-blocking, so that a pipe under a key's name cannot stall the reader; only regular
    // files are read.
    const int fd = ::open(pathForKey(key).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maxValueBytes) {
        // Sized from fstat, with one byte more to notice growth; the limit is enforced while
        // reading, because a sync engine may be rewriting the file in place meanwhile.
        const auto limit = static_cast<std::size_t>(maxValueBytes) + 1;
        std::string buffer(std::min(static_cast<std::size_t>(status.st_size) + 1, limit), '\0');
        std::size_t total = 0;
        for (;;) {
            if (total == buffer.size()) {
                if (buffer.size() == limit) break;
                buffer.resize(std::min(buffer.size() * 2, limit));
            }
            const ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                total = limit;
                break;
            }
            if (got == 0) break;
            total += static_cast<std::size_t>(got);
        }
        if (total <= static_cast<std::size_t>(maxValueBytes)) {
            buffer.resize(total);
            bytes = std::move(buffer);
        }
    }
    ::close(fd);
    return bytes;
}

bool FileKeyValueStore::write(std::string_view key, std::string_view bytes) {
    // The limit is checked before anything is touched, so a value too large to read back never
    // replaces one that reads.
    if (bytes.size() > maxValueSize()) {
        qCWarning(storeLog) << "refused to store" << bytes.size() << "bytes under"
                            << std::string(key).c_str() << ": the limit is" << maxValueSize();
        return false;
    }
    const DirectoryLock lock(directory_);
    if (!lock.held()) {
        qCWarning(storeLog) << "cannot lock" << directory_.c_str() << ":" << errnoText().c_str();
        return false;
    }
    if (!read(key) && exists(pathForKey(key)) && !setAsideLocked(key)) return false;
    return writeLocked(key, bytes);
}

bool FileKeyValueStore::update(std::string_view key, const Merge& merge, const Usable& usable) {
    const DirectoryLock lock(directory_);
    if (!lock.held()) {
        qCWarning(storeLog) << "cannot lock" << directory_.c_str() << ":" << errnoText().c_str();
        return false;
    }
    auto stored = read(key);
    const bool unusable = stored ? usable && !usable(*stored) : exists(pathForKey(key));
    if (unusable) stored.reset();
    const auto result = merge(stored);
    if (!result || result == stored) return true;
    if (result->size() > maxValueSize()) {
        qCWarning(storeLog) << "refused to store" << result->size() << "bytes under"
                            << std::string(key).c_str() << ": the limit is" << maxValueSize();
        return false;
    }
    // Never written over: it may be a damaged copy worth rescuing, or a record of a newer
    // application that this one cannot read.
    if (unusable && !setAsideLocked(key)) return false;
    return writeLocked(key, *result);
}

bool FileKeyValueStore::setAsideLocked(std::string_view key) {
    const std::string path = pathForKey(key);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    // A leading "." keeps the name out of the key space, like the temporary files.
    const std::string base = directory_ + "/." + fileNameForKey(key) + ".unreadable-" + stamp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        if (exists(aside)) continue;
        if (::rename(path.c_str(), aside.c_str()) != 0) {
            qCWarning(storeLog) << "cannot keep the unreadable value of" << path.c_str()
                                << "aside, so it is not replaced:" << errnoText().c_str();
            return false;
        }
        qCWarning(storeLog) << "the value of" << path.c_str()
                            << "could not be read or used; kept it as" << aside.c_str();
        return true;
    }
    qCWarning(storeLog) << "cannot find a free name to keep" << path.c_str()
                        << "aside, so it is not replaced";
    return false;
}

bool FileKeyValueStore::writeLocked(std::string_view key, std::string_view bytes) {
    const std::string path = pathForKey(key);
    // One temporary name per key is enough under the lock. Whatever a writer that died left
    // under it is removed first, so that nothing odd found there (a link, a pipe) is written
    // through or waited on.
    const std::string temporary = directory_ + "/." + fileNameForKey(key) + ".tmp";
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(storeLog) << "cannot create" << temporary.c_str() << ":" << errnoText().c_str();
        return false;
    }
    struct stat status {};
    const bool flushed = writeAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &status) == 0;
    const std::string failure = flushed ? std::string() : errnoText();
    ::close(fd);
    if (!flushed) {
        qCWarning(storeLog) << "cannot write" << temporary.c_str() << ":" << failure.c_str();
        ::unlink(temporary.c_str());
        return false;
    }

    // The new file's version is known before it appears under the key's name, so the watcher
    // never takes this process's own write for someone else's.
    const std::string keyText(key);
    std::optional<FileVersion> previous;
    {
        std::lock_guard guard(versionsMutex_);
        if (const auto it = knownVersions_.find(keyText); it != knownVersions_.end())
            previous = it->second;
        knownVersions_[keyText] = versionOf(status);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        qCWarning(storeLog) << "cannot replace" << path.c_str() << ":" << errnoText().c_str();
        ::unlink(temporary.c_str());
        std::lock_guard guard(versionsMutex_);
        if (previous) {
            knownVersions_[keyText] = *previous;
        } else {
            knownVersions_.erase(keyText);
        }
        return false;
    }
    // Makes the rename itself durable.
    const int directoryFd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

void FileKeyValueStore::scanForExternalChanges() {
    std::map<std::string, FileVersion> present;
    if (DIR* dir = ::opendir(directory_.c_str()); dir != nullptr) {
        while (const dirent* entry = ::readdir(dir)) {
            const auto key = keyForFileName(entry->d_name);
            if (!key) continue;
            struct stat status {};
            const std::string path = directory_ + "/" + entry->d_name;
            if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
                present.emplace(*key, versionOf(status));
        }
        ::closedir(dir);
    }

    std::vector<std::string> changed;
    {
        std::lock_guard guard(versionsMutex_);
        for (const auto& [key, version] : present) {
            const auto it = knownVersions_.find(key);
            if (it == knownVersions_.end() || !(it->second == version)) changed.push_back(key);
        }
        for (const auto& [key, version] : knownVersions_) {
            if (!present.contains(key)) changed.push_back(key);
        }
        knownVersions_ = present;
    }

    // Files are watched as well as the directory, for sync engines that rewrite in place. A
    // watch follows the file it was set on, so a file replaced by a rename (by anyone, this
    // process included) is watched afresh.
    for (const auto& [key, version] : present) {
        const auto it = watchedInodes_.find(key);
        if (it != watchedInodes_.end() && it->second == version.inode) continue;
        const QString path = QString::fromStdString(pathForKey(key));
        if (it != watchedInodes_.end()) watcher_->removePath(path);
        watcher_->addPath(path);
        watchedInodes_[key] = version.inode;
    }
    std::erase_if(watchedInodes_, [&](const auto& entry) {
        if (present.contains(entry.first)) return false;
        watcher_->removePath(QString::fromStdString(pathForKey(entry.first)));
        return true;
    });

    if (!changed.empty()) observers_->notify(changed);
}

std::unique_ptr<KeyValueStore::Subscription> FileKeyValueStore::observeExternalChanges(
    ChangeObserver observer) {
    auto entry = std::make_shared<Observers::Entry>();
    entry->observer = std::move(observer);
    {
        std::lock_guard lock(observers_->mutex);
        observers_->entries.push_back(entry);
    }
    std::weak_ptr<Observers> weakObservers = observers_;
    return std::make_unique<ObserverSubscription>([weakObservers, entry] {
        {
            std::lock_guard lock(entry->callMutex);
            entry->active = false;
        }
        if (const auto observers = weakObservers.lock()) {
            std::lock_guard lock(observers->mutex);
            std::erase(observers->entries, entry);
        }
    });
}

KeyValueStore& localPreferencesStore() {
    // Never destroyed: the store outlives every user, including other statics' destructors.
    static FileKeyValueStore* const store = FileKeyValueStore::openPreferences().release();
    return *store;
}

KeyValueStore& cloudKeyValueStore() {
    static FileKeyValueStore* const store = FileKeyValueStore::openCloud().release();
    return *store;
}

bool updateTogether(
    KeyValueStore& first, KeyValueStore& second, std::string_view key,
    const std::function<std::optional<std::string>(const std::optional<std::string>& inFirst,
                                                   const std::optional<std::string>& inSecond)>&
        merge,
    const KeyValueStore::Usable& usable) {
    bool secondWritten = true;
    const bool firstWritten = first.update(
        key,
        [&](const std::optional<std::string>& inFirst) {
            std::optional<std::string> result;
            secondWritten = second.update(
                key,
                [&](const std::optional<std::string>& inSecond) {
                    result = merge(inFirst, inSecond);
                    return result;
                },
                usable);
            return result;
        },
        usable);
    second.synchronize();
    return firstWritten && secondWritten;
}

}  // namespace orvane::platform
