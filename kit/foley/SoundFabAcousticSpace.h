#pragma once

#include <array>
#include <optional>
#include <string_view>

// The acoustic space the foley plays in: the low-pass corner and the reverb's wet share follow
// it. Raw value = case name.
enum class SoundFabAcousticSpace { outdoorOpen, studioIndoor, muffledInterior, concertArena };

namespace SoundFabAcousticSpaces {

inline constexpr std::array<SoundFabAcousticSpace, 4> allCases{
    SoundFabAcousticSpace::outdoorOpen, SoundFabAcousticSpace::studioIndoor,
    SoundFabAcousticSpace::muffledInterior, SoundFabAcousticSpace::concertArena};

[[nodiscard]] std::string_view rawValue(SoundFabAcousticSpace space);
[[nodiscard]] std::optional<SoundFabAcousticSpace> fromRawValue(std::string_view raw);
// 15575, 6800, 800 and 12000 Hz.
[[nodiscard]] float lowPassHz(SoundFabAcousticSpace space);
// 8, 24, 34 and 48 percent wet.
[[nodiscard]] float reverbWetDryPercent(SoundFabAcousticSpace space);

}  // namespace SoundFabAcousticSpaces
