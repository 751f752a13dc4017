#pragma once

#include <cstdint>
#include <optional>

// The kinds of peer-to-peer match; the raw value travels in every state packet.
enum class ZeroServerMatchMode : std::uint8_t {
    dominoesMatch4P = 1,
    golfMatchPlay1v1 = 2,
    stormRescueCoop2P = 3,
    bastionDefense4P = 4,
    workshopReview2P = 5,
};

// The mode with raw value `raw` (1...5); nullopt for 0 and anything above 5.
[[nodiscard]] constexpr std::optional<ZeroServerMatchMode> zeroServerMatchModeFromRaw(
    std::uint8_t raw) {
    if (raw < 1 || raw > 5) return std::nullopt;
    return static_cast<ZeroServerMatchMode>(raw);
}

[[nodiscard]] constexpr std::uint8_t rawValue(ZeroServerMatchMode mode) {
    return static_cast<std::uint8_t>(mode);
}
