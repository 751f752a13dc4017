/*
 * Runs the workspace writer against file stores in a temporary directory and checks what reaches
 * them. A call to saveBlueprint queues work that the writer carries out elsewhere, so the tests
 * call flush, or destroy the writer, before they read a store. The local store has a gate in front
 * of its updates, which lets a test stop the writer inside a save and look at the queue's effect.
 * Since that gate starts closed, each test that expects a save through it to finish has to open it
 * first. Failed saves show up only as Qt warnings, which a temporary message handler collects.
 */
#include "workspace/OrvaneWorkspaceWriter.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "TemporaryDirectory.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "blueprint/tests/BlueprintFixtures.h"
#include "store/FileKeyValueStore.h"
#include "workspace/OrvaneCloudWorkspaceSync.h"

using orvane::platform::FileKeyValueStore;
using orvane::platform::KeyValueStore;

namespace {

// Both stores hold the ledger under this key, so the tests can read it without going through the
// writer.
const std::string key = "com.orvane.workspace_crdt.com.orvane.halvory";

// The ledger keeps blueprints as share codes, so expected values are encoded the same way and
// compared as text.
std::string codeOf(const Orvane3DBlueprint& blueprint) {
    return OrvaneUGCShareCodec::encode(blueprint).shareCode;
}

// A real store whose read-merge-writes can be held at the door: each one waits until the test
// opens it, so the test sees what the writer's caller does while a save is under way.
class GatedStore final : public KeyValueStore {
public:
    explicit GatedStore(const std::string& directory)
        : inner_(directory, FileKeyValueStore::Watching::off) {}

    // Reads and plain writes skip the gate, so a test can look into the store while an update is
    // held.
    std::optional<std::string> read(std::string_view k) const override { return inner_.read(k); }
    bool write(std::string_view k, std::string_view bytes) override {
        return inner_.write(k, bytes);
    }
    std::size_t maxValueSize() const override { return inner_.maxValueSize(); }
    bool update(std::string_view k, const Merge& merge, const Usable& usable = {}) override {
        std::unique_lock guard(lock_);
        // Counted before the wait, so entered_ includes an update that is still held. The one
        // condition variable serves both this wait and waitForEntries, hence notify_all.
        ++entered_;
        changed_.notify_all();
        // Bounded, so that a writer the test never lets in fails the test instead of hanging it.
        if (!changed_.wait_for(guard, std::chrono::seconds(60), [&] { return open_; }))
            stuck_ = true;
        // Released before the file work, so entered() and stuck() don't have to wait for the disk.
        // After a timeout the update still goes through, and only stuck_ tells that the gate never
        // opened.
        guard.unlock();
        return inner_.update(k, merge, usable);
    }
    void synchronize() override { inner_.synchronize(); }
    std::unique_ptr<Subscription> observeExternalChanges(ChangeObserver observer) override {
        return inner_.observeExternalChanges(std::move(observer));
    }

    // Waits until `count` updates have reached the door.
    bool waitForEntries(int count) {
        // The count runs from the store's creation, not from this call, so entries that came
        // earlier satisfy it at once. False means 60 seconds passed without enough of them.
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(60),
                                 [&] { return entered_ >= count; });
    }
    void open() {
        std::lock_guard guard(lock_);
        // Never set back to false, so later updates pass without waiting.
        open_ = true;
        changed_.notify_all();
    }
    [[nodiscard]] int entered() {
        std::lock_guard guard(lock_);
        return entered_;
    }
    [[nodiscard]] bool stuck() {
        std::lock_guard guard(lock_);
        return stuck_;
    }

private:
    FileKeyValueStore inner_;
    std::mutex lock_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool open_ = false;
    bool stuck_ = false;
};

// A store that cannot be written, as a full disk or a read-only folder would leave it.
class UnwritableStore final : public KeyValueStore {
public:
    std::optional<std::string> read(std::string_view) const override { return std::nullopt; }
    std::size_t maxValueSize() const override { return 1 << 20; }
    bool write(std::string_view, std::string_view) override { return false; }
    // The merge still runs, as if nothing were stored yet, but its result is dropped and the
    // update reports failure.
    bool update(std::string_view, const Merge& merge, const Usable& = {}) override {
        (void)merge(std::nullopt);
        return false;
    }
    void synchronize() override {}
    std::unique_ptr<Subscription> observeExternalChanges(ChangeObserver) override {
        return nullptr;
    }
};

// Collects the warnings logged while it lives.
class LoggedWarnings final {
public:
    // The list is static because Qt takes a plain function pointer, and a lambda that captured
    // this could not be one. It outlives each instance, so it is emptied here to keep an earlier
    // test's warnings out.
    LoggedWarnings() {
        messages().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                // Messages of other types are dropped, not passed on to the previous handler.
                if (type == QtWarningMsg)
                    messages().push_back(std::string(context.category) + ": " + text.toStdString());
            });
    }
    // Instances must end in the reverse order of their creation, or an older handler would replace
    // the wrong one.
    ~LoggedWarnings() { qInstallMessageHandler(previous_); }
    [[nodiscard]] static std::vector<std::string>& messages() {
        static std::vector<std::string> all;
        return all;
    }

private:
    QtMessageHandler previous_;
};

class OrvaneWorkspaceWriterTest : public ::testing::Test {
protected:
    // Reads the cloud copy, and gives an empty map when nothing has been stored.
    [[nodiscard]] std::map<std::string, std::string> saved() const {
        const auto stored = cloud.read(key);
        if (!stored) return {};
        return UniversalWorkspaceLedger::fromJSON(*stored)->savedBlueprintsByID;
    }

    // Declared first, so the directory exists before the stores are built on it and is destroyed
    // after them.
    orvane::test::TemporaryDirectory temp;
    GatedStore local{temp.path() + "/preferences"};
    FileKeyValueStore cloud{temp.path() + "/cloud-kv", FileKeyValueStore::Watching::off};
};

}  // namespace

TEST_F(OrvaneWorkspaceWriterTest, SavesReturnWhileTheWriterWorksAndTheNewestPerIdIsStored) {
    OrvaneWorkspaceWriter writer(OrvaneAppID::halvory, local, cloud);
    writer.saveBlueprint("stage_latest", blueprintWithNodes({}, "First"));
    // Without this wait "Second" could replace "First" before any save began, and the update count
    // below would be 2 instead of 3.
    ASSERT_TRUE(local.waitForEntries(1)) << "the writer starts the first save";

    // The writer is held inside its first save: these return at once and queue up.
    writer.saveBlueprint("stage_latest", blueprintWithNodes({}, "Second"));
    writer.saveBlueprint("encore", blueprintWithNodes({}, "Encore"));
    writer.saveBlueprint("stage_latest", goldenArenaBlueprint());
    EXPECT_EQ(local.entered(), 1);
    EXPECT_FALSE(cloud.read(key).has_value()) << "nothing is stored before the writer gets there";

    // Must come before flush, which would otherwise wait on a writer that is itself held at the
    // gate.
    local.open();
    writer.flush();
    EXPECT_FALSE(local.stuck());
    // The first save, then one for each id that queued meanwhile.
    EXPECT_EQ(local.entered(), 3);
    // Four calls led to three updates: "First" was already under way, "Second" was replaced in the
    // queue by the golden arena, and "Encore" has its own id.
    EXPECT_EQ(saved(), (std::map<std::string, std::string>{
                           {"stage_latest", codeOf(goldenArenaBlueprint())},
                           {"encore", codeOf(blueprintWithNodes({}, "Encore"))}}));
    // The local and cloud copies must match byte for byte.
    EXPECT_EQ(local.read(key), cloud.read(key));
}

// There is no flush here: leaving the inner scope destroys the writer, and its destructor has to
// finish the queue.
TEST_F(OrvaneWorkspaceWriterTest, WhatIsQueuedIsStoredBeforeTheWriterIsGone) {
    local.open();
    {
        OrvaneWorkspaceWriter writer(OrvaneAppID::halvory, local, cloud);
        // Five different ids, so no save can replace another in the queue and all five must be
        // found.
        for (int i = 0; i < 5; ++i)
            writer.saveBlueprint("rig" + std::to_string(i), blueprintWithNodes({}, "Rig"));
    }
    EXPECT_EQ(saved().size(), 5u);
}

TEST_F(OrvaneWorkspaceWriterTest, AFailedSaveIsLoggedWithItsReasonAndTheNextOneIsWritten) {
    local.open();
    UnwritableStore unwritable;
    // The first case fails on the blueprint, whose text argument is empty, with a working store.
    // The second has a usable blueprint and fails on the store, so each warning has one cause.
    const struct {
        const char* what;
        KeyValueStore* localStore;
        Orvane3DBlueprint blueprint;
        std::string warning;
    } cases[] = {
        {"a blueprint that cannot be shared", &local, blueprintWithNodes({}, ""),
         R"(orvane.workspace: cannot save "stage_latest" in the workspace: the blueprint is not )"
         R"(valid for sharing)"},
        {"a store that cannot be written", &unwritable, goldenArenaBlueprint(),
         R"(orvane.workspace: cannot save "stage_latest" in the workspace: the preferences or )"
         R"(cloud store could not be written)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the writer, so it is destroyed after it and still catches what the
        // writer logs while finishing.
        const LoggedWarnings warnings;
        OrvaneWorkspaceWriter writer(OrvaneAppID::halvory, *c.localStore, cloud);
        writer.saveBlueprint("stage_latest", c.blueprint);
        // The warning is logged while the save is processed, so the list is complete only after
        // this.
        writer.flush();
        EXPECT_NE(std::find(warnings.messages().begin(), warnings.messages().end(), c.warning),
                  warnings.messages().end());
    }

    // After a failure the writer carries on.
    const LoggedWarnings warnings;
    OrvaneWorkspaceWriter writer(OrvaneAppID::halvory, local, cloud);
    writer.saveBlueprint("stage_latest", blueprintWithNodes({}, "After"));
    writer.flush();
    EXPECT_EQ(saved().at("stage_latest"), codeOf(blueprintWithNodes({}, "After")));
    EXPECT_TRUE(warnings.messages().empty());
}
