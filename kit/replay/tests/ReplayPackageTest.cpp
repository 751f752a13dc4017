/*
 * Exercises the stored form of a replay from both ends: packages are encoded and compared with
 * reference files, and hand-written JSON is compressed and fed to the decoder. The two helpers
 * around the LZFSE codec let a test look at or supply the JSON inside a stream without going
 * through the package code. The remaining tests cover what must be refused: unusable reals and
 * text, a stored form at the size limit, and documents with missing or mistyped members.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "LzfseTestData.h"
#include "lzfse/Lzfse.h"
#include "replay/OrvaneDailyChallengeSeed.h"

using OrvaneDailyChallengeSeed::decodeReplay;
using OrvaneDailyChallengeSeed::encodeReplayUnder50KB;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Wraps any text as a valid stream, so a refusal by decodeReplay comes from the JSON inside and
// not from the compression.
Bytes compressed(std::string_view json) {
    return orvane::lzfse::compress(
        {reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
}

// The limit of 2^24 bytes equals the decoder's 16 MiB. The fallback text cannot equal a package's
// JSON, which starts with a brace, so a broken stream shows up as a readable mismatch.
std::string decompressedText(const Bytes& stream) {
    const auto bytes = orvane::lzfse::decompress(stream, 1u << 24);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<not LZFSE>";
}

// The reals are float literals on purpose: 0.0076f has to be written as 0.0076, while the same
// value widened to double would need more digits.
DeterministicReplayPackage stagePackage() {
    return {"com.orvane.halvory",
            "2026-12-15",
            1765771200,
            {{0.0076f, "cue_golden", 5.017f, 0.52751f},
             {0.3294f, "bpm", -0.07f, 0.47656f},
             {0.5617f, "spawn_sub", 2.091f, 0.66856f}}};
}

}  // namespace

TEST(ReplayPackage, WritesTheFamilysJsonAndReadsItBack) {
    // The platform wrote replay_small.json from this very package: our JSON must be the same
    // bytes, keys in declaration order, reals in their shortest 32-bit form.
    const Bytes reference = readTestFile("replay_small.json");
    const auto encoded = encodeReplayUnder50KB(stagePackage());
    ASSERT_TRUE(encoded.has_value());
    // The decompressed texts are compared, not the streams, because two LZFSE encoders may
    // compress the same input differently.
    EXPECT_EQ(decompressedText(*encoded), std::string(reference.begin(), reference.end()));
    EXPECT_EQ(decodeReplay(*encoded), stagePackage());
    EXPECT_EQ(decodeReplay(readTestFile("replay_small.json.lzfse")), stagePackage());

    // The larger one holds an LZFSE-v2 block; it reads, and writes back to the same JSON.
    const auto medium = decodeReplay(readTestFile("replay_medium.json.lzfse"));
    // Stops the test here on failure, since the lines below dereference the result.
    ASSERT_TRUE(medium.has_value());
    EXPECT_EQ(medium->keyframes.size(), 60u);
    const Bytes mediumJson = readTestFile("replay_medium.json");
    EXPECT_EQ(decompressedText(*encodeReplayUnder50KB(*medium)),
              std::string(mediumJson.begin(), mediumJson.end()));

    // No keyframes and a time before 1970: the list must be written as [] and the seconds keep
    // their minus sign.
    const DeterministicReplayPackage empty{"com.orvane.halvory", "2027-01-02", -5, {}};
    const auto emptyEncoded = encodeReplayUnder50KB(empty);
    ASSERT_TRUE(emptyEncoded.has_value());
    EXPECT_EQ(
        decompressedText(*emptyEncoded),
        R"({"appID":"com.orvane.halvory","dailySeedID":"2027-01-02","createdEpochSec":-5,"keyframes":[]})");
    EXPECT_EQ(decodeReplay(*emptyEncoded), empty);

    // Escapes and non-ASCII text survive.
    const DeterministicReplayPackage texts{
        "a/b \"q\" \u00B7", "d\\e\n", 0, {{1e-7f, "\u2603", 0, -0.0f}}};
    // Equality is exact, so 1e-7 has to come back as the very same float and not just a near one.
    EXPECT_EQ(decodeReplay(*encodeReplayUnder50KB(texts)), texts);
}

TEST(ReplayPackage, GivesNothingForRealsJsonCannotHold) {
    const float values[] = {std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    // Three values in three fields make nine cases. Each starts from a fresh package and spoils
    // the middle keyframe, so a check of the first keyframe alone would not be enough.
    for (const float bad : values) {
        for (int field = 0; field < 3; ++field) {
            auto package = stagePackage();
            auto& keyframe = package.keyframes[1];
            (field == 0 ? keyframe.tSec : field == 1 ? keyframe.valueA : keyframe.valueB) = bad;
            EXPECT_FALSE(encodeReplayUnder50KB(package).has_value()) << bad << " in " << field;
        }
    }
    auto badText = stagePackage();
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the text is
    // invalid.
    badText.appID = "\xC3\x28";
    EXPECT_FALSE(encodeReplayUnder50KB(badText).has_value());
}

TEST(ReplayPackage, RefusesACompressedFormOfFiftyThousandBytesOrMore) {
    // One keyframe whose tag is random letters (about 0.6 compressed bytes each): the tag length
    // steers the stored form onto the limit and just below it.
    std::mt19937 rng(42);
    std::string letters(120000, ' ');
    for (char& c : letters)
        c = static_cast<char>('a' + rng() % 26);
    const auto package = [&](std::size_t n) {
        return DeterministicReplayPackage{"a", "b", 0, {{0, letters.substr(0, n), 0, 0}}};
    };
    // Must match byte for byte what the encoder writes for package(n), because the search below
    // measures this text while the checks encode the package.
    const auto json = [&](std::size_t n) {
        return R"({"appID":"a","dailySeedID":"b","createdEpochSec":0,"keyframes":[{"tSec":0,"actionTag":")" +
               letters.substr(0, n) + R"(","valueA":0,"valueB":0}]})";
    };
    // Binary search for a tag length where the stored form reaches 50,000 bytes. It treats the
    // size as growing with the length, which holds only roughly for compressed data.
    std::size_t lo = 0;
    std::size_t hi = letters.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        (compressed(json(mid)).size() < 50000 ? lo = mid + 1 : hi = mid);
    }
    std::optional<std::size_t> atLimit;
    std::optional<std::size_t> justBelow;
    // The size can waver or skip a value from one length to the next, so 80 neighbouring lengths
    // are tried for the two exact sizes. At about 0.6 bytes a letter they span some 48 bytes.
    for (std::size_t n = lo - 40; n < lo + 40; ++n) {
        const std::size_t size = compressed(json(n)).size();
        if (size == 50000) atLimit = n;
        if (size == 49999) justBelow = n;
    }
    ASSERT_TRUE(atLimit && justBelow);
    const auto below = encodeReplayUnder50KB(package(*justBelow));
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->size(), 49999u);
    EXPECT_EQ(decompressedText(*below), json(*justBelow));
    EXPECT_EQ(decodeReplay(*below), package(*justBelow));
    EXPECT_FALSE(encodeReplayUnder50KB(package(*atLimit)).has_value());
    // A thousand letters more is roughly 600 bytes past the limit, which shows that larger sizes
    // are refused as well as the exact one.
    EXPECT_FALSE(encodeReplayUnder50KB(package(lo + 1000)).has_value());
}

TEST(ReplayPackage, ReadsKeysInAnyOrderAndRefusesMissingOrMistypedOnes) {
    const std::string keyframe =
        R"({"valueB":0.5,"tSec":1,"valueA":-2,"actionTag":"orbit","x":[1]})";
    // The first argument is a whole member, key included, so a case can rename createdEpochSec as
    // well as change its value.
    const auto doc = [&](std::string created, std::string frame) {
        return R"({"keyframes":[)" + frame + R"(],"future":{"a":1},"dailySeedID":"2026-12-15",)" +
               created + R"(,"appID":"com.orvane.halvory"})";
    };
    // Shuffled keys and the unknown members "x" and "future" must not disturb the result.
    const auto read = decodeReplay(compressed(doc(R"("createdEpochSec":7)", keyframe)));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (DeterministicReplayPackage{
                         "com.orvane.halvory", "2026-12-15", 7, {{1.0f, "orbit", -2.0f, 0.5f}}}));

    struct Case {
        const char* what;
        std::string json;
    };
    // The value 9223372036854775808 is one more than a signed 64-bit integer holds yet still fits
    // an unsigned one, and 1e39 is a valid double but too large for a float.
    const Case cases[] = {
        {"no createdEpochSec", doc(R"("other":7)", keyframe)},
        {"createdEpochSec a real", doc(R"("createdEpochSec":7.5)", keyframe)},
        {"createdEpochSec past 64 bits", doc(R"("createdEpochSec":9223372036854775808)", keyframe)},
        {"createdEpochSec a string", doc(R"("createdEpochSec":"7")", keyframe)},
        {"keyframe without valueB",
         doc(R"("createdEpochSec":7)", R"({"tSec":1,"actionTag":"a","valueA":2})")},
        {"keyframe tag a number",
         doc(R"("createdEpochSec":7)", R"({"tSec":1,"actionTag":3,"valueA":2,"valueB":2})")},
        {"real beyond 32 bits",
         doc(R"("createdEpochSec":7)", R"({"tSec":1e39,"actionTag":"a","valueA":2,"valueB":2})")},
        {"keyframe not an object", doc(R"("createdEpochSec":7)", "[]")},
        {"keyframes not an array",
         R"({"appID":"a","dailySeedID":"b","createdEpochSec":1,"keyframes":{}})"},
        {"an array, not an object", "[]"},
        {"not JSON", "appID=a"},
        {"trailing garbage",
         R"({"appID":"a","dailySeedID":"b","createdEpochSec":1,"keyframes":[]}x)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodeReplay(compressed(c.json)).has_value()) << c.what;
    }
    EXPECT_FALSE(decodeReplay(Bytes{}).has_value());
    // This JSON would be accepted once compressed, so the missing LZFSE wrapping is the only
    // reason for the refusal.
    const std::string plain =
        R"({"appID":"a","dailySeedID":"b","createdEpochSec":1,"keyframes":[]})";
    EXPECT_FALSE(decodeReplay(Bytes(plain.begin(), plain.end())).has_value()) << "not compressed";
}
