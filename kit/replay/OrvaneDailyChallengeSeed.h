#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replay/DeterministicReplayPackage.h"

// The day's shared seed: every device computes the same identifiers and hashes for the same day.
namespace OrvaneDailyChallengeSeed {

// The UTC calendar date of `date` as "yyyy-MM-dd" (proleptic Gregorian, four-digit year). The
// seed changes at midnight UTC whatever the device's own time zone.
[[nodiscard]] std::string todaySeedID(std::chrono::system_clock::time_point date);

// 64-bit FNV-1a over the UTF-8 bytes of seedID + "|" + salt (offset basis 0xCBF29CE484222325,
// prime 0x100000001B3, arithmetic modulo 2^64).
[[nodiscard]] std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt);

// The stored form of a replay: the package as compact JSON with its keys in declaration order
// ("appID", "dailySeedID", "createdEpochSec", "keyframes"; each keyframe "tSec", "actionTag",
// "valueA", "valueB"), compressed as one raw LZFSE stream. Nothing when a real is infinite or
// NaN, a text is not valid UTF-8, the JSON is longer than decodeReplay reads (16 MiB), or the
// compressed form has 50,000 bytes or more; a package is never truncated to fit.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encodeReplayUnder50KB(
    const DeterministicReplayPackage& package);

// Reads a stored replay: LZFSE decompression (at most 16 MiB of JSON), then a JSON object whose
// keys may come in any order; unknown keys are ignored, every known key is required with its
// type (createdEpochSec an integer, the reals any finite number within 32-bit range). Nothing on
// any failure.
[[nodiscard]] std::optional<DeterministicReplayPackage> decodeReplay(
    std::span<const std::uint8_t> bytes);

}  // namespace OrvaneDailyChallengeSeed
