#pragma once

#include <array>
#include <optional>
#include <string_view>

// The rig's three lighting cues. A cue's raw value is at once its identifier, the preset
// identifier written into blueprints and the name shown to the user.
enum class StageLightingCue { cyanStrobe, goldenSpot, ultravioletClub };

namespace StageLightingCues {

inline constexpr std::array<StageLightingCue, 3> allCases = {
    StageLightingCue::cyanStrobe, StageLightingCue::goldenSpot, StageLightingCue::ultravioletClub};

// "Electric Festival", "Golden Arena" or "Ultraviolet Club".
[[nodiscard]] std::string_view rawValue(StageLightingCue cue);

// "Festival", "Golden" or "UV Club": the cue's title on the dock's button.
[[nodiscard]] std::string_view dockTitle(StageLightingCue cue);

// The cue whose raw value is exactly `text` (case-sensitive), or nothing.
[[nodiscard]] std::optional<StageLightingCue> fromRawValue(std::string_view text);

}  // namespace StageLightingCues
