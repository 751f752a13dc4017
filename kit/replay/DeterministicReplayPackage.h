#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One recorded action of a replay: when it happened, which action, and its two arguments.
// Compared field by field, so a keyframe holding a NaN never equals another.
struct ReplayKeyframe {
    float tSec = 0;
    std::string actionTag;
    float valueA = 0;
    float valueB = 0;

    friend bool operator==(const ReplayKeyframe&, const ReplayKeyframe&) = default;
};

// A recorded sequence of timed actions, tagged with the application that recorded it and the
// daily seed identifier of its day. Its stored form is LZFSE-compressed JSON under 50,000 bytes
// (OrvaneDailyChallengeSeed::encodeReplayUnder50KB).
struct DeterministicReplayPackage {
    std::string appID;
    std::string dailySeedID;
    std::int64_t createdEpochSec = 0;  // whole seconds since 1970-01-01 00:00 UTC
    std::vector<ReplayKeyframe> keyframes;

    friend bool operator==(const DeterministicReplayPackage&,
                           const DeterministicReplayPackage&) = default;
};
