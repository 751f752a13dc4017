#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ExactBytes.h"
#include "match/ZeroServerStatePacket.h"

namespace {

ZeroServerStatePacket samplePacket() {
    return {ZeroServerMatchMode::golfMatchPlay1v1,
            3,
            0x01020304,
            {1.5f, -2.0f, 1e-30f},
            3.1f,
            -0.25f,
            {-7.0f, std::numeric_limits<float>::infinity()},
            0xA0B0C0D0,
            -2,
            0xFFFFFFFF};
}

}  // namespace

TEST(ZeroServerMatchMode, RawValuesOneToFiveOnly) {
    EXPECT_EQ(zeroServerMatchModeFromRaw(0), std::nullopt);
    EXPECT_EQ(zeroServerMatchModeFromRaw(6), std::nullopt);
    EXPECT_EQ(zeroServerMatchModeFromRaw(255), std::nullopt);
    EXPECT_EQ(zeroServerMatchModeFromRaw(1), ZeroServerMatchMode::dominoesMatch4P);
    EXPECT_EQ(zeroServerMatchModeFromRaw(5), ZeroServerMatchMode::workshopReview2P);
    EXPECT_EQ(rawValue(ZeroServerMatchMode::bastionDefense4P), 4);
}

TEST(ZeroServerStatePacket, WireLayoutIsLittleEndianAndGapless) {
    const auto bytes = samplePacket().encodeBinary();
    const std::vector<std::uint8_t> expectedHead = {0x56, 0x4F, 2, 3, 0x04, 0x03, 0x02, 0x01,
                                                    // 1.5f, -2.0f
                                                    0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_EQ(std::vector(bytes.begin(), bytes.begin() + 16), expectedHead);
    // velZ (+infinity) at 32, flags at 36, score −2 at 40, time stamp at 44.
    const std::vector<std::uint8_t> expectedTail = {0x00, 0x00, 0x80, 0x7F, 0xD0, 0xC0, 0xB0, 0xA0,
                                                    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector(bytes.begin() + 32, bytes.end()), expectedTail);
}

TEST(ZeroServerStatePacket, DecodeRoundTripsAndRejectsWrongSizeOrMagic) {
    const auto packet = samplePacket();
    const auto bytes = packet.encodeBinary();
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary(bytes), packet);
    EXPECT_EQ(packet.position(), (orvane::Float3{1.5f, -2.0f, 1e-30f}));

    std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary(orvane::test::ExactBytes(longer).span()),
              std::nullopt);
    // One byte short, in an allocation of that size: nothing past it may be read.
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary(
                  orvane::test::ExactBytes(std::span(bytes).first(47)).span()),
              std::nullopt);
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary({}), std::nullopt);
    auto wrongMagic = bytes;
    wrongMagic[0] = 0x4F;
    wrongMagic[1] = 0x56;  // the magic in the wrong byte order
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary(wrongMagic), std::nullopt);

    // Mode and slot are taken as they come, even when no mode has that raw value.
    auto oddMode = bytes;
    oddMode[2] = 0xEE;
    const auto decoded = ZeroServerStatePacket::decodeBinary(oddMode);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->modeRaw, 0xEE);

    // A NaN field never compares equal, even to itself.
    auto nanPacket = packet;
    nanPacket.yawRad = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ZeroServerStatePacket::decodeBinary(nanPacket.encodeBinary()) == nanPacket);
}
