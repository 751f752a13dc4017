/*
 * Checks the conversions between shortcut actions and their text against a hand-written table,
 * then feeds fromRawValue near misses that must not match.
 */
#include "input/OrvaneShortcutAction.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace std::string_view_literals;

TEST(OrvaneShortcutAction, RawValuesAreCaseNamesInDeclarationOrder) {
    // Written out rather than taken from allCases, so a reordered case or altered spelling fails
    // here.
    constexpr std::pair<OrvaneShortcutAction, std::string_view> expected[] = {
        {OrvaneShortcutAction::togglePrimaryPhysics, "togglePrimaryPhysics"},
        {OrvaneShortcutAction::resetCameraOrbit, "resetCameraOrbit"},
        {OrvaneShortcutAction::exportViralReel, "exportViralReel"},
        {OrvaneShortcutAction::triggerVoiceDirector, "triggerVoiceDirector"},
        {OrvaneShortcutAction::toggleTurntable360, "toggleTurntable360"},
        {OrvaneShortcutAction::switchPreset1, "switchPreset1"},
        {OrvaneShortcutAction::switchPreset2, "switchPreset2"},
        {OrvaneShortcutAction::switchPreset3, "switchPreset3"},
        {OrvaneShortcutAction::switchPreset4, "switchPreset4"},
    };
    const auto& all = OrvaneShortcutActions::allCases();
    // An ASSERT, because the loop runs to the size of all and would read past expected if all were
    // longer.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto [action, raw] = expected[i];
        EXPECT_EQ(all[i], action) << i;
        EXPECT_EQ(OrvaneShortcutActions::rawValue(action), raw);
        EXPECT_EQ(OrvaneShortcutActions::fromRawValue(raw), action);
    }
}

TEST(OrvaneShortcutAction, FromRawValueIsExact) {
    // The sv suffix keeps the trailing zero byte, so the last entry has 14 characters; built from
    // a plain char pointer it would stop at 13 and match switchPreset1.
    for (std::string_view bad : {"ResetCameraOrbit"sv, "resetcameraorbit"sv, "resetCameraOrbit "sv,
                                 ""sv, "r"sv, "switchPreset5"sv, "switchPreset1\0"sv}) {
        EXPECT_EQ(OrvaneShortcutActions::fromRawValue(bad), std::nullopt) << bad;
    }
}
