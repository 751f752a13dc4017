/*
 * Pins down how two workspace ledgers merge, how a ledger is written as JSON and read back, and
 * how it is hashed. In a merge the first argument is the held copy and the second the incoming
 * one: blueprints and preferences follow the clocks, while scores ignore them. Decoding is all or
 * nothing and gives nullopt on a bad member. The digest is taken over the JSON bytes, so it
 * depends on the exact text that the JSON tests fix. The shared example exists both as text and as
 * an object, and the two must be changed together.
 */
#include "workspace/UniversalWorkspaceLedger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "UnknownJsonMembers.h"
#include "core/Sha256.h"

namespace {

using Texts = std::map<std::string, std::string>;
using Scores = std::map<std::string, std::int64_t>;

// Scores come before preferences, as in the constructor. The two maps have different value types,
// but saved and preferences share one, so swapping those would still compile.
UniversalWorkspaceLedger ledger(std::string appID, double clock, Texts saved, Scores scores = {},
                                Texts preferences = {}) {
    return UniversalWorkspaceLedger(std::move(appID), clock, std::move(saved), std::move(scores),
                                    std::move(preferences));
}

// Keys are in alphabetical order at both levels and the slash is written as \/. The clock's
// fraction is a quarter, which a double holds exactly, so it can be compared for equality after a
// round trip.
const std::string exampleJson =
    R"({"appID":"com.orvane.halvory","highScores":{"combo":-3,"wave":12},)"
    R"("preferences":{"units":"metric"},"savedBlueprintsByID":{"stage_latest":"OV3D-1\/2"},)"
    R"("updatedEpochSec":1765771200.25})";
// "wave" is listed before "combo" here, but std::map sorts its keys, so the JSON has "combo"
// first.
const UniversalWorkspaceLedger example =
    ledger("com.orvane.halvory", 1765771200.25, {{"stage_latest", "OV3D-1/2"}},
           {{"wave", 12}, {"combo", -3}}, {{"units", "metric"}});

}  // namespace

// The cases fit the rule that the incoming value wins a shared id when its clock is greater than
// or equal to the held one. With clocks 300 and 200, x stays A1, yet y is still added because the
// held copy has no y. A comparison with NaN is false, so either clock being NaN keeps the held
// values.
TEST(UniversalWorkspaceLedgerMerge, TheLaterClockWinsSharedIdsAndNothingIsRemoved) {
    const struct {
        const char* what;
        double aClock, bClock;
        Texts expected;
        double expectedClock;
    } cases[] = {
        {"the incoming copy is later", 100, 200, {{"x", "B1"}, {"y", "B2"}, {"only_a", "A2"}}, 200},
        {"the held copy is later: it keeps x, but y is new and is taken all the same",
         300,
         200,
         {{"x", "A1"}, {"y", "B2"}, {"only_a", "A2"}},
         300},
        {"on a tie the incoming copy wins",
         100,
         100,
         {{"x", "B1"}, {"y", "B2"}, {"only_a", "A2"}},
         100},
        {"an unordered held clock keeps the held values and clock",
         NAN,
         200,
         {{"x", "A1"}, {"y", "B2"}, {"only_a", "A2"}},
         NAN},
        {"an unordered incoming clock keeps them too",
         100,
         NAN,
         {{"x", "A1"}, {"y", "B2"}, {"only_a", "A2"}},
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Blueprints and preferences get the same entries, so one expected map checks both.
        const auto a = ledger("app.a", c.aClock, {{"x", "A1"}, {"only_a", "A2"}}, {},
                              {{"x", "A1"}, {"only_a", "A2"}});
        const auto b =
            ledger("app.b", c.bClock, {{"x", "B1"}, {"y", "B2"}}, {}, {{"x", "B1"}, {"y", "B2"}});
        const auto merged = UniversalWorkspaceLedger::mergeCRDT(a, b);
        // The merged ledger keeps the held copy's app id, even when the incoming values win.
        EXPECT_EQ(merged.appID, "app.a");
        EXPECT_EQ(merged.savedBlueprintsByID, c.expected) << c.aClock << " vs " << c.bClock;
        EXPECT_EQ(merged.preferences, c.expected) << c.aClock << " vs " << c.bClock;
        // NaN is not equal to itself, so EXPECT_EQ could not confirm it.
        if (std::isnan(c.expectedClock)) {
            EXPECT_TRUE(std::isnan(merged.updatedEpochSec));
        } else {
            EXPECT_EQ(merged.updatedEpochSec, c.expectedClock);
        }
    }
    // On equal clocks the order of the arguments decides.
    const auto a = ledger("app", 100, {{"x", "A1"}});
    // Merging b into a gives x = B1, and merging a into b gives x = A1; the ledgers are otherwise
    // the same.
    const auto b = ledger("app", 100, {{"x", "B1"}});
    EXPECT_NE(UniversalWorkspaceLedger::mergeCRDT(a, b), UniversalWorkspaceLedger::mergeCRDT(b, a));
}

TEST(UniversalWorkspaceLedgerMerge, ScoresKeepTheLargerValueWhateverTheClocksAndOrder) {
    // The larger score is in the ledger with the earlier clock, so a merge that followed the
    // clocks would return -3 for "k" in one of the two orders.
    const auto high = ledger("app", 100, {}, {{"k", 7}, {"only_high", 1}});
    const auto low = ledger("app", 200, {}, {{"k", -3}});
    const auto empty = ledger("app", 300, {});
    const Scores expected{{"k", 7}, {"only_high", 1}};
    EXPECT_EQ(UniversalWorkspaceLedger::mergeCRDT(high, low).highScores, expected);
    EXPECT_EQ(UniversalWorkspaceLedger::mergeCRDT(low, high).highScores, expected);
    EXPECT_EQ(UniversalWorkspaceLedger::mergeCRDT(high, empty).highScores, expected);
    EXPECT_EQ(UniversalWorkspaceLedger::mergeCRDT(empty, high).highScores, expected);
    // Merging a ledger with itself must change nothing, so receiving the same copy twice does no
    // harm.
    EXPECT_EQ(UniversalWorkspaceLedger::mergeCRDT(high, high), high);
}

TEST(UniversalWorkspaceLedgerJson, WritesSortedCompactJsonAndReadsItBack) {
    EXPECT_EQ(example.toJSON(), exampleJson);
    EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(exampleJson), example);
    // Integral clocks are written without a fraction and read back alike; unknown keys pass.
    const auto whole = ledger("a", 1765771200, {});
    EXPECT_EQ(whole.toJSON(),
              R"({"appID":"a","highScores":{},"preferences":{},"savedBlueprintsByID":{},)"
              R"("updatedEpochSec":1765771200})");
    EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(
                  R"({"extra":[1],"appID":"a","highScores":{},"preferences":{},)"
                  R"("savedBlueprintsByID":{},"updatedEpochSec":1765771200})"),
              whole);
}

// The extra key "highScores2" begins with the name of a real member, so it must not be taken for
// "highScores".
TEST(UniversalWorkspaceLedgerJson, UnknownMembersAreSkippedAtAnyDepthUpToTheHostileInputCap) {
    orvane::test::expectUnknownMembersSkippedUpToTheDepthCap(exampleJson, example, "highScores2");
}

TEST(UniversalWorkspaceLedgerJson, AMissingKeyOrAWrongTypeFailsTheWholeDecode) {
    for (const char* key :
         {"appID", "highScores", "preferences", "savedBlueprintsByID", "updatedEpochSec"}) {
        // Parsed afresh each time, so exactly one key is missing per attempt.
        auto json = nlohmann::json::parse(exampleJson);
        json.erase(key);
        EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(json.dump()), std::nullopt) << key;
    }
    // Nothing is converted: a quoted number is not a number, and 1.5 is not rounded to a score.
    // 18446744073709551615 is an integer but lies above the int64 maximum of 9223372036854775807,
    // so it must be refused, not wrapped to -1.
    const std::pair<const char*, const char*> wrongTypes[] = {
        {"appID", "7"},
        {"updatedEpochSec", "\"1765771200\""},
        {"updatedEpochSec", "null"},
        {"highScores", R"({"wave":1.5})"},
        {"highScores", R"({"wave":"12"})"},
        {"highScores", R"({"wave":18446744073709551615})"},
        {"preferences", R"({"units":1})"},
        {"savedBlueprintsByID", R"(["OV3D-"])"},
        {"savedBlueprintsByID", R"({"a":{"b":"c"}})"},
    };
    for (const auto& [key, value] : wrongTypes) {
        auto json = nlohmann::json::parse(exampleJson);
        // Replaces one member and leaves the others valid, so a failed decode can only come from
        // this value.
        json[key] = nlohmann::json::parse(value);
        EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(json.dump()), std::nullopt)
            << key << "=" << value;
    }
    // In turn: no input, a root of the wrong type, an object without members, a bare string, an
    // object cut short, and a byte that is not valid UTF-8.
    for (const char* bytes : {"", "[]", "{}", "\"ledger\"", "{\"appID\":\"a\"", "\xff"})
        EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(bytes), std::nullopt) << bytes;
}

TEST(UniversalWorkspaceLedgerDigest, HashesTheJsonFormRegardlessOfInsertionOrder) {
    // Hashes the literal text, not toJSON(), so a change in the written form fails here too.
    EXPECT_EQ(example.canonicalSHA256(), orvane::toLowerHex(orvane::sha256(exampleJson)));
    UniversalWorkspaceLedger reordered = ledger("com.orvane.halvory", 1765771200.25, {});
    reordered.preferences.emplace("units", "metric");
    // The scores go in the opposite order to the example's, and the sorted map must make that
    // invisible to both equality and digest.
    reordered.highScores.emplace("combo", -3);
    reordered.highScores.emplace("wave", 12);
    reordered.savedBlueprintsByID.emplace("stage_latest", "OV3D-1/2");
    EXPECT_EQ(reordered, example);
    EXPECT_EQ(reordered.canonicalSHA256(), example.canonicalSHA256());

    auto broken = example;
    // JSON has no way to write NaN, so there is nothing to hash and the digest is an empty string.
    // The clock also makes the ledger unequal to itself.
    broken.updatedEpochSec = NAN;
    EXPECT_EQ(broken.canonicalSHA256(), "");
    EXPECT_NE(broken, broken);
}
