/*
 * Checks the daily contract picks and the portal table against expected values written out here.
 * Contracts are traced back to their pool position by title, and the neighbours, points and hash
 * result are then checked from that position. Times are built in UTC, so the machine's time zone
 * does not affect the results.
 */
#include <gtest/gtest.h>

#include <QUrl>
#include <chrono>
#include <set>
#include <string>

#include "liveops/OrvaneDailyContractEngine.h"
#include "liveops/OrvaneEcosystemPortals.h"
#include "replay/OrvaneDailyChallengeSeed.h"

namespace {

using namespace std::chrono;

// The order must match the engine's pool, because positions in this array are compared with the
// hash modulo 5 and also index the points table below.
const std::string poolTitles[] = {
    "Capture a 9:16 vertical 3D showcase reel",
    "Share a <4 KB 3D blueprint or Cloudflare room link",
    "Trigger a hands-free offline voice command",
    "Verify zero layout conflicts & clearances",
    "Sync a live scene across Mac, iPad, or iCloud",
};

// An unknown title gives 99, which lies outside positions 0 to 4 and so fails the range check in
// the first test.
std::size_t poolIndex(const std::string& title) {
    for (std::size_t i = 0; i < 5; ++i)
        if (poolTitles[i] == title) return i;
    return 99;
}

sys_seconds utc(int y, unsigned m, unsigned d, int h, int min) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min};
}

TEST(OrvaneDailyContractEngine, PicksThreeConsecutivePoolEntriesWrappingAfterTheLast) {
    std::set<std::size_t> startsSeen;
    for (int offset = 0; offset < 60; ++offset) {
        // Whole days added to noon give a new UTC date each time, here from 1 January to 1 March
        // 2026.
        const auto date = utc(2026, 1, 1, 12, 0) + days{offset};
        const auto contracts =
            OrvaneDailyContractEngine::contractsForToday(OrvaneAppID::halvory, date);
        const std::string seed = OrvaneDailyChallengeSeed::todaySeedID(date);
        const std::size_t first = poolIndex(contracts[0].title);
        ASSERT_LT(first, 5u);
        startsSeen.insert(first);
        for (std::size_t i = 0; i < 3; ++i) {
            // With a start of 4 the expected positions are 4, 0 and 1.
            EXPECT_EQ(poolIndex(contracts[i].title), (first + i) % 5);
            EXPECT_EQ(contracts[i].id, seed + "_" + std::to_string(i));
            EXPECT_EQ(contracts[i].seedID, seed);
            EXPECT_FALSE(contracts[i].completed);
        }
        // Recomputes the start from the seed and the application's raw identity, so a change to
        // the hash or to either input shows up here.
        EXPECT_EQ(first,
                  OrvaneDailyChallengeSeed::deterministicHash(seed, "com.orvane.halvory") % 5);
    }
    // Sixty days reach every starting point, so the wrap from the last entry is exercised.
    EXPECT_EQ(startsSeen.size(), 5u);
}

TEST(OrvaneDailyContractEngine, PointsFollowTheTitlesAndTheDayTurnsAtUtcMidnight) {
    // One minute after midnight and one minute before the next fall on the same UTC date; the
    // third time is only two minutes later but on a new one.
    const auto sameDayEarly =
        OrvaneDailyContractEngine::contractsForToday(OrvaneAppID::halvory, utc(2026, 3, 14, 0, 1));
    const auto sameDayLate = OrvaneDailyContractEngine::contractsForToday(OrvaneAppID::halvory,
                                                                          utc(2026, 3, 14, 23, 59));
    const auto nextDay =
        OrvaneDailyContractEngine::contractsForToday(OrvaneAppID::halvory, utc(2026, 3, 15, 0, 1));
    EXPECT_EQ(sameDayEarly, sameDayLate);
    EXPECT_EQ(sameDayLate[0].id, "2026-03-14_0");
    EXPECT_EQ(nextDay[0].id, "2026-03-15_0");
    // Runs parallel to poolTitles: the layout conflicts title at position 3 is worth 140 points.
    const std::int64_t points[] = {150, 120, 100, 140, 160};
    for (const auto& contract : nextDay)
        EXPECT_EQ(contract.rewardPoints, points[poolIndex(contract.title)]);
}

TEST(OrvaneEcosystemPortals, NineRowsWithTheStageApplicationSixth) {
    const auto portals = OrvaneEcosystemPortals::allDestinations();
    ASSERT_EQ(portals.size(), 9u);
    const auto& tarvel = portals[5];
    EXPECT_EQ(tarvel.id, "tarvel");
    EXPECT_EQ(tarvel.title, "Tarvel 3D");
    EXPECT_EQ(tarvel.doorwayPitch, "Step onto the live concert stage & Mac↔iPad rig");
    EXPECT_EQ(tarvel.icon, "sparkles");
    EXPECT_EQ(tarvel.accentHex, "#06B6D4");
    EXPECT_EQ(tarvel.urlScheme, "tarvel3d://open");
    // Only the path is compared, since the host comes from the build setting.
    EXPECT_EQ(QUrl(QString::fromStdString(tarvel.webPreviewURL)).path().toStdString(),
              "/app/tarvel3d");

    std::set<std::string> ids;
    for (const auto& portal : portals) {
        ids.insert(portal.id);
        // Strict parsing makes a malformed address invalid, where the default mode would try to
        // repair it.
        const QUrl page(QString::fromStdString(portal.webPreviewURL), QUrl::StrictMode);
        EXPECT_TRUE(page.isValid() && page.scheme() == "https") << portal.webPreviewURL;
        EXPECT_TRUE(page.path().startsWith("/app/")) << portal.webPreviewURL;
        EXPECT_EQ(portal.accentHex.size(), 7u);
        EXPECT_TRUE(portal.urlScheme.ends_with("://open"));
    }
    // The set merges equal ids, so nine left from nine rows means that none is repeated.
    EXPECT_EQ(ids.size(), 9u);
}

}  // namespace
