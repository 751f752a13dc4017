/*
 * Dates come from the UTC calendar, and the hash passes each FNV-1a result on as the next piece's
 * starting state.
 */
#include "replay/OrvaneDailyChallengeSeed.h"

#include <cstdio>

#include "core/Fnv1a.h"

namespace OrvaneDailyChallengeSeed {

std::string todaySeedID(std::chrono::system_clock::time_point date) {
    // Flooring keeps times before 1970 on their own day: 1969-12-31 12:00 is day -1, not 0.
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(date)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt) {
    return orvane::fnv1a64(salt, orvane::fnv1a64("|", orvane::fnv1a64(seedID)));
}

}  // namespace OrvaneDailyChallengeSeed
