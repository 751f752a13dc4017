/*
 * Exercises the graph over real file stores in a temporary directory, from recording events to the
 * bytes that end up in both stores. Events change the held profile at once while the writer thread
 * stores it later, so tests flush or destroy the graph before reading the stores. Outside changes
 * are played by writing the store files directly, through the stores or from another process, and
 * then merged by a sync, a save or the watcher. The reward and card tests need no store, as they
 * call the static evaluation functions.
 */
#include "portfolio/OrvanePortfolioGraph.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TemporaryDirectory.h"
#include "core/Clock.h"
#include "store/FileKeyValueStore.h"

using orvane::platform::FileKeyValueStore;

namespace {

// A std::string rather than the string_view constant, because it is also joined into file names
// below.
const std::string key(OrvaneStudioProfile::storageKey);
// visitedApps holds raw values, so expectations compare against this text and not the enumerator.
const std::string halvory = "com.orvane.halvory";

// The two real stores of one device, in a temporary directory.
struct Device {
    // Only the cloud store can be watched. The watcher test turns it on; tests of explicit syncing
    // leave it off and call syncFromCloud themselves.
    explicit Device(const std::string& root,
                    FileKeyValueStore::Watching watching = FileKeyValueStore::Watching::off)
        : local(root + "/preferences", FileKeyValueStore::Watching::off),
          cloud(root + "/cloud-kv", watching) {}

    // A missing copy and one that cannot be decoded both give nullopt.
    [[nodiscard]] std::optional<OrvaneStudioProfile> stored(FileKeyValueStore& store) const {
        const auto bytes = store.read(key);
        return bytes ? OrvaneStudioProfile::fromJSON(*bytes) : std::nullopt;
    }

    FileKeyValueStore local;
    FileKeyValueStore cloud;
};

// The fixed default time makes two profiles built from the same count equal member by member,
// which a stamp of the current time would not.
OrvaneStudioProfile withVoiceCount(std::int64_t count, double time = 1000) {
    auto profile = OrvaneStudioProfile::fresh(time);
    profile.voiceCommandsExecuted = count;
    return profile;
}

class OrvanePortfolioGraphTest : public ::testing::Test {
protected:
    // Declared before `device`, whose initialiser uses its path; destruction runs in reverse, so
    // the stores are gone before the directory object. Graphs are locals of the test bodies and
    // end before both, as they hold references to the stores.
    orvane::test::TemporaryDirectory temp;
    Device device{temp.path()};
};

}  // namespace

TEST_F(OrvanePortfolioGraphTest, AFirstVisitUnlocksThisApplicationsRewardAndIsStoredTwice) {
    OrvanePortfolioGraph graph(device.local, device.cloud);
    EXPECT_EQ(device.local.read(key), std::nullopt);  // loading writes nothing

    // Taken before the event, so it is a lower bound for the stamp whatever the clock reads.
    const double before = orvane::nowEpochSeconds();
    const auto snapshot = graph.recordVisit(OrvaneAppID::halvory);
    EXPECT_EQ(snapshot.profile.visitedApps, std::set<std::string>{halvory});
    EXPECT_TRUE(snapshot.profile.unlockedRewardIDs.contains("rw_halvory_aurora_hearth"));
    EXPECT_GE(snapshot.profile.updatedEpochSec, before);
    // One, because halvory is the source of a single row of the reward table, the one at index 1.
    // Being the target of row 0 unlocks nothing.
    EXPECT_EQ(snapshot.unlockedCount, 1);
    EXPECT_TRUE(snapshot.rewards[1].isUnlocked);
    EXPECT_FALSE(snapshot.usesIDFA);

    graph.flush();
    // Compares raw bytes, so both stores received the same encoded text.
    EXPECT_EQ(device.local.read(key), device.cloud.read(key));
    // Full equality also shows that the time stamp, a double, survives the trip through JSON
    // unchanged.
    EXPECT_EQ(device.stored(device.local), snapshot.profile);
    EXPECT_EQ(graph.currentProfile(), snapshot.profile);
}

TEST_F(OrvanePortfolioGraphTest, VoiceCommandsAndSharesCountOneEachAndSetTheirMilestones) {
    OrvanePortfolioGraph graph(device.local, device.cloud);
    auto snapshot = graph.recordVoiceCommand(OrvaneAppID::halvory);
    EXPECT_EQ(snapshot.profile.voiceCommandsExecuted, 1);
    EXPECT_TRUE(snapshot.profile.milestones.contains("used_handsfree_voice"));
    // The counter goes from 1 to 2, while the milestone, a set member, stays a single entry.
    snapshot = graph.recordVoiceCommand(OrvaneAppID::halvory);
    EXPECT_EQ(snapshot.profile.voiceCommandsExecuted, 2);

    snapshot = graph.recordBlueprintShared(OrvaneAppID::halvory);
    EXPECT_EQ(snapshot.profile.sharedBlueprintCount, 1);
    EXPECT_TRUE(snapshot.profile.milestones.contains("shared_first_blueprint"));
    // The last row is the blueprint badge. Its source application, roomora, was not visited here,
    // so the milestone alone unlocks it.
    EXPECT_TRUE(snapshot.rewards.back().isUnlocked);
    graph.flush();
    EXPECT_TRUE(
        device.stored(device.cloud)->unlockedRewardIDs.contains("rw_universal_blueprint_pioneer"));

    // 312.5 has an exact binary form, so it can be compared with ==.
    snapshot =
        graph.recordVisit(OrvaneAppID::fairwyn, "fairwyn_hole_in_one", "longest_drive_m", 312.5);
    EXPECT_TRUE(snapshot.profile.milestones.contains("fairwyn_hole_in_one"));
    EXPECT_EQ(snapshot.profile.bestMetrics.at("longest_drive_m"), 312.5);
    // A metric key without a value, or the other way round, records no metric.
    snapshot = graph.recordVisit(OrvaneAppID::fairwyn, std::nullopt, "no_value");
    EXPECT_FALSE(snapshot.profile.bestMetrics.contains("no_value"));
}

// No flush on purpose: the closing brace of the inner scope destroys the graph, and its destructor
// has to finish the pending write.
TEST_F(OrvanePortfolioGraphTest, EventsReturnAtOnceAndAreStoredBeforeTheGraphIsGone) {
    {
        OrvanePortfolioGraph graph(device.local, device.cloud);
        for (int i = 0; i < 20; ++i)
            graph.recordVoiceCommand(OrvaneAppID::halvory);
        EXPECT_EQ(graph.currentProfile().voiceCommandsExecuted, 20);
    }
    // Twenty events need not mean twenty writes. The latest held profile covers the earlier ones,
    // so only the final count is checked.
    EXPECT_EQ(device.stored(device.local)->voiceCommandsExecuted, 20);
    EXPECT_EQ(device.local.read(key), device.cloud.read(key));
}

// Four threads of 25 rounds raise each counter to 4 * 25 = 100. If reading the count and merging
// count + 1 were separate steps, two threads could both read 7 and both record 8, losing one
// event.
TEST_F(OrvanePortfolioGraphTest, EventsFromSeveralThreadsAreEachCounted) {
    OrvanePortfolioGraph graph(device.local, device.cloud);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                graph.recordVoiceCommand(OrvaneAppID::halvory);
                graph.recordBlueprintShared(OrvaneAppID::halvory);
            }
        });
    }
    // Joined before the flush, which only waits for changes merged before it was called.
    for (auto& thread : threads)
        thread.join();
    graph.flush();
    EXPECT_EQ(graph.currentProfile().voiceCommandsExecuted, 100);
    EXPECT_EQ(device.stored(device.cloud)->sharedBlueprintCount, 100);
}

// JSON has no form for NaN and a merge never removes a key, so a NaN let into the held profile
// would make every later save fail. The second visit shows that saving still works.
TEST_F(OrvanePortfolioGraphTest, ANonFiniteMetricIsDroppedAndDoesNotStopLaterSaves) {
    OrvanePortfolioGraph graph(device.local, device.cloud);
    auto snapshot = graph.recordVisit(OrvaneAppID::halvory, std::nullopt, "bad", std::nan(""));
    EXPECT_FALSE(snapshot.profile.bestMetrics.contains("bad"));
    snapshot = graph.recordVisit(OrvaneAppID::roomora);
    graph.flush();
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(device.stored(device.local).has_value());
    EXPECT_TRUE(device.stored(device.local)->visitedApps.contains("com.orvane.roomora"));
}

TEST(OrvanePortfolioGraphRewards, FollowTheTableAndItsThreeUnlockRules) {
    const auto locked = OrvanePortfolioGraph::buildRewards(OrvaneStudioProfile::fresh(0));
    ASSERT_EQ(locked.size(), 12u);
    for (const auto& reward : locked)
        EXPECT_FALSE(reward.isUnlocked) << reward.id;
    EXPECT_EQ(locked[0].targetApp, OrvaneAppID::halvory);
    EXPECT_EQ(locked[0].sourceApp, OrvaneAppIDs::allCases()[0]);
    // Compares the whole row, so a changed text or a moved row fails here.
    EXPECT_EQ(locked[1], (CrossAppReward{"rw_halvory_aurora_hearth", OrvaneAppID::halvory,
                                         OrvaneAppIDs::allCases()[2], "halvory_aurora_show",
                                         "Northern Aurora Tree Theme",
                                         "Preview an Aurora Light Show in Halvory 3D", false}));
    EXPECT_EQ(locked[11],
              (CrossAppReward{"rw_universal_blueprint_pioneer", OrvaneAppIDs::allCases()[0],
                              OrvaneAppIDs::allCases()[3], "shared_first_blueprint",
                              "Studio Blueprint Pioneer Badge",
                              "Share or import any 3D Blueprint code", false}));

    // Three profiles that each meet exactly one of the unlock rules, all for the same reward.
    auto byMilestone = OrvaneStudioProfile::fresh(0);
    byMilestone.milestones.insert("aerovane_smoke_run");
    auto byVisit = OrvaneStudioProfile::fresh(0);
    byVisit.visitedApps.insert("com.orvane.aerovane");
    auto byID = OrvaneStudioProfile::fresh(0);
    byID.unlockedRewardIDs.insert("rw_aerovane_comet_trails");
    for (const auto& profile : {byMilestone, byVisit, byID}) {
        const auto rewards = OrvanePortfolioGraph::buildRewards(profile);
        // Exactly one, because aerovane is the source of one row and its milestone occurs in one
        // row. Roomora would not do here, as it is the source of both the first and the last row.
        EXPECT_EQ(std::count_if(rewards.begin(), rewards.end(),
                                [](const auto& reward) { return reward.isUnlocked; }),
                  1);
        EXPECT_TRUE(rewards[4].isUnlocked);
        EXPECT_EQ(rewards[4].id, "rw_aerovane_comet_trails");
    }
}

TEST(OrvanePortfolioGraphSnapshot, CardsSkipTheCurrentApplicationAndNameAPerk) {
    const auto snapshot =
        OrvanePortfolioGraph::evaluate(OrvaneStudioProfile::fresh(0), OrvaneAppID::halvory);
    std::vector<std::string> ids;
    for (const auto& card : snapshot.discoveryCards) {
        ids.push_back(card.id);
        EXPECT_NE(card.app, OrvaneAppID::halvory);
        EXPECT_EQ(card.appStoreURL, OrvaneAppIDs::appStoreURL(card.app));
        EXPECT_FALSE(card.usesIDFA);
    }
    // The candidates in order without halvory, the second of them, so the ninth candidate fills
    // the eighth place.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"card_com.orvane.roomora", "card_com.orvane.evergift",
                                        "card_com.orvane.glowtide", "card_com.orvane.aerovane",
                                        "card_com.orvane.reefkeep", "card_com.orvane.orbitael",
                                        "card_com.orvane.fairwyn", "card_com.orvane.bastionfall"}));
    // The first reward naming the application gives the perk.
    EXPECT_EQ(snapshot.discoveryCards[0].perkSubtitle,
              "Plan and furnish rooms at true scale \u00B7 Unlocks: Green Room Lounge Set");
    // Evergift is the target of row 1 before it is the source of row 2, so its perk comes from row
    // 1 and not from the Ribbon Glow reward.
    EXPECT_EQ(snapshot.discoveryCards[1].perkSubtitle,
              "Dress a gift tree room for the holidays \u00B7 Unlocks: Northern Aurora Tree Theme");
    // No reward names Fairwyn: its tagline stands in for the perk.
    const std::string fairwyn(OrvaneAppIDs::shortTagline(OrvaneAppID::fairwyn));
    EXPECT_EQ(snapshot.discoveryCards[6].perkSubtitle, fairwyn + " \u00B7 Unlocks: " + fairwyn);

    // For an application that is no candidate, the first eight candidates, this one included.
    const auto other =
        OrvanePortfolioGraph::evaluate(OrvaneStudioProfile::fresh(0), OrvaneAppID::beaconry);
    // ASSERT, since the next line indexes the list.
    ASSERT_EQ(other.discoveryCards.size(), 8u);
    EXPECT_EQ(other.discoveryCards[1].app, OrvaneAppID::halvory);
}

// Each round first spoils only the local copy, then both, and checks that loading falls back to
// what is readable and that a save moves the spoiled bytes aside instead of losing them.
TEST_F(OrvanePortfolioGraphTest, UnreadableStoredCopiesCountAsAbsentAndAreKeptAsideOnSave) {
    // The third text is valid JSON but lacks seven of the eight members; the last is ten bytes
    // over the store's size limit.
    const std::string unreadable[] = {
        "",
        "not json",
        R"({"schemaVersion":2})",
        std::string(static_cast<std::size_t>(FileKeyValueStore::maxValueBytes) + 10, ' '),
    };
    // Written as files, as another application or a sync engine would, past the store's checks.
    const auto place = [](FileKeyValueStore& store, const std::string& bytes) {
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement and complete for the next read.
        std::ofstream(store.pathForKey(key), std::ios::binary | std::ios::trunc) << bytes;
    };
    // Returns the contents of the files set aside for the key and deletes them, so that the next
    // round again expects exactly one per store.
    const auto keptAside = [](const FileKeyValueStore& store) {
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(store.directory())) {
            if (!entry.path().filename().string().starts_with("." + key + ".unreadable-")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::filesystem::remove(entry.path());
        }
        return kept;
    };
    for (const auto& bytes : unreadable) {
        place(device.local, bytes);
        place(device.cloud, *withVoiceCount(4).toJSON());
        OrvanePortfolioGraph graph(device.local, device.cloud);
        // Equality includes the time stamp of 1000, so the spoiled local copy added nothing to the
        // cloud's profile.
        EXPECT_EQ(graph.currentProfile(), withVoiceCount(4));
        // Now neither store has a readable copy, and a new graph starts from zero.
        place(device.cloud, bytes);
        OrvanePortfolioGraph fresh(device.local, device.cloud);
        EXPECT_EQ(fresh.currentProfile().voiceCommandsExecuted, 0);
        fresh.recordVisit(OrvaneAppID::halvory);
        fresh.flush();
        EXPECT_TRUE(device.stored(device.local).has_value());
        EXPECT_TRUE(device.stored(device.cloud).has_value());
        // One file per store with the original bytes: nothing was cut, changed or set aside twice.
        EXPECT_EQ(keptAside(device.local), std::vector<std::string>{bytes});
        EXPECT_EQ(keptAside(device.cloud), std::vector<std::string>{bytes});
    }
}

TEST_F(OrvanePortfolioGraphTest, TheCloudCopyRaisesButNeverLowersTheCounters) {
    // Loading takes the maximum of the two copies, max(5, 8) = 8.
    ASSERT_TRUE(device.local.write(key, *withVoiceCount(5).toJSON()));
    ASSERT_TRUE(device.cloud.write(key, *withVoiceCount(8).toJSON()));
    OrvanePortfolioGraph graph(device.local, device.cloud);
    EXPECT_EQ(graph.currentProfile().voiceCommandsExecuted, 8);

    ASSERT_TRUE(device.cloud.write(key, *withVoiceCount(11).toJSON()));
    EXPECT_EQ(graph.syncFromCloud().voiceCommandsExecuted, 11);
    // The lower count loses, max(11, 2) = 11, and the save that follows puts 11 back over the 2 in
    // the cloud.
    ASSERT_TRUE(device.cloud.write(key, *withVoiceCount(2).toJSON()));
    EXPECT_EQ(graph.syncFromCloud().voiceCommandsExecuted, 11);
    graph.flush();
    EXPECT_EQ(device.stored(device.cloud)->voiceCommandsExecuted, 11);
}

// Counters merge by maximum and not by sum: both devices go from 5 to 6, and max(6, 6) stays 6
// although two commands were given. The visited applications are a union, so both names survive.
TEST_F(OrvanePortfolioGraphTest, TwoDevicesThatEachCountOneCommandFromFiveConvergeOnSix) {
    // A separate pair of stores in its own subdirectory, so neither graph sees the other's writes
    // until the files are exchanged.
    Device other(temp.path() + "/other");
    OrvanePortfolioGraph here(device.local, device.cloud, withVoiceCount(5));
    OrvanePortfolioGraph there(other.local, other.cloud, withVoiceCount(5));
    EXPECT_EQ(here.recordVoiceCommand(OrvaneAppID::halvory).profile.voiceCommandsExecuted, 6);
    EXPECT_EQ(there.recordVoiceCommand(OrvaneAppID::roomora).profile.voiceCommandsExecuted, 6);
    here.flush();
    there.flush();

    // The sync engine carries each device's cloud file to the other.
    const auto fromHere = device.cloud.read(key);
    ASSERT_TRUE(device.cloud.write(key, *other.cloud.read(key)));
    ASSERT_TRUE(other.cloud.write(key, *fromHere));
    const auto mergedHere = here.syncFromCloud();
    const auto mergedThere = there.syncFromCloud();
    EXPECT_EQ(mergedHere.voiceCommandsExecuted, 6);
    EXPECT_EQ(mergedHere.visitedApps, (std::set<std::string>{halvory, "com.orvane.roomora"}));
    // The digest leaves out the time stamp, so it compares only what was recorded on the two
    // devices.
    EXPECT_EQ(mergedHere.canonicalSHA256(), mergedThere.canonicalSHA256());
}

// Both graphs load while the stores are empty, so `first` does not hold the reefkeep visit when it
// saves. It has to find that visit by reading the stores within the save.
TEST_F(OrvanePortfolioGraphTest, ASaveMergesWhatAnotherApplicationStoredMeanwhile) {
    OrvanePortfolioGraph first(device.local, device.cloud);
    OrvanePortfolioGraph second(device.local, device.cloud);
    second.recordVisit(OrvaneAppID::reefkeep);
    second.flush();
    first.recordVisit(OrvaneAppID::halvory);
    first.flush();
    const std::set<std::string> both{halvory, "com.orvane.reefkeep"};
    // The held profile takes in what the save found, without a call to syncFromCloud.
    EXPECT_EQ(first.currentProfile().visitedApps, both);
    EXPECT_EQ(device.stored(device.local)->visitedApps, both);
    EXPECT_EQ(device.stored(device.cloud)->visitedApps, both);
}

TEST_F(OrvanePortfolioGraphTest, AChangeWrittenToTheCloudFolderByAnotherProcessIsMergedIn) {
    Device watched(temp.path() + "/watched", FileKeyValueStore::Watching::on);
    OrvanePortfolioGraph graph(watched.local, watched.cloud);
    graph.recordVisit(OrvaneAppID::halvory);
    graph.flush();

    // A file-sync engine delivering another machine's profile: write aside, then rename in.
    auto remote = withVoiceCount(9);
    remote.visitedApps.insert("com.orvane.skyloom");
    // Outside the watched folder, so a half-written file never appears under the key. It shares
    // the temporary directory, which lets mv rename it into place.
    const std::string incoming = temp.path() + "/incoming.json";
    std::ofstream(incoming) << *remote.toJSON();
    // The shell command makes the change come from a different process, and the quotes keep a path
    // with spaces in one piece.
    const std::string command = "mv '" + incoming + "' '" + watched.cloud.pathForKey(key) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // Waits for the watcher; the bound only ends a failing test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (graph.currentProfile().voiceCommandsExecuted != 9 &&
           std::chrono::steady_clock::now() < deadline) {
        // Runs the Qt event loop for up to 20 ms a pass, so that notifications queued for this
        // thread are delivered while it polls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The loop ends as soon as the held profile shows the change, which can be before the writer
    // has stored it.
    graph.flush();
    const auto merged = graph.currentProfile();
    EXPECT_EQ(merged.voiceCommandsExecuted, 9);
    EXPECT_EQ(merged.visitedApps, (std::set<std::string>{halvory, "com.orvane.skyloom"}));
    // The merge was saved: the local store and the cloud folder both hold it.
    EXPECT_EQ(watched.stored(watched.local), merged);
    EXPECT_EQ(watched.stored(watched.cloud), merged);
}
