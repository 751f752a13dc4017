/*
 * Converts shortcut actions to and from their text through one table indexed by the enum's numeric
 * value. rawValue indexes it and fromRawValue searches it, so the enum must stay contiguous from
 * zero and in table order.
 */
#include "input/OrvaneShortcutAction.h"

namespace OrvaneShortcutActions {
namespace {

constexpr std::array<std::string_view, count> rawValues = {
    "togglePrimaryPhysics", "resetCameraOrbit",   "exportViralReel",
    "triggerVoiceDirector", "toggleTurntable360", "switchPreset1",
    "switchPreset2",        "switchPreset3",      "switchPreset4",
};

// switchPreset4 is 8, and 8 + 1 matches count; a case added at the end must take its place here.
static_assert(static_cast<std::size_t>(OrvaneShortcutAction::switchPreset4) + 1 == count);

}  // namespace

const std::array<OrvaneShortcutAction, count>& allCases() {
    static constexpr std::array<OrvaneShortcutAction, count> cases = [] {
        std::array<OrvaneShortcutAction, count> all{};
        for (std::size_t i = 0; i < count; ++i)
            all[i] = static_cast<OrvaneShortcutAction>(i);
        return all;
    }();
    return cases;
}

// The action must be a declared case, as the index is not checked.
std::string_view rawValue(OrvaneShortcutAction action) {
    return rawValues[static_cast<std::size_t>(action)];
}

std::optional<OrvaneShortcutAction> fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<OrvaneShortcutAction>(i);
    }
    return std::nullopt;
}

}  // namespace OrvaneShortcutActions
