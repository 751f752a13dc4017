/*
 * Picks three contracts from a fixed pool by hashing the day's seed with the application's raw
 * value. Nothing is stored here, so completed is false in every list returned.
 */
#include "liveops/OrvaneDailyContractEngine.h"

#include <string_view>
#include <utility>

#include "replay/OrvaneDailyChallengeSeed.h"

namespace {

// Order and size both feed the choice, so adding, removing or moving an entry can change which
// contracts a given day yields.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 5> pool{{
    {"Capture a 9:16 vertical 3D showcase reel", 150},
    {"Share a <4 KB 3D blueprint or Cloudflare room link", 120},
    {"Trigger a hands-free offline voice command", 100},
    {"Verify zero layout conflicts & clearances", 140},
    {"Sync a live scene across Mac, iPad, or iCloud", 160},
}};

}  // namespace

namespace OrvaneDailyContractEngine {

std::array<DailyStudioContract, 3> contractsForToday(OrvaneAppID appID,
                                                     std::chrono::system_clock::time_point date) {
    const std::string seed = OrvaneDailyChallengeSeed::todaySeedID(date);
    const std::uint64_t hash =
        OrvaneDailyChallengeSeed::deterministicHash(seed, OrvaneAppIDs::rawValue(appID));
    // The remainder is taken in 64 bits before the cast, so the width of size_t cannot affect it.
    const std::size_t first = static_cast<std::size_t>(hash % pool.size());

    std::array<DailyStudioContract, 3> contracts;
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        // With first = 4 the indexes are 4, 0 and 1; three picks from five entries never repeat
        // one.
        const auto& [title, points] = pool[(first + i) % pool.size()];
        contracts[i] = {seed + "_" + std::to_string(i), std::string(title), points, seed, false};
    }
    return contracts;
}

}  // namespace OrvaneDailyContractEngine
