/*
 * Maps the lighting cues to fixed texts and searches those same texts to turn a raw value back
 * into its cue.
 */
#include "StageLightingCue.h"

namespace StageLightingCues {

std::string_view rawValue(StageLightingCue cue) {
    switch (cue) {
        case StageLightingCue::cyanStrobe: return "Electric Festival";
        case StageLightingCue::goldenSpot: return "Golden Arena";
        case StageLightingCue::ultravioletClub: return "Ultraviolet Club";
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

std::string_view dockTitle(StageLightingCue cue) {
    switch (cue) {
        case StageLightingCue::cyanStrobe: return "Festival";
        case StageLightingCue::goldenSpot: return "Golden";
        case StageLightingCue::ultravioletClub: return "UV Club";
    }
    return {};
}

std::optional<StageLightingCue> fromRawValue(std::string_view text) {
    // Comparing through rawValue() spares a second table: "Golden" matches nothing.
    for (const auto cue : allCases)
        if (rawValue(cue) == text) return cue;
    return std::nullopt;
}

}  // namespace StageLightingCues
