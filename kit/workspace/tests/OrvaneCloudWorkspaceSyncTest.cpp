/*
 * Runs the workspace sync against two real file stores in a temporary directory, one as the local
 * store and one as the cloud. Tests seed the stores with encoded ledgers or through saves, then
 * compare the held ledger, the stored bytes and sometimes the directory contents. Another process
 * is imitated by a second sync object over the same stores, since each object holds its own
 * ledger. Share codes are computed with the codec itself, so the tests check where codes end up,
 * not how they look.
 */
#include "workspace/OrvaneCloudWorkspaceSync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TemporaryDirectory.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "blueprint/tests/BlueprintFixtures.h"
#include "core/Clock.h"
#include "store/FileKeyValueStore.h"

using orvane::platform::FileKeyValueStore;

namespace {

// Written out in full rather than built from keyPrefix, so a change to the prefix or the
// identity's raw value fails the key check.
const std::string key = "com.orvane.workspace_crdt.com.orvane.halvory";

std::string codeOf(const Orvane3DBlueprint& blueprint) {
    return OrvaneUGCShareCodec::encode(blueprint).shareCode;
}

// The clock must be finite and the code UTF-8, as the result of toJSON is dereferenced unchecked.
std::string ledgerJson(double clock, const std::string& code) {
    return *UniversalWorkspaceLedger("com.orvane.halvory", clock, {{"stage_latest", code}}, {}, {})
                .toJSON();
}

class OrvaneCloudWorkspaceSyncTest : public ::testing::Test {
protected:
    // Looks at directory entries rather than at the key, so a file under another name counts as
    // stored too.
    [[nodiscard]] bool nothingStored() const {
        return std::filesystem::is_empty(local.directory()) &&
               std::filesystem::is_empty(cloud.directory());
    }

    // Declared before the stores, which take their paths from it and are destroyed before it.
    orvane::test::TemporaryDirectory temp;
    FileKeyValueStore local{temp.path() + "/preferences", FileKeyValueStore::Watching::off};
    FileKeyValueStore cloud{temp.path() + "/cloud-kv", FileKeyValueStore::Watching::off};
    const std::string codeA = codeOf(goldenArenaBlueprint());
    const std::string codeB = codeOf(blueprintWithNodes({}, "Second Rig"));
};

}  // namespace

TEST_F(OrvaneCloudWorkspaceSyncTest, StartsEmptyAndStampedNowWithoutWritingAnything) {
    // Clock readings before and after creation bracket the stamp, so the test needs no exact time.
    const double before = orvane::nowEpochSeconds();
    const OrvaneCloudWorkspaceSync workspace(OrvaneAppID::halvory, local, cloud);
    EXPECT_EQ(workspace.key(), key);
    const auto ledger = workspace.currentLedger();
    EXPECT_EQ(ledger.appID, "com.orvane.halvory");
    EXPECT_GE(ledger.updatedEpochSec, before);
    EXPECT_LE(ledger.updatedEpochSec, orvane::nowEpochSeconds());
    EXPECT_TRUE(ledger.savedBlueprintsByID.empty() && ledger.highScores.empty() &&
                ledger.preferences.empty());
    EXPECT_TRUE(nothingStored());
}

TEST_F(OrvaneCloudWorkspaceSyncTest, LoadingMergesTheLocalAndCloudCopies) {
    // The copies share one id, and the cloud's clock of 200 beats the local 100, so codeB and 200
    // should survive.
    ASSERT_TRUE(local.write(key, ledgerJson(100, codeA)));
    ASSERT_TRUE(cloud.write(key, ledgerJson(200, codeB)));
    auto ledger = OrvaneCloudWorkspaceSync(OrvaneAppID::halvory, local, cloud).currentLedger();
    EXPECT_EQ(ledger.savedBlueprintsByID.at("stage_latest"), codeB);
    EXPECT_EQ(ledger.updatedEpochSec, 200);

    // A damaged copy on either side counts as absent.
    for (const std::string damaged : {"{not json", "", R"({"appID":"x"})"}) {
        // The damaged texts include well-formed JSON that lacks required keys, so parsing alone is
        // not enough to count as a ledger.
        ASSERT_TRUE(local.write(key, damaged));
        ASSERT_TRUE(cloud.write(key, ledgerJson(200, codeB)));
        // Whole ledgers are compared, clock included: loading a single good copy must not stamp it
        // with the current time.
        EXPECT_EQ(OrvaneCloudWorkspaceSync(OrvaneAppID::halvory, local, cloud).currentLedger(),
                  *UniversalWorkspaceLedger::fromJSON(ledgerJson(200, codeB)));
        // The same damage moves to the cloud side, where the local copy has to be used alone.
        ASSERT_TRUE(local.write(key, ledgerJson(100, codeA)));
        ASSERT_TRUE(cloud.write(key, damaged));
        EXPECT_EQ(OrvaneCloudWorkspaceSync(OrvaneAppID::halvory, local, cloud).currentLedger(),
                  *UniversalWorkspaceLedger::fromJSON(ledgerJson(100, codeA)));
    }
}

TEST_F(OrvaneCloudWorkspaceSyncTest, SavesWriteTheSameBytesToBothStores) {
    OrvaneCloudWorkspaceSync workspace(OrvaneAppID::halvory, local, cloud);
    workspace.saveBlueprint("stage_latest", goldenArenaBlueprint());
    workspace.saveBlueprint("encore", blueprintWithNodes({}, "Encore"));
    // Reuses the first id, so its code must be replaced while "encore" stays. Even if the clock
    // has not advanced between saves, the change wins because an equal clock favours the incoming
    // ledger.
    const auto ledger =
        workspace.saveBlueprint("stage_latest", blueprintWithNodes({}, "Second Rig"));

    EXPECT_EQ(ledger.savedBlueprintsByID,
              (std::map<std::string, std::string>{
                  {"stage_latest", codeB}, {"encore", codeOf(blueprintWithNodes({}, "Encore"))}}));
    EXPECT_EQ(ledger, workspace.currentLedger());
    const auto stored = local.read(key);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored, cloud.read(key));
    // Equality covers the clock, so the number must also survive the trip through JSON unchanged.
    EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(*stored), ledger);

    const auto scored = workspace.recordHighScore("wave", 12);
    // Scores ignore the clock: 3 arrives later, but the larger 12 is kept.
    EXPECT_EQ(workspace.recordHighScore("wave", 3).highScores.at("wave"), 12);
    // A score change carries no blueprints, and a merge never removes ids, so the saved ones must
    // be untouched.
    EXPECT_EQ(scored.savedBlueprintsByID, ledger.savedBlueprintsByID);
}

TEST_F(OrvaneCloudWorkspaceSyncTest, AnInvalidBlueprintIsNotSavedAndNothingIsWritten) {
    OrvaneCloudWorkspaceSync workspace(OrvaneAppID::halvory, local, cloud);
    const auto held = workspace.currentLedger();
    // Equality with the earlier ledger also shows that a refused save does not advance the clock.
    EXPECT_EQ(workspace.saveBlueprint("stage_latest", blueprintWithNodes({}, "")), held);
    EXPECT_TRUE(nothingStored());
}

TEST_F(OrvaneCloudWorkspaceSyncTest, SavesByAnotherProcessMeanwhileAreKeptNotOverwritten) {
    OrvaneCloudWorkspaceSync stale(OrvaneAppID::halvory, local, cloud);
    stale.saveBlueprint("stage_latest", goldenArenaBlueprint());
    // Created after the first save, so it loads that code and then replaces it without `stale`
    // being told.
    OrvaneCloudWorkspaceSync other(OrvaneAppID::halvory, local, cloud);
    other.saveBlueprint("stage_latest", blueprintWithNodes({}, "Second Rig"));
    other.saveBlueprint("encore", blueprintWithNodes({}, "Encore"));

    // `stale` still holds the first code; saving something else must not bring it back.
    const auto ledger = stale.saveBlueprint("warmup", blueprintWithNodes({}, "Warmup"));
    // The stored codeB is merged over the stale ledger before the "warmup" change, whose fresh
    // clock therefore cannot revive codeA.
    EXPECT_EQ(ledger.savedBlueprintsByID.at("stage_latest"), codeB);
    EXPECT_TRUE(ledger.savedBlueprintsByID.contains("encore"));
    EXPECT_TRUE(ledger.savedBlueprintsByID.contains("warmup"));
    EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(*cloud.read(key)), ledger);
    EXPECT_EQ(local.read(key), cloud.read(key));
}

TEST_F(OrvaneCloudWorkspaceSyncTest, ALedgerOverTheStoreLimitIsRefusedAndBothCopiesStay) {
    // A stored ledger just under the limit, so that one more share code passes it.
    UniversalWorkspaceLedger full("com.orvane.halvory", 100, {}, {}, {});
    const std::size_t limit = local.maxValueSize();
    int id = 0;
    const auto add = [&] {
        // An entry is the code, four quotes, a colon, a comma, "rig_" and the number: 10 bytes
        // plus digits, so 15 allows five digits. "stage_latest" has 12 letters, which with the
        // same six marks makes 18.
        full.savedBlueprintsByID.emplace("rig_" + std::to_string(id++), codeA);
    };
    // Each entry takes at most the code and 15 bytes; saving "stage_latest" adds the code and 18.
    while (static_cast<std::size_t>(id + 3) * (codeA.size() + 15) < limit)
        add();
    // The loop above fills most of the space by arithmetic alone, leaving at least two entries'
    // worth free. The next one encodes the ledger each time and stops once another code plus 18
    // bytes would pass the limit.
    std::string json;
    while ((json = *full.toJSON()).size() + codeA.size() + 18 <= limit)
        add();
    // An entry is added only while the code and 18 bytes still fit, and takes at most the code and
    // 15, so the seed itself stays within the limit.
    ASSERT_LE(json.size(), limit);
    ASSERT_TRUE(local.write(key, json));
    ASSERT_TRUE(cloud.write(key, json));

    OrvaneCloudWorkspaceSync workspace(OrvaneAppID::halvory, local, cloud);
    // Merging two identical copies changes nothing, so the loaded ledger equals the seed.
    EXPECT_EQ(workspace.currentLedger(), full);
    const auto first = workspace.trySaveBlueprint("stage_latest", goldenArenaBlueprint());
    EXPECT_EQ(first.failure, WorkspaceSaveFailure::ledgerTooLarge);
    // Raw bytes are compared, so even a rewrite with only a new clock would be noticed.
    EXPECT_EQ(local.read(key), json);
    EXPECT_EQ(cloud.read(key), json);
    // The next process still finds every blueprint.
    EXPECT_EQ(OrvaneCloudWorkspaceSync(OrvaneAppID::halvory, local, cloud).currentLedger(), full);
}

TEST_F(OrvaneCloudWorkspaceSyncTest, ACopyThatDoesNotDecodeIsKeptAsideBeforeTheSave) {
    // Cut off inside an object, as a partly written file would be, so it cannot be parsed.
    const std::string damaged = R"({"appID":"com.orvane.halvory","savedBlueprintsByID":{"a":)";
    ASSERT_TRUE(local.write(key, damaged));
    ASSERT_TRUE(cloud.write(key, ledgerJson(200, codeB)));
    OrvaneCloudWorkspaceSync workspace(OrvaneAppID::halvory, local, cloud);
    const auto saved = workspace.trySaveBlueprint("encore", goldenArenaBlueprint());
    ASSERT_EQ(saved.failure, std::nullopt);
    // This code existed only in the cloud copy, so finding it shows that the damaged local copy
    // did not block the merge.
    EXPECT_EQ(saved.ledger.savedBlueprintsByID.at("stage_latest"), codeB);
    EXPECT_EQ(local.read(key), cloud.read(key));

    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(local.directory())) {
        // The store's set-aside file is a hidden sibling of the key's file, named with a dot, the
        // key and an ".unreadable-" ending that varies.
        if (entry.path().filename().string().starts_with("." + key + ".unreadable-")) {
            std::ifstream in(entry.path(), std::ios::binary);
            kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // Exactly one such file must exist, holding the damaged bytes unaltered.
    EXPECT_EQ(kept, std::vector<std::string>{damaged});
    // The cloud copy decoded, so nothing of it was kept aside.
    for (const auto& entry : std::filesystem::directory_iterator(cloud.directory()))
        EXPECT_EQ(entry.path().filename().string(), key);
}
