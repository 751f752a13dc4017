#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The keyboard shortcut actions shared by every application of the kit. What an action does is
// the application's business. The raw value of each case is its name; the declaration order is
// the order of allCases. Equality and hashing go by case.
enum class OrvaneShortcutAction {
    togglePrimaryPhysics,  // space
    resetCameraOrbit,      // "r"
    exportViralReel,       // "v"
    triggerVoiceDirector,  // "m"
    toggleTurntable360,    // "t"
    switchPreset1,         // "1"
    switchPreset2,         // "2"
    switchPreset3,         // "3"
    switchPreset4,         // "4"
};

namespace OrvaneShortcutActions {

inline constexpr std::size_t count = 9;

// Every case, in declaration order.
[[nodiscard]] const std::array<OrvaneShortcutAction, count>& allCases();

// The case's raw value, e.g. "resetCameraOrbit".
[[nodiscard]] std::string_view rawValue(OrvaneShortcutAction action);

// The case whose raw value is exactly `raw` (case-sensitive, untrimmed), or nullopt.
[[nodiscard]] std::optional<OrvaneShortcutAction> fromRawValue(std::string_view raw);

}  // namespace OrvaneShortcutActions
