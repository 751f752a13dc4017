#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "portfolio/OrvaneAppID.h"

// One of the day's three studio contracts. Identified by `id` (the day's seed, "_", and the
// position 0, 1 or 2), compared field by field; `completed` is the only field a holder changes.
struct DailyStudioContract final {
    std::string id;
    std::string title;
    std::int64_t rewardPoints = 0;
    std::string seedID;
    bool completed = false;

    bool operator==(const DailyStudioContract&) const = default;
};

namespace OrvaneDailyContractEngine {

// The day's three contracts for `appID`: three consecutive entries of the fixed pool of five
// (wrapping after the last), starting at FNV-1a(seed "|" raw identity) mod 5, where the seed is
// the UTC date of `date`. Every device gives the same list for the same application and UTC day.
[[nodiscard]] std::array<DailyStudioContract, 3> contractsForToday(
    OrvaneAppID appID, std::chrono::system_clock::time_point date);

}  // namespace OrvaneDailyContractEngine
