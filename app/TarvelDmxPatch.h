#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "scene/Color.h"

// The rig's DMX patch: 44 consecutive 8-bit channels of one universe from a start address.
//
//   offset  0..35  moving heads 1..6 (left to right), 6 channels each:
//                  pan, tilt, dimmer, red, green, blue
//   offset 36..39  wash light: dimmer, red, green, blue
//   offset 40..42  LED backdrop: red, green, blue
//   offset 43      haze density
//
// A universe carries channels 1..512, so the start address lies within 1..469.
namespace TarvelDmxPatch {

inline constexpr int headCount = 6;
inline constexpr int channelsPerHead = 6;
inline constexpr int footprint = headCount * channelsPerHead + 4 + 3 + 1;
inline constexpr int universeSize = 512;
inline constexpr int lastStartAddress = universeSize - footprint + 1;

// The start address `address` when the whole footprint fits into the universe, or nothing.
[[nodiscard]] std::optional<int> startAddress(long long address);
// Why an address is refused, for the user.
[[nodiscard]] std::string startAddressRule();
// A universe number as OLA numbers them: 0...4294967295, or nothing.
[[nodiscard]] std::optional<unsigned> universe(long long number);

}  // namespace TarvelDmxPatch

// The patched channels' levels as last received. Before any frame pan and tilt sit at their
// centre (facing the audience, straight down) and everything else is 0 (dark, haze lowest).
class TarvelDmxLevels final {
public:
    TarvelDmxLevels();

    // Takes the frame's values for the patched channels `startAddress`...+43 (1-based, from
    // TarvelDmxPatch::startAddress). A frame shorter than the universe carries only its first
    // `frame.size()` channels: every patched channel beyond it keeps its last level.
    void apply(std::span<const std::uint8_t> frame, int startAddress);

    [[nodiscard]] std::uint8_t at(int offset) const {
        return levels_[static_cast<std::size_t>(offset)];
    }

private:
    std::array<std::uint8_t, TarvelDmxPatch::footprint> levels_;
};

// What the levels ask of the stage, in its own units.
struct TarvelDmxRigLook {
    struct Head {
        double pan = 0.0;     // radians about the vertical, -pi...+pi; 0 faces the audience
        double tilt = 0.0;    // radians from straight down, -pi/2...+pi/2
        double dimmer = 0.0;  // 0 (no beam) ... 1 (the brightest beam)
        orvane::scene::Color color;
    };
    std::array<Head, TarvelDmxPatch::headCount> heads;
    double washDimmer = 0.0;
    orvane::scene::Color washColor;
    orvane::scene::Color backdropColor;
    double haze = 0.2;  // 0.2...1.0

    // Pan 0...128...255 to -pi...0...+pi and tilt to -pi/2...0...+pi/2, each half linear, so
    // that the centre level is exactly centred; dimmers and colours as level / 255; haze
    // 0.2 + 0.8 x level / 255.
    [[nodiscard]] static TarvelDmxRigLook from(const TarvelDmxLevels& levels);
};
