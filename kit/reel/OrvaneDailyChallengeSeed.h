#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The day's shared seed: every device computes the same identifiers and hashes for the same day.
namespace OrvaneDailyChallengeSeed {

// The UTC calendar date of `date` as "yyyy-MM-dd" (proleptic Gregorian, four-digit year). The
// seed changes at midnight UTC whatever the device's own time zone.
[[nodiscard]] std::string todaySeedID(std::chrono::system_clock::time_point date);

// 64-bit FNV-1a over the UTF-8 bytes of seedID + "|" + salt (offset basis 0xCBF29CE484222325,
// prime 0x100000001B3, arithmetic modulo 2^64).
[[nodiscard]] std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt);

}  // namespace OrvaneDailyChallengeSeed
