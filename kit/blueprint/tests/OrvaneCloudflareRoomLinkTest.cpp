/*
 * Checks the invite built from a name prefix and a blueprint: a room code of three letters, a
 * hyphen and three characters hashed from the blueprint, and the two URLs that carry it. The tests
 * take the prefix, the hashed part and its spread over many titles in turn.
 */
#include "blueprint/OrvaneCloudflareRoomLink.h"

#include <gtest/gtest.h>

#include <set>

#include "BlueprintFixtures.h"
#include "BuildSettings.h"

TEST(RoomLink, PrefixKeepsTheFirstThreeLettersUpperCased) {
    // Non-letters are skipped and "S" fills the gaps: "3D" has one letter, so it gives D and two
    // fillers. Letters are counted as characters, not bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"Halvory 3D", "HAL"}, {"xyz", "XYZ"},  {"abcdef", "ABC"},
        {"3D", "DSS"},         {"3 4!", "SSS"}, {"a1", "ASS"},
        {"x-y", "XYS"},        {"", "SSS"},     {"\xC3\xA9t\xC3\xA9", "ÉTÉ"},
    };
    for (const auto& [prefix, expected] : cases) {
        const auto code =
            OrvaneCloudflareRoomLink::makeInvite(prefix, goldenArenaBlueprint()).roomCode;
        // Cutting the last four characters, the hyphen and the hashed part, works for any prefix,
        // while "ÉTÉ" alone takes five bytes.
        EXPECT_EQ(code.substr(0, code.size() - 4), expected) << prefix;
    }
}

TEST(RoomLink, CodeSpellsTheLowBitsOfTheSeedHash) {
    // FNV-1a of "442434DD|Golden Arena" is 0x84ddb5930a3d1f96: digits 22, 28, 15 in base 32.
    const auto invite = OrvaneCloudflareRoomLink::makeInvite("Halvory 3D", goldenArenaBlueprint());
    EXPECT_EQ(invite.roomCode, "HAL-Y6H");
    EXPECT_EQ(invite.previewURL,
              std::string("https://") + orvane::build::hubHost + "/room/HAL-Y6H");
    EXPECT_EQ(invite.relayWebSocketURL,
              std::string("wss://") + orvane::build::relayHost + "/room/HAL-Y6H");
    // Both prefixes shorten to HAL, and the hash doesn't depend on the prefix, so the invites are
    // equal.
    EXPECT_EQ(invite, OrvaneCloudflareRoomLink::makeInvite("Hal", goldenArenaBlueprint()));
}

TEST(RoomLink, CodesAvoidLookAlikeCharactersAndFollowTheTitle) {
    std::set<std::string> codes;
    for (int i = 0; i < 300; ++i) {
        const auto code = OrvaneCloudflareRoomLink::makeInvite(
                              "Hal", blueprintWithNodes({}, "Rig " + std::to_string(i)))
                              .roomCode.substr(4);
        EXPECT_EQ(code.find_first_of("IO01"), std::string::npos) << code;
        codes.insert(code);
    }
    // Three base-32 digits give 32,768 codes, so 300 titles should collide once or twice; the
    // bound leaves room for that.
    EXPECT_GT(codes.size(), 290u);
}
