/*
 * Checks the arithmetic between a DMX frame and the rig, with no olad involved. A frame and a
 * 1-based start address go into TarvelDmxLevels::apply, which takes over the channels the frame
 * shares with the 44-channel patch; TarvelDmxRigLook::from then turns those levels into angles,
 * fractions and colours. The tests follow that path: first which addresses and universes are
 * accepted, then which bytes land, then how a level is scaled and which fixture reads it.
 */
#include "TarvelDmxPatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

std::vector<std::uint8_t> frameOf(std::size_t size, std::uint8_t level) {
    return std::vector<std::uint8_t>(size, level);
}

// Channel c (1-based) of a full universe carries c x 7 mod 256: every patched level is told
// apart from its neighbours.
std::vector<std::uint8_t> numberedUniverse() {
    std::vector<std::uint8_t> frame(TarvelDmxPatch::universeSize);
    // The index is 0-based and the channel 1-based, hence i + 1. Since 7 is odd, levels repeat
    // only after 256 channels: channel 37 gives 259 mod 256 = 3, and so does channel 293. The 44
    // channels of a patch therefore all differ.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(((i + 1) * 7) % 256);
    return frame;
}

// The level numberedUniverse puts on a 1-based channel. The two formulas must change together, or
// the expected values no longer describe the frame.
std::uint8_t numbered(int channel) {
    return static_cast<std::uint8_t>((channel * 7) % 256);
}

// The last start address follows from the footprint: 469 + 44 - 1 = 512, the last channel, while
// 470 would need channel 513.
TEST(DmxPatch, StartAddressesKeepTheWholeFootprintInTheUniverse) {
    EXPECT_EQ(TarvelDmxPatch::footprint, 44);
    struct Case {
        const char* what;
        long long address;
        std::optional<int> accepted;
    };
    for (const Case& c :
         {Case{"the first channel", 1, 1}, Case{"within", 200, 200},
          Case{"the last start that fits", 469, 469}, Case{"one past it", 470, std::nullopt},
          Case{"the last channel", 512, std::nullopt}, Case{"zero", 0, std::nullopt},
          Case{"negative", -1, std::nullopt},
          Case{"far past the universe", 1LL << 40, std::nullopt}})
        EXPECT_EQ(TarvelDmxPatch::startAddress(c.address), c.accepted) << c.what;
    EXPECT_NE(TarvelDmxPatch::startAddressRule().find("1-469"), std::string::npos);

    EXPECT_EQ(TarvelDmxPatch::universe(0), 0u);
    EXPECT_EQ(TarvelDmxPatch::universe(4294967295LL), 4294967295u);
    // One past the 32-bit range. Cut to 32 bits before the check it would become 0, which is a
    // valid universe.
    EXPECT_EQ(TarvelDmxPatch::universe(4294967296LL), std::nullopt);
    EXPECT_EQ(TarvelDmxPatch::universe(-1), std::nullopt);
}

// Each case applies a frame over levels that were all 200 and names which offsets the frame
// sets (to the numbered universe's channel) and which keep 200.
TEST(DmxPatch, FramesSetThePatchedChannelsThatTheyCarry) {
    struct Case {
        const char* what;
        int start;
        std::size_t frameSize;
        // Equals frameSize - start + 1, held within 0 to 44: a 500-channel frame read from 469
        // carries 500 - 469 + 1 = 32 patched channels, and a 99-channel frame read from 100
        // carries none.
        int firstKept;  // offsets from here on keep their level
    };
    const Case cases[] = {
        {"full universe from channel 1", 1, 512, 44},
        {"full universe at the last start address", 469, 512, 44},
        {"universe ending inside the patch", 469, 500, 32},
        {"universe ending on the patch's last channel", 100, 143, 44},
        {"universe ending one before it", 100, 142, 43},
        {"universe ending before the patch", 100, 99, 0},
        {"two channels", 1, 2, 2},
        {"empty frame", 1, 0, 0},
    };
    const auto universe = numberedUniverse();
    for (const Case& c : cases) {
        TarvelDmxLevels levels;
        levels.apply(frameOf(512, 200), 1);
        // The view shortens the universe without copying it, so frameSize must not exceed 512.
        // This second frame goes over the 200s already there, which shows that a short frame
        // leaves the rest alone instead of clearing it.
        levels.apply(std::span(universe).first(c.frameSize), c.start);
        for (int offset = 0; offset < TarvelDmxPatch::footprint; ++offset) {
            const std::uint8_t expected = offset < c.firstKept ? numbered(c.start + offset) : 200;
            ASSERT_EQ(levels.at(offset), expected) << c.what << ", offset " << offset;
        }
    }
}

// Level 0 means the end of the pan and tilt ranges, not their centre, so levels that no frame has
// reached cannot simply be all zero.
TEST(DmxPatch, LevelsBeforeAnyFrameCentreTheHeadsInTheDark) {
    const auto look = TarvelDmxRigLook::from(TarvelDmxLevels());
    for (const auto& head : look.heads) {
        EXPECT_EQ(head.pan, 0.0);
        EXPECT_EQ(head.tilt, 0.0);
        EXPECT_EQ(head.dimmer, 0.0);
    }
    EXPECT_EQ(look.washDimmer, 0.0);
    EXPECT_EQ(look.haze, 0.2);
}

TEST(DmxPatch, LevelsMapOntoTheRigInItsOwnUnits) {
    struct Case {
        const char* what;
        std::uint8_t level;
        double pan, tilt, fraction, haze;
    };
    // Level 128 has to be exactly the centre and 255 exactly the end, so the two halves have
    // different steps: 128 below the centre and 127 above. One even scale over 0-255 would put 128
    // about 0.012 rad off centre in pan.
    const Case cases[] = {
        {"all at zero: the bottom of every range", 0, -pi, -pi / 2, 0.0, 0.2},
        {"a quarter", 64, -pi / 2, -pi / 4, 64.0 / 255, 0.2 + 0.8 * 64 / 255},
        {"the centre", 128, 0.0, 0.0, 128.0 / 255, 0.2 + 0.8 * 128 / 255},
        {"all at full: the top of every range", 255, pi, pi / 2, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TarvelDmxLevels levels;
        levels.apply(frameOf(44, c.level), 1);
        const auto look = TarvelDmxRigLook::from(levels);
        for (const auto& head : look.heads) {
            EXPECT_DOUBLE_EQ(head.pan, c.pan) << int(c.level);
            EXPECT_DOUBLE_EQ(head.tilt, c.tilt) << int(c.level);
            EXPECT_DOUBLE_EQ(head.dimmer, c.fraction);
            EXPECT_EQ(head.color, (orvane::scene::Color{c.fraction, c.fraction, c.fraction, 1}));
        }
        EXPECT_DOUBLE_EQ(look.washDimmer, c.fraction);
        EXPECT_DOUBLE_EQ(look.haze, c.haze);
    }
}

// Each fixture reads its own channels: the numbered universe gives every attribute a level
// of its own, read back through the table's layout.
TEST(DmxPatch, EachFixtureReadsItsOwnChannels) {
    // Above 255, so an address cut to one byte would read the wrong channels. Offset 2, the first
    // head's dimmer, is channel 303: 2121 mod 256 = 73, expected as 73/255.
    const int start = 301;
    TarvelDmxLevels levels;
    levels.apply(numberedUniverse(), start);
    const auto look = TarvelDmxRigLook::from(levels);
    const auto unit = [&](int offset) { return numbered(start + offset) / 255.0; };
    for (int i = 0; i < 6; ++i) {
        const int base = 6 * i;
        const auto& head = look.heads[static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(head.dimmer, unit(base + 2)) << "head " << i;
        EXPECT_EQ(head.color,
                  (orvane::scene::Color{unit(base + 3), unit(base + 4), unit(base + 5), 1}));
        // Puts this head's pan and tilt bytes where the first head reads its own. Equal angles
        // then prove the right channels were read without repeating the scaling here, and the
        // comparison can be exact because the same bytes take the same calculation.
        TarvelDmxLevels alone;
        alone.apply(std::vector<std::uint8_t>{numbered(start + base), numbered(start + base + 1)},
                    1);
        EXPECT_EQ(head.pan, TarvelDmxRigLook::from(alone).heads[0].pan) << "head " << i;
        EXPECT_EQ(head.tilt, TarvelDmxRigLook::from(alone).heads[0].tilt) << "head " << i;
    }
    // Six heads of six channels fill offsets 0-35. Wash (36-39), backdrop (40-42) and haze (43)
    // follow and complete the 44.
    EXPECT_DOUBLE_EQ(look.washDimmer, unit(36));
    EXPECT_EQ(look.washColor, (orvane::scene::Color{unit(37), unit(38), unit(39), 1}));
    EXPECT_EQ(look.backdropColor, (orvane::scene::Color{unit(40), unit(41), unit(42), 1}));
    EXPECT_DOUBLE_EQ(look.haze, 0.2 + 0.8 * unit(43));
}

}  // namespace
