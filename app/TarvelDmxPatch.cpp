/*
 * Checks patch numbers, stores the rig's channel levels and converts them into stage units. Frames
 * are copied into TarvelDmxLevels by offset from the start address, and TarvelDmxRigLook::from()
 * reads the same offsets back. Both sides rely on the offset constants here, which must agree with
 * the footprint that sizes the array.
 */
#include "TarvelDmxPatch.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace TarvelDmxPatch {

std::optional<int> startAddress(long long address) {
    // 469 is the last to pass, as 469 + 43 = 512.
    if (address < 1 || address > lastStartAddress) return std::nullopt;
    return static_cast<int>(address);
}

std::string startAddressRule() {
    return "the DMX start address must lie within 1-" + std::to_string(lastStartAddress) +
           ", so that all " + std::to_string(footprint) + " channels fit into the universe";
}

std::optional<unsigned> universe(long long number) {
    // Tested before narrowing, so 4294967296 is refused instead of wrapping to 0.
    if (number < 0 || number > std::numeric_limits<unsigned>::max()) return std::nullopt;
    return static_cast<unsigned>(number);
}

}  // namespace TarvelDmxPatch

namespace {

constexpr int panOffset = 0;
constexpr int tiltOffset = 1;
// Each block starts where the previous one ends, giving 36, 40 and 43.
constexpr int washOffset = TarvelDmxPatch::headCount * TarvelDmxPatch::channelsPerHead;
constexpr int backdropOffset = washOffset + 4;
constexpr int hazeOffset = backdropOffset + 3;

double unit(std::uint8_t level) {
    return static_cast<double>(level) / 255.0;
}

// Consoles put a head's home on 128 (50 %): each half of the range maps linearly so that 128 is
// exactly the centre and 0 and 255 exactly the ends.
double centred(std::uint8_t level, double halfRange) {
    // Level 64 gives -0.5 x halfRange; 128 falls in this branch and gives exactly 0.
    if (level <= 128) return halfRange * (static_cast<double>(level) - 128.0) / 128.0;
    return halfRange * (static_cast<double>(level) - 128.0) / 127.0;
}

orvane::scene::Color colorAt(const TarvelDmxLevels& levels, int offset) {
    return {unit(levels.at(offset)), unit(levels.at(offset + 1)), unit(levels.at(offset + 2)), 1.0};
}

}  // namespace

TarvelDmxLevels::TarvelDmxLevels() {
    levels_.fill(0);
    for (int head = 0; head < TarvelDmxPatch::headCount; ++head) {
        const int base = head * TarvelDmxPatch::channelsPerHead;
        // A level of 0 would mean the far end of the travel, not the centre.
        levels_[static_cast<std::size_t>(base + panOffset)] = 128;
        levels_[static_cast<std::size_t>(base + tiltOffset)] = 128;
    }
}

void TarvelDmxLevels::apply(std::span<const std::uint8_t> frame, int startAddress) {
    const auto first = static_cast<std::size_t>(startAddress - 1);
    // Also covers an empty frame, and must precede the subtraction below, which would wrap.
    if (startAddress < 1 || first >= frame.size()) return;
    // With 24 channels and start address 10, first is 9 and 15 levels are copied; offsets 15 to 43
    // stay.
    const std::size_t count =
        std::min(frame.size() - first, static_cast<std::size_t>(TarvelDmxPatch::footprint));
    std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(first), count, levels_.begin());
}

TarvelDmxRigLook TarvelDmxRigLook::from(const TarvelDmxLevels& levels) {
    TarvelDmxRigLook look;
    for (int i = 0; i < TarvelDmxPatch::headCount; ++i) {
        const int base = i * TarvelDmxPatch::channelsPerHead;
        auto& head = look.heads[static_cast<std::size_t>(i)];
        head.pan = centred(levels.at(base + panOffset), std::numbers::pi);
        head.tilt = centred(levels.at(base + tiltOffset), std::numbers::pi / 2.0);
        head.dimmer = unit(levels.at(base + 2));
        head.color = colorAt(levels, base + 3);
    }
    look.washDimmer = unit(levels.at(washOffset));
    look.washColor = colorAt(levels, washOffset + 1);
    look.backdropColor = colorAt(levels, backdropOffset);
    // Haze never reaches zero: level 0 gives 0.2.
    look.haze = 0.2 + 0.8 * unit(levels.at(hazeOffset));
    return look;
}
