/*
 * Checks that a studio profile merges like a conflict-free replicated record, survives a JSON
 * round trip, and hashes to a digest that ignores its time stamp. The merge test builds small
 * profiles with a helper. The JSON and digest tests share one constant sample and its exact text,
 * so a change to either must be made in both. Tests that need a variant copy the sample or parse
 * the text again, which leaves the shared constants untouched and the tests independent of order.
 */
#include "portfolio/OrvaneStudioProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "UnknownJsonMembers.h"
#include "core/Sha256.h"

namespace {

// Fills the aggregate by position: the two empty braces are milestones and unlockedRewardIDs, and
// the 0 is voiceCommandsExecuted. Reordering the struct's members would silently shift these
// values wherever the types still fit.
OrvaneStudioProfile profile(std::set<std::string> visited, std::int64_t shares,
                            std::map<std::string, double> metrics = {}, double time = 100) {
    return {2, time, std::move(visited), {}, {}, shares, 0, std::move(metrics)};
}

const OrvaneStudioProfile sample{2,
                                 1765771200.25,
                                 {"com.orvane.halvory", "com.orvane.roomora"},
                                 {"used_handsfree_voice"},
                                 {"rw_halvory_aurora_hearth"},
                                 3,
                                 7,
                                 {{"bpm", 128}, {"peak_db", 131.5}}};

// Byte-exact expected output: keys in alphabetical order, no spaces, set elements sorted, and
// whole-number doubles without a fraction (128, not 128.0).
const std::string sampleJson =
    R"({"bestMetrics":{"bpm":128,"peak_db":131.5},"milestones":["used_handsfree_voice"],)"
    R"("schemaVersion":2,"sharedBlueprintCount":3,"unlockedRewardIDs":["rw_halvory_aurora_hearth"],)"
    R"("updatedEpochSec":1765771200.25,"visitedApps":["com.orvane.halvory","com.orvane.roomora"],)"
    R"("voiceCommandsExecuted":7})";

}  // namespace

TEST(OrvaneStudioProfileMerge, UnitesSetsAndTakesMaximaWhateverTheOrder) {
    const auto a = profile({"A"}, 3, {{"x", 2}}, 100);
    // Metric y exists only here and is negative, so a merge that treated a missing metric as 0
    // would yield 0 instead of -1.
    auto b = profile({"B"}, 5, {{"x", 7}, {"y", -1}}, 200);
    b.schemaVersion = 3;
    b.milestones = {"shared_first_blueprint"};
    b.voiceCommandsExecuted = 4;

    const auto merged = OrvaneStudioProfile::mergeCRDT(a, b);
    EXPECT_EQ(merged.visitedApps, (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(merged.sharedBlueprintCount, 5);
    EXPECT_EQ(merged.voiceCommandsExecuted, 4);
    EXPECT_EQ(merged.bestMetrics, (std::map<std::string, double>{{"x", 7}, {"y", -1}}));
    EXPECT_EQ(merged.schemaVersion, 3);
    EXPECT_EQ(merged.updatedEpochSec, 200);
    EXPECT_EQ(merged.milestones, std::set<std::string>{"shared_first_blueprint"});

    // Swapping the arguments must give the same record, and merging a record with itself must
    // change nothing; adding counters would turn 5 into 10 here.
    EXPECT_EQ(OrvaneStudioProfile::mergeCRDT(b, a), merged);
    EXPECT_EQ(OrvaneStudioProfile::mergeCRDT(merged, merged), merged);
    // Grouping must not matter either. For y, -1 beats -5 whichever pair merges first, and z
    // carries the lowest finite double, which a merge starting its maximum from 0 would lose.
    const auto c = profile({"C"}, 1, {{"y", -5}, {"z", -std::numeric_limits<double>::max()}}, 50);
    EXPECT_EQ(OrvaneStudioProfile::mergeCRDT(OrvaneStudioProfile::mergeCRDT(a, b), c),
              OrvaneStudioProfile::mergeCRDT(a, OrvaneStudioProfile::mergeCRDT(b, c)));
    // Two devices that each raised 5 to 6 merge to 6: counters are maxima, not sums.
    EXPECT_EQ(OrvaneStudioProfile::mergeCRDT(profile({}, 6), profile({}, 6)).sharedBlueprintCount,
              6);
}

TEST(OrvaneStudioProfileJson, WritesSortedCompactJsonAndReadsItBack) {
    EXPECT_EQ(sample.toJSON(), sampleJson);
    EXPECT_EQ(OrvaneStudioProfile::fromJSON(sampleJson), sample);
    // Set order and repeats in the stored arrays do not matter; unknown keys are ignored.
    auto reordered = sampleJson;
    const std::string sorted = R"(["com.orvane.halvory","com.orvane.roomora"])";
    // If the sample text changes and the array is no longer found, find returns npos and replace
    // throws, so this step cannot quietly test nothing.
    reordered.replace(reordered.find(sorted), sorted.size(),
                      R"(["com.orvane.roomora","com.orvane.halvory","com.orvane.roomora"])");
    // Position 1 is just after the opening brace; the trailing comma in the inserted text keeps
    // the object well formed.
    reordered.insert(1, R"("futureField":{"a":[1]},)");
    EXPECT_EQ(OrvaneStudioProfile::fromJSON(reordered), sample);
}

TEST(OrvaneStudioProfileJson, UnknownMembersAreSkippedAtAnyDepthUpToTheHostileInputCap) {
    orvane::test::expectUnknownMembersSkippedUpToTheDepthCap(sampleJson, sample, "bestMetrics2");
}

TEST(OrvaneStudioProfileJson, AnythingButAllEightKeysWithTheirTypesIsUnreadable) {
    for (const char* key :
         {"bestMetrics", "milestones", "schemaVersion", "sharedBlueprintCount", "unlockedRewardIDs",
          "updatedEpochSec", "visitedApps", "voiceCommandsExecuted"}) {
        // Parsed afresh in each round so that exactly one key is missing at a time.
        auto json = nlohmann::json::parse(sampleJson);
        json.erase(key);
        EXPECT_EQ(OrvaneStudioProfile::fromJSON(json.dump()), std::nullopt) << "without " << key;
    }
    // Each second element is JSON text, not a plain string value. The number 1e3 is parsed as
    // floating point and dumped as 1000.0, so a whole value written as a float must still be
    // refused for a counter. The last entry is 2 to the power 63, one more than a signed 64-bit
    // integer can hold.
    const std::pair<const char*, const char*> wrongTypes[] = {
        {"schemaVersion", "2.5"},
        {"schemaVersion", "\"2\""},
        {"updatedEpochSec", "\"1\""},
        {"visitedApps", "\"com.orvane.halvory\""},
        {"milestones", "[1]"},
        {"unlockedRewardIDs", "{}"},
        {"sharedBlueprintCount", "null"},
        {"voiceCommandsExecuted", "1e3"},
        {"bestMetrics", "{\"x\":\"7\"}"},
        {"bestMetrics", "[]"},
        {"voiceCommandsExecuted", "9223372036854775808"},
    };
    for (const auto& [key, value] : wrongTypes) {
        auto json = nlohmann::json::parse(sampleJson);
        json[key] = nlohmann::json::parse(value);
        EXPECT_EQ(OrvaneStudioProfile::fromJSON(json.dump()), std::nullopt) << key << "=" << value;
    }
    // Covers malformed or cut-off text, well-formed JSON that is not an object, and an object with
    // just one of the eight keys.
    for (const char* bytes : {"", "null", "[]", "{", "not json", "{\"schemaVersion\":2}"})
        EXPECT_EQ(OrvaneStudioProfile::fromJSON(bytes), std::nullopt) << bytes;
}

TEST(OrvaneStudioProfileDigest, HashesTheCanonicalRecordWithoutTheTimeStamp) {
    // The hashed form differs from toJSON: updatedEpochSec is absent and bestMetrics is split into
    // two parallel arrays, where metricVals[i] belongs to metricKeys[i]. Changing this layout
    // changes every digest.
    const std::string canonical =
        R"({"metricKeys":["bpm","peak_db"],"metricVals":[128,131.5],)"
        R"("milestones":["used_handsfree_voice"],"schemaVersion":2,"sharedBlueprintCount":3,)"
        R"("unlockedRewardIDs":["rw_halvory_aurora_hearth"],)"
        R"("visitedApps":["com.orvane.halvory","com.orvane.roomora"],"voiceCommandsExecuted":7})";
    const std::string digest = sample.canonicalSHA256();
    EXPECT_EQ(digest, orvane::toLowerHex(orvane::sha256(canonical)));
    EXPECT_EQ(digest.size(), 64u);

    auto later = sample;
    later.updatedEpochSec = 1.0;
    EXPECT_EQ(later.canonicalSHA256(), digest);
    // Builds an equal set in the opposite insertion order; the digest must depend on content
    // alone.
    OrvaneStudioProfile insertedOtherwise = sample;
    insertedOtherwise.visitedApps.clear();
    insertedOtherwise.visitedApps.insert("com.orvane.roomora");
    insertedOtherwise.visitedApps.insert("com.orvane.halvory");
    EXPECT_EQ(insertedOtherwise.canonicalSHA256(), digest);
    // The counterpart to the equalities above: a digest that left out milestones would pass those
    // but fail here.
    auto oneMore = sample;
    oneMore.milestones.insert("shared_first_blueprint");
    EXPECT_NE(oneMore.canonicalSHA256(), digest);
}

TEST(OrvaneStudioProfileDigest, NonFiniteMetricsCannotBeEncoded) {
    // JSON has no notation for NaN or infinity, so a single such metric makes the whole record
    // unencodable instead of being dropped or replaced.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        auto broken = sample;
        broken.bestMetrics["x"] = bad;
        EXPECT_EQ(broken.canonicalSHA256(), "");
        EXPECT_EQ(broken.toJSON(), std::nullopt);
    }
    auto nanProfile = sample;
    nanProfile.bestMetrics["x"] = std::nan("");
    // NaN never equals itself, so a profile holding one differs even from its own copy, and
    // equality cannot be used to detect that it is unchanged.
    EXPECT_NE(nanProfile, nanProfile);
}
