#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The eight foley cues, in the order whose index is the cue number of the synthesis. A cue's raw
// value (and `id`) is its case name.
enum class SoundFab3FoleyCue {
    softCloseLatch,
    hydraulicDoor,
    timberStep,
    rainRoof,
    steelHawserCreak,
    watchEscapement,
    subBassThump,
    uiGlassConfirm,
};

namespace SoundFab3FoleyCues {

inline constexpr std::size_t count = 8;
inline constexpr std::array<SoundFab3FoleyCue, count> allCases{
    SoundFab3FoleyCue::softCloseLatch,   SoundFab3FoleyCue::hydraulicDoor,
    SoundFab3FoleyCue::timberStep,       SoundFab3FoleyCue::rainRoof,
    SoundFab3FoleyCue::steelHawserCreak, SoundFab3FoleyCue::watchEscapement,
    SoundFab3FoleyCue::subBassThump,     SoundFab3FoleyCue::uiGlassConfirm,
};

[[nodiscard]] constexpr std::size_t index(SoundFab3FoleyCue cue) {
    return static_cast<std::size_t>(cue);
}
[[nodiscard]] std::string_view rawValue(SoundFab3FoleyCue cue);
[[nodiscard]] std::optional<SoundFab3FoleyCue> fromRawValue(std::string_view raw);

// The long cues (door, rain, thump) last 0.36 s, the others 0.22 s.
[[nodiscard]] constexpr bool isLong(SoundFab3FoleyCue cue) {
    return cue == SoundFab3FoleyCue::hydraulicDoor || cue == SoundFab3FoleyCue::rainRoof ||
           cue == SoundFab3FoleyCue::subBassThump;
}
[[nodiscard]] constexpr float duration(SoundFab3FoleyCue cue) {
    return isLong(cue) ? 0.36f : 0.22f;
}
// Frames per buffer at 44.1 kHz: the duration times 44100 (9702 or 15876).
[[nodiscard]] constexpr std::int64_t frameCount(SoundFab3FoleyCue cue) {
    return isLong(cue) ? 15876 : 9702;
}

}  // namespace SoundFab3FoleyCues
