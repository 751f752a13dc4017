/*
 * Checks the share code from both ends: encode turns a blueprint into JSON, a compressed payload
 * and a code with check digits, and decode must return an equal blueprint or nothing. A golden
 * pair of JSON and code fixes the format byte for byte. Helpers build payloads that encode itself
 * would not write, or blueprints of an exact payload size, to reach the limits. A code is "OV3D-",
 * eight hex digits of the JSON's SHA-256, a hyphen and the unpadded Base64 payload, so the payload
 * starts at index 14.
 */
#include "blueprint/OrvaneUGCShareCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <set>

#include "BlueprintFixtures.h"
#include "core/Base64.h"
#include "core/Sha256.h"

namespace {

constexpr const char* goldenJson =
    R"({"flags":{"bonjour":true},"kind":"defenseArena","nodes":[],"parameters":{"bpm":128},)"
    R"("presetID":"Golden Arena","schemaVersion":1,"title":"Golden Arena"})";
constexpr const char* goldenCode =
    "OV3D-442434DD-XcuxCsIwFAXQX5E7Z6mTZBMK4g-4iENqbjWavISXdCr9dwPi4n7Oijm6R4VdMWV55UVhmy7cDN5BPCw8"
    "Z0rlUSkOBpI9O7_eDIpTl9io314S7LA_9FmUle089n3K0VN2v13vTyZ36SVk6dyghRb5D7cP";

// A raw DEFLATE stream of `bytes`, as any standard encoder writes it.
std::string deflateRaw(const std::string& bytes) {
    // Zeroed fields make zlib use its default allocators. The window value -15 asks for raw
    // DEFLATE without the zlib header and checksum, and a buffer of deflateBound bytes lets the
    // single Z_FINISH call complete.
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, bytes.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// A code carrying `payload` under the check digits of `json`.
std::string codeFor(const std::string& json, const std::string& payload) {
    // Four bytes of the hash give the eight digits. They are computed from `json` whatever the
    // payload is, so a test can pair a payload with digits that don't belong to it.
    std::string digits = orvane::toLowerHex(orvane::sha256(json), 4);
    for (char& c : digits)
        c = static_cast<char>(std::toupper(c));
    return "OV3D-" + digits + "-" + orvane::encodeBase64UrlUnpadded(payload);
}

// A blueprint with a title of random letters, long enough that its payload has `bytes` bytes.
std::optional<Orvane3DBlueprint> blueprintWithPayloadOf(std::int64_t bytes) {
    // The fixed seed gives the same letters on every run. Characters from '!' to 'z' in random
    // order compress poorly, so the payload grows steadily with the title.
    std::mt19937 random(7);
    std::string title;
    for (int i = 0; i < 7000; ++i)
        title.push_back(static_cast<char>('!' + random() % 90));
    for (std::size_t length = 4000; length < title.size(); ++length) {
        Orvane3DBlueprint blueprint(1, BlueprintSceneKind::starSystem, title.substr(0, length), "p",
                                    {}, {}, {});
        const auto size = OrvaneUGCShareCodec::encode(blueprint).compressedBytes;
        if (size == bytes) return blueprint;
        // The title grows by one letter a round. If the payload size jumps past the target, the
        // search gives up, and the caller has to check for nullopt.
        if (size > bytes) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

TEST(ShareCodec, EncodesTheWorkedExampleByteForByte) {
    // Digits, payload and sizes all derive from this text, so nothing below could match if it
    // differed.
    ASSERT_EQ(goldenArenaBlueprint().toJSON(), goldenJson);
    const auto package = OrvaneUGCShareCodec::encode(goldenArenaBlueprint());
    EXPECT_EQ(package.shareCode, goldenCode);
    EXPECT_EQ(package.deepLinkURL, std::string("orvane-3d://blueprint?code=") + goldenCode);
    // 114 bytes are 38 groups of three, which makes 152 Base64 characters after the 14-character
    // head.
    EXPECT_EQ(package.compressedBytes, 114);
    EXPECT_EQ(package.rawJSONBytes, 151);
    EXPECT_EQ(package.sha256Prefix, "442434DD");
    EXPECT_TRUE(package.isValid);
    EXPECT_EQ(
        package.validationNotes,
        std::vector<std::string>{"Verified 114 B compressed (151 B JSON) \u00B7 SHA-256 442434DD"});
}

TEST(ShareCodec, DecodesCodesFromAnyPastedForm) {
    const std::string code = goldenCode;
    std::string lowerDigits = code;
    // Indices 5 to 12 are the check digits. Only they may change case, since case carries meaning
    // in Base64.
    for (std::size_t i = 5; i < 13; ++i)
        lowerDigits[i] = static_cast<char>(std::tolower(code[i]));
    // The code may stand alone, inside white space, or after "code=" in a link or loose text, and
    // "&" ends it. Parameters such as "de" and "co", which resemble parts of that name, must not
    // be mistaken for it.
    for (const std::string& text : {
             code,
             " \n\t" + code + " \r\n",
             "orvane-3d://blueprint?code=" + code,
             "https://hub.example/open?from=mail&code=" + code + "&utm=x",
             "see code=" + code,
             "code=" + code,
             "x=1&de=2&co=3&code=" + code,
             lowerDigits,
         }) {
        EXPECT_EQ(OrvaneUGCShareCodec::decode(text), goldenArenaBlueprint()) << text;
    }
}

TEST(ShareCodec, RefusesDamagedOrForeignText) {
    const std::string code = goldenCode;
    std::string flipped = code;
    // Index 40 lies in the payload, where the golden code has "-", so it becomes "A". The text
    // stays well-formed Base64 but carries different bytes.
    flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
    std::string percent = "orvane-3d://blueprint?code=" + code;
    // "%2D" is the percent-encoded hyphen; codes are not percent-decoded, so this form is refused.
    percent.replace(percent.find("OV3D-"), 5, "OV3D%2D");
    // Among these are seven and nine check digits instead of eight, a G that is no hex digit, a
    // space inside the code, and an "&" that cuts the code short after 20 characters.
    for (const std::string& text : {
             std::string(),
             std::string("OV3D-"),
             std::string("ov3d-442434DD-XcuxCsIw"),
             std::string("OV3D-442434DD"),
             code.substr(0, code.size() - 1),
             flipped,
             percent,
             "OV3D-442434D-" + code.substr(14),
             "OV3D-442434DDD-" + code.substr(14),
             "OV3D-442434DG-" + code.substr(14),
             code.substr(0, 30) + " " + code.substr(30),
             "code=" + code.substr(0, 20) + "&" + code.substr(20),
         }) {
        EXPECT_FALSE(OrvaneUGCShareCodec::decode(text).has_value()) << text;
    }
}

TEST(ShareCodec, RestoresPaddingFromThePayloadLength) {
    // Titles whose payloads leave each remainder modulo three, so the unpadded text has each
    // possible length modulo four that Base64 can produce.
    std::set<std::size_t> remainders;
    // The title grows until payload lengths with remainders 0, 2 and 3 have all been seen.
    // Remainder 1 can't occur, because one character holds six bits, less than a byte.
    for (std::string title = "T"; remainders.size() < 3; title += "x") {
        const Orvane3DBlueprint blueprint(1, BlueprintSceneKind::golfHole, title, "p", {}, {}, {});
        const auto package = OrvaneUGCShareCodec::encode(blueprint);
        const std::size_t payloadLength = package.shareCode.size() - 14;
        remainders.insert(payloadLength % 4);
        EXPECT_NE(payloadLength % 4, 1u);
        EXPECT_EQ(OrvaneUGCShareCodec::decode(package.shareCode), blueprint) << title;
    }
    // One character more than a whole group can never be Base64.
    const std::string code = goldenCode;
    const std::size_t payload = code.size() - 14;
    // The golden payload has 152 characters, already whole groups, so nothing is cut and the added
    // "A" makes 153.
    const std::string fourKPlusOne = code.substr(0, 14 + payload - payload % 4) + "A";
    EXPECT_FALSE(OrvaneUGCShareCodec::decode(fourKPlusOne).has_value());
}

TEST(ShareCodec, AcceptsAnUncompressedJsonPayload) {
    // Nothing marks which form the payload has: JSON that does not inflate is taken as is.
    EXPECT_EQ(OrvaneUGCShareCodec::decode(codeFor(goldenJson, goldenJson)), goldenArenaBlueprint());
    // The digits cover the JSON and not the payload, so a stream from another encoder, even with
    // different bytes, decodes as long as it inflates to the same text.
    EXPECT_EQ(OrvaneUGCShareCodec::decode(codeFor(goldenJson, deflateRaw(goldenJson))),
              goldenArenaBlueprint());
}

TEST(ShareCodec, ShareLimitIsFourKibibytesOfPayload) {
    const auto atLimit = blueprintWithPayloadOf(4096);
    const auto overLimit = blueprintWithPayloadOf(4097);
    // Both searches must have succeeded before the values are dereferenced below.
    ASSERT_TRUE(atLimit && overLimit);

    const auto fits = OrvaneUGCShareCodec::encode(*atLimit);
    EXPECT_TRUE(fits.isValid);
    ASSERT_EQ(fits.validationNotes.size(), 1u);
    EXPECT_TRUE(fits.validationNotes[0].starts_with("Verified 4096 B compressed ("));

    const auto over = OrvaneUGCShareCodec::encode(*overLimit);
    EXPECT_FALSE(over.isValid);
    // The limit note takes the place of the "Verified" one, whereas a blank title, in the next
    // test, leaves that note in.
    EXPECT_EQ(over.validationNotes,
              std::vector<std::string>{"Compressed payload (4097 B) exceeds 4 KB share limit."});
    // The 4 KB limit marks the package invalid but doesn't bind decode, which still restores the
    // blueprint.
    EXPECT_EQ(OrvaneUGCShareCodec::decode(over.shareCode), *overLimit);
}

TEST(ShareCodec, InvalidBlueprintsStillGetACode) {
    const auto blank = blueprintWithNodes({}, " ");
    const auto package = OrvaneUGCShareCodec::encode(blank);
    EXPECT_FALSE(package.isValid);
    ASSERT_EQ(package.validationNotes.size(), 2u);
    EXPECT_EQ(package.validationNotes[0], "Blueprint title cannot be empty.");
    EXPECT_TRUE(package.validationNotes[1].starts_with("Verified "));
    EXPECT_EQ(OrvaneUGCShareCodec::decode(package.shareCode), blank);
}

TEST(ShareCodec, UnwritableJsonGivesTheFailurePackage) {
    // JSON has no NaN, so no text can be written. The title is blank as well, yet the expected
    // package has only the encoding note, because this failure replaces the other notes.
    const auto broken = blueprintWithNodes({{"spot", NAN, 0, 0, 0, 1}}, "  ");
    const BlueprintSharePackage expected{"", "", 0, 0, "", false, {"JSON encode failed"}};
    EXPECT_EQ(OrvaneUGCShareCodec::encode(broken), expected);
}

TEST(ShareCodec, InflationStopsAtSixtyFourKibibytes) {
    // A blueprint whose JSON is just over the inflation limit: its code is complete, but the
    // decoder only ever sees the first 65,536 bytes, which fail the check digits.
    const auto atLimit = [](std::size_t jsonBytes) {
        // This is the JSON size with an empty title. Each 'a' needs no escape and adds exactly one
        // byte, so a title of jsonBytes - base letters hits the wanted size.
        const std::size_t base = blueprintWithNodes({}, "").toJSON()->size();
        return blueprintWithNodes({}, std::string(jsonBytes - base, 'a'));
    };
    const auto fits = atLimit(65536);
    ASSERT_EQ(fits.toJSON()->size(), 65536u);
    EXPECT_EQ(OrvaneUGCShareCodec::decode(OrvaneUGCShareCodec::encode(fits).shareCode), fits);
    const auto over = atLimit(65537);
    // Encoding sets no such bound, so this code is complete; cut at 65,536 bytes, its JSON loses
    // the closing brace and no longer matches the digits.
    EXPECT_FALSE(OrvaneUGCShareCodec::decode(OrvaneUGCShareCodec::encode(over).shareCode));

    // A stream that inflates to 50 MB is cut off in bounded memory.
    const std::string bomb = deflateRaw(std::string(50'000'000, '{'));
    // The digits belong to "{}", and a run of opening braces is not that text, so the result has
    // to be nullopt.
    EXPECT_FALSE(OrvaneUGCShareCodec::decode(codeFor("{}", bomb)).has_value());
}
