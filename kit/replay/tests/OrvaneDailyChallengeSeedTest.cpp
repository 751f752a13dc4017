/*
 * Checks the day text and the hash against fixed expected values, since devices can only agree on
 * a day's seed if both stay the same everywhere. The dates sit on either side of day, year and
 * epoch boundaries.
 */
#include "replay/OrvaneDailyChallengeSeed.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// sys_days counts in UTC, so the time zone of the machine running the tests has no effect.
system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace

TEST(DailySeed, ChangesAtUtcMidnightWhateverTheLocalZone) {
    EXPECT_EQ(OrvaneDailyChallengeSeed::todaySeedID(utc(2026, 12, 15, 0, 0, 0)), "2026-12-15");
    EXPECT_EQ(OrvaneDailyChallengeSeed::todaySeedID(utc(2026, 12, 15, 23, 59, 59)), "2026-12-15");
    EXPECT_EQ(OrvaneDailyChallengeSeed::todaySeedID(utc(2026, 12, 16, 0, 0, 0)), "2026-12-16");
    // 09:59 and 10:00 local time at UTC+10 straddle the UTC midnight.
    EXPECT_EQ(OrvaneDailyChallengeSeed::todaySeedID(utc(2026, 12, 15, 23, 59, 0)), "2026-12-15");
    EXPECT_EQ(OrvaneDailyChallengeSeed::todaySeedID(utc(2027, 1, 1, 0, 0, 0)), "2027-01-01");
    // Half a day before the epoch must round down to day -1; rounding toward zero would give
    // 1970-01-01.
    EXPECT_EQ(OrvaneDailyChallengeSeed::todaySeedID(utc(1969, 12, 31, 12, 0, 0)), "1969-12-31");
}

TEST(DailySeed, HashIsFnv1aOverSeedBarSalt) {
    struct Case {
        const char* seed;
        const char* salt;
        std::uint64_t expected;
    };
    // The results are literals, so a changed constant, order or separator shows up.
    const Case cases[] = {
        {"", "", 0xaf63f14c8602103bull},  // the single byte "|"
        {"2026-12-15", "contracts", 0x45041eef87fa1aadull},
        {"442434DD", "Golden Arena", 0x84ddb5930a3d1f96ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OrvaneDailyChallengeSeed::deterministicHash(c.seed, c.salt), c.expected)
            << c.seed << "|" << c.salt;
    }
    // The separator keeps the two texts apart.
    EXPECT_NE(OrvaneDailyChallengeSeed::deterministicHash("ab", "c"),
              OrvaneDailyChallengeSeed::deterministicHash("a", "bc"));
}
