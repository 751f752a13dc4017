/*
 * Translates foley cues and acoustic spaces to their raw names and back, and supplies the low-pass
 * and reverb settings of each space. Constant tables indexed by enumerator serve both directions,
 * so a name is spelled in one place.
 */
#include <array>
#include <string_view>

#include "foley/SoundFab3FoleyCue.h"
#include "foley/SoundFabAcousticSpace.h"

namespace {

// Entries must stand in the order that index() gives the cues; swapping two names would swap the
// cues they stand for.
constexpr std::array<std::string_view, SoundFab3FoleyCues::count> cueNames{
    "softCloseLatch",   "hydraulicDoor",   "timberStep",   "rainRoof",
    "steelHawserCreak", "watchEscapement", "subBassThump", "uiGlassConfirm"};

struct SpaceSettings {
    std::string_view name;
    float lowPassHz;
    float wetPercent;
};
// The position is the enumerator's numeric value, used without a bounds check, so a new space
// needs its row here at the matching place.
constexpr std::array<SpaceSettings, 4> spaces{{{"outdoorOpen", 15575.0f, 8.0f},
                                               {"studioIndoor", 6800.0f, 24.0f},
                                               {"muffledInterior", 800.0f, 34.0f},
                                               {"concertArena", 12000.0f, 48.0f}}};

const SpaceSettings& settings(SoundFabAcousticSpace space) {
    return spaces[static_cast<std::size_t>(space)];
}

}  // namespace

std::string_view SoundFab3FoleyCues::rawValue(SoundFab3FoleyCue cue) {
    return cueNames[index(cue)];
}

// Matching is exact, case included; an unknown name gives nullopt.
std::optional<SoundFab3FoleyCue> SoundFab3FoleyCues::fromRawValue(std::string_view raw) {
    for (const auto cue : allCases)
        if (cueNames[index(cue)] == raw) return cue;
    return std::nullopt;
}

std::string_view SoundFabAcousticSpaces::rawValue(SoundFabAcousticSpace space) {
    return settings(space).name;
}

std::optional<SoundFabAcousticSpace> SoundFabAcousticSpaces::fromRawValue(std::string_view raw) {
    for (const auto space : allCases)
        if (settings(space).name == raw) return space;
    return std::nullopt;
}

float SoundFabAcousticSpaces::lowPassHz(SoundFabAcousticSpace space) {
    return settings(space).lowPassHz;
}

float SoundFabAcousticSpaces::reverbWetDryPercent(SoundFabAcousticSpace space) {
    return settings(space).wetPercent;
}
