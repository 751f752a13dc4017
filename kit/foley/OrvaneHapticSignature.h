#pragma once

#include <array>
#include <optional>
#include <string_view>

// The haptic pattern a caller names with a foley cue. This system has no haptic output: the
// signature is accepted and has no effect. Raw value = case name.
enum class OrvaneHapticSignature {
    heavyLatch,
    softClick,
    rumbleImpact,
    windGust,
    beatPulse,
    successChime
};

namespace OrvaneHapticSignatures {

inline constexpr std::array<std::string_view, 6> rawValues{
    "heavyLatch", "softClick", "rumbleImpact", "windGust", "beatPulse", "successChime"};

[[nodiscard]] constexpr std::string_view rawValue(OrvaneHapticSignature signature) {
    return rawValues[static_cast<std::size_t>(signature)];
}
[[nodiscard]] constexpr std::optional<OrvaneHapticSignature> fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i)
        if (rawValues[i] == raw) return static_cast<OrvaneHapticSignature>(i);
    return std::nullopt;
}

}  // namespace OrvaneHapticSignatures
