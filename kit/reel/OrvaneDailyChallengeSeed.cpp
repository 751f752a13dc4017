/*
 * Builds a date identifier and a hash from it, using neither the local time zone nor any stored
 * state.
 */
#include "reel/OrvaneDailyChallengeSeed.h"

#include <cstdio>

namespace OrvaneDailyChallengeSeed {
namespace {

constexpr std::uint64_t fnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

std::uint64_t fnv1a(std::uint64_t h, std::string_view bytes) {
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xC3 would otherwise extend to 0xFFFFFFFFFFFFFFC3
        // and change the hash.
        h ^= static_cast<std::uint8_t>(c);
        h *= fnvPrime;
    }
    return h;
}

}  // namespace

std::string todaySeedID(std::chrono::system_clock::time_point date) {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(date)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt) {
    // Chaining the three calls equals hashing the joined string, without building it.
    return fnv1a(fnv1a(fnv1a(fnvOffsetBasis, seedID), "|"), salt);
}

}  // namespace OrvaneDailyChallengeSeed
