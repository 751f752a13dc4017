#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// A store of byte values under text keys, as the kit needs it from the operating system: read,
// write, read-merge-write under the store's lock, a request to push pending writes, and a signal
// when a key was changed from outside this process.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    // Receives the newest stored bytes of a key (nullopt when absent, unreadable or unusable)
    // and returns the bytes to store, or nullopt to leave the key as it is.
    using Merge = std::function<std::optional<std::string>(const std::optional<std::string>&)>;
    // Tells whether stored bytes are a value the caller can use (for example, one it decodes).
    // An empty function takes every readable value as usable.
    using Usable = std::function<bool(const std::string&)>;
    // Receives the keys that changed from outside; an empty list means "any key may have".
    using ChangeObserver = std::function<void(const std::vector<std::string>& keys)>;

    // Removes its observer when destroyed; once the destructor returns the observer is not
    // running and never runs again. Must not be destroyed from inside its own observer.
    class Subscription {
    public:
        virtual ~Subscription() = default;
    };

    // The stored bytes of `key`, or nullopt when there are none or they cannot be read.
    [[nodiscard]] virtual std::optional<std::string> read(std::string_view key) const = 0;

    // The largest value the store keeps; every value it accepts reads back.
    [[nodiscard]] virtual std::size_t maxValueSize() const = 0;

    // Replaces the value of `key` with `bytes`, atomically: a reader sees the old or the new
    // value, never a mixture, also when the writer dies half-way. False when the write failed or
    // `bytes` is larger than maxValueSize(); the old value is then left as it was.
    virtual bool write(std::string_view key, std::string_view bytes) = 0;

    // Reads the newest value of `key` and writes what `merge` makes of it, with no other writer
    // of this store (in this process or another) in between. A result equal to the stored bytes
    // is not written again. A stored value that cannot be read, or that `usable` refuses, is
    // passed to `merge` as nullopt and, before a new value replaces it, kept aside under a name
    // that is never read as a key (and logged), so that a damaged value or one written by a newer
    // application can be recovered. False when the write failed or the result is larger than
    // maxValueSize().
    virtual bool update(std::string_view key, const Merge& merge, const Usable& usable = {}) = 0;

    // Pushes pending writes towards their destination.
    virtual void synchronize() = 0;

    // Calls `observer` whenever keys are changed by another process or machine, for as long as
    // the returned subscription lives. This process's own writes are not reported, except for a
    // rare extra call when a look at the store overlaps one; observers must take a call for a key
    // that did not really change in their stride.
    [[nodiscard]] virtual std::unique_ptr<Subscription> observeExternalChanges(
        ChangeObserver observer) = 0;
};

// The two stores the kit keeps its records in, created on first use for the whole process.
// The local preferences store keeps values on this machine; the cloud store keeps them where the
// user's other machines see them.
[[nodiscard]] KeyValueStore& localPreferencesStore();
[[nodiscard]] KeyValueStore& cloudKeyValueStore();

// Read-merge-write of one key in two stores at once, under both stores' locks (always taken in
// the order `first`, `second`, so callers cannot deadlock one another). `merge` receives the
// newest stored bytes of each store (nullopt for values `usable` refuses, which each store keeps
// aside as update() does) and returns the bytes to write to both, or nullopt to write nothing;
// `second` is then asked to synchronise. False when a write failed.
bool updateTogether(
    KeyValueStore& first, KeyValueStore& second, std::string_view key,
    const std::function<std::optional<std::string>(const std::optional<std::string>& inFirst,
                                                   const std::optional<std::string>& inSecond)>&
        merge,
    const KeyValueStore::Usable& usable = {});

}  // namespace orvane::platform
