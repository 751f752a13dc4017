#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/Float3.h"
#include "match/ZeroServerMatchMode.h"

namespace orvane {
struct MatchFloat2 {
    float x = 0;
    float z = 0;
    bool operator==(const MatchFloat2&) const = default;
};
}  // namespace orvane

// One player's state at one tick, sent unreliably to every other player of a match as a fixed
// 48-byte little-endian packet: magic 0x4F56 (u16), mode (u8), slot (u8), tick (u32), position
// (3 × f32), yaw, pitch (f32), horizontal velocity x, z (2 × f32), action flags (u32), score
// (i32), time stamp in milliseconds (u32), each field directly after the previous one.
struct ZeroServerStatePacket {
    static constexpr std::uint16_t packetMagic = 0x4F56;
    static constexpr std::size_t expectedByteSize = 48;
    using Bytes = std::array<std::uint8_t, expectedByteSize>;

    std::uint16_t magic = packetMagic;
    std::uint8_t modeRaw = 0;
    std::uint8_t playerSlot = 0;
    std::uint32_t tick = 0;
    float posX = 0;
    float posY = 0;
    float posZ = 0;
    float yawRad = 0;
    float pitchRad = 0;
    float velX = 0;
    float velZ = 0;
    std::uint32_t actionFlags = 0;
    std::int32_t scoreValue = 0;
    std::uint32_t timestampMs = 0;

    ZeroServerStatePacket() = default;
    ZeroServerStatePacket(ZeroServerMatchMode mode, std::uint8_t slot, std::uint32_t tickValue,
                          orvane::Float3 position, float yaw, float pitch,
                          orvane::MatchFloat2 velocityXZ, std::uint32_t flags, std::int32_t score,
                          std::uint32_t timestamp);

    [[nodiscard]] orvane::Float3 position() const { return {posX, posY, posZ}; }
    [[nodiscard]] orvane::MatchFloat2 velocityXZ() const { return {velX, velZ}; }

    // The packet's 48 wire bytes.
    [[nodiscard]] Bytes encodeBinary() const;

    // The packet in `bytes`: nullopt unless there are exactly 48 bytes starting with the magic
    // (0x56, 0x4F). Every other field is taken as it is, unchecked.
    [[nodiscard]] static std::optional<ZeroServerStatePacket> decodeBinary(
        std::span<const std::uint8_t> bytes);

    // Field by field; floats by value, so a packet with a NaN field never equals anything.
    bool operator==(const ZeroServerStatePacket&) const = default;
};
