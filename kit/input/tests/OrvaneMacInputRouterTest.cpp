#include "input/OrvaneMacInputRouter.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace {

using Keys = std::set<std::string, std::less<>>;
using Action = OrvaneShortcutAction;

class OrvaneMacInputRouterTest : public ::testing::Test {
protected:
    std::optional<Action> down(std::string_view key, double now, bool isRepeat = false) {
        return router.handleKeyDown(key, isRepeat, now);
    }

    OrvaneMacInputRouter router;
};

}  // namespace

TEST_F(OrvaneMacInputRouterTest, MapsTheNineKeysInEitherCaseAndNothingElse) {
    const std::pair<std::string_view, std::optional<Action>> cases[] = {
        {" ", Action::togglePrimaryPhysics},
        {"r", Action::resetCameraOrbit},
        {"V", Action::exportViralReel},
        {"m", Action::triggerVoiceDirector},
        {"T", Action::toggleTurntable360},
        {"1", Action::switchPreset1},
        {"2", Action::switchPreset2},
        {"3", Action::switchPreset3},
        {"4", Action::switchPreset4},
        {"x", std::nullopt},
        {"5", std::nullopt},
        {"", std::nullopt},
        {"rr", std::nullopt},
        {"r ", std::nullopt},
        {"\t", std::nullopt},
        {"\xC3\x89", std::nullopt},  // É
    };
    double now = 0.0;
    for (const auto& [key, action] : cases) {
        EXPECT_EQ(down(key, now += 1.0), action) << '"' << key << '"';
    }
    // every accepted press is active, mapped or not, under its lower-cased spelling
    EXPECT_EQ(router.activeKeys(), (Keys{" ", "r", "v", "m", "t", "1", "2", "3", "4", "x", "5", "",
                                         "rr", "r ", "\t", "\xC3\xA9"}));
}

TEST_F(OrvaneMacInputRouterTest, DebouncesEachKeyFromItsLastAcceptedPress) {
    EXPECT_EQ(down("R", 10.0), Action::resetCameraOrbit);
    EXPECT_EQ(down("r", 10.1), std::nullopt);              // same key once lower-cased, 0.1 s later
    EXPECT_EQ(down("r", 10.2), Action::resetCameraOrbit);  // measured from 10.0, not 10.1
    EXPECT_EQ(down("r", 10.3), std::nullopt);              // and now from 10.2

    EXPECT_EQ(down("1", 20.0), Action::switchPreset1);
    EXPECT_EQ(down("2", 20.01), Action::switchPreset2);  // the window is per key

    EXPECT_EQ(down("x", 30.0), std::nullopt);  // unmapped keys start their own window too
    EXPECT_EQ(router.activeKeys().count("x"), 1u);
    router.handleKeyUp("x");
    EXPECT_EQ(down("x", 30.05), std::nullopt);
    EXPECT_EQ(router.activeKeys().count("x"), 0u);  // a dropped press changes nothing

    EXPECT_EQ(down("t", 40.0), Action::toggleTurntable360);
    EXPECT_EQ(down("t", 39.0), std::nullopt);  // time going backwards counts as inside
    EXPECT_EQ(down("v", 0.0), Action::exportViralReel);
    EXPECT_EQ(down("v", 0.14), Action::exportViralReel);  // the window is open at its end
}

TEST_F(OrvaneMacInputRouterTest, AutoRepeatIsIgnoredWithoutTouchingState) {
    EXPECT_EQ(down("m", 1.0), Action::triggerVoiceDirector);
    router.handleKeyUp("m");
    EXPECT_EQ(down("m", 5.0, true), std::nullopt);
    EXPECT_EQ(down("t", 5.0, true), std::nullopt);
    EXPECT_TRUE(router.activeKeys().empty());
    // had the repeat at 5.0 been recorded, this press would fall inside its window
    EXPECT_EQ(down("m", 5.05), Action::triggerVoiceDirector);
    EXPECT_EQ(down("t", 5.05), Action::toggleTurntable360);
}

TEST_F(OrvaneMacInputRouterTest, ReleaseAndFocusLossClearActiveKeysButKeepTheWindow) {
    EXPECT_EQ(down("r", 1.0), Action::resetCameraOrbit);
    EXPECT_EQ(down("\xC3\x84", 1.0), std::nullopt);  // Ä
    EXPECT_EQ(down("3", 1.0), Action::switchPreset3);
    router.handleKeyUp("R");
    router.handleKeyUp("\xC3\xA4");  // ä
    router.handleKeyUp("q");         // never pressed
    EXPECT_EQ(router.activeKeys(), Keys{"3"});

    EXPECT_EQ(down("v", 1.0), Action::exportViralReel);
    router.flushOnFocusLoss();
    EXPECT_TRUE(router.activeKeys().empty());
    EXPECT_EQ(down("r", 1.1), std::nullopt);
    EXPECT_EQ(down("v", 1.1), std::nullopt);
    EXPECT_TRUE(router.activeKeys().empty());
    EXPECT_EQ(down("v", 1.2), Action::exportViralReel);
    EXPECT_EQ(router.activeKeys(), Keys{"v"});
}

TEST_F(OrvaneMacInputRouterTest, LowerCasesWithTheFullUnicodeMapping) {
    EXPECT_EQ(down("\xC4\xB0", 1.0), std::nullopt);  // İ lowers to i + combining dot above
    EXPECT_EQ(router.activeKeys(), Keys{"i\xCC\x87"});
    EXPECT_EQ(down("i", 1.0), std::nullopt);  // a different key, not inside İ's window
    EXPECT_EQ(router.activeKeys(), (Keys{"i", "i\xCC\x87"}));
}

TEST_F(OrvaneMacInputRouterTest, DebounceIsSettable) {
    EXPECT_DOUBLE_EQ(router.debounceSeconds(), 0.14);
    router.setDebounceSeconds(1.0);
    EXPECT_EQ(down("1", 0.0), Action::switchPreset1);
    EXPECT_EQ(down("1", 0.5), std::nullopt);
    router.setDebounceSeconds(0.0);
    EXPECT_EQ(down("1", 0.5), Action::switchPreset1);
    EXPECT_EQ(down("1", 0.5), Action::switchPreset1);
}

// An infinite stamp, once stored, would drop the key for good; a NaN would disable its window.
TEST_F(OrvaneMacInputRouterTest, NonFiniteTimesAreDroppedWithoutState) {
    for (double bad :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(down("r", bad), std::nullopt);
    }
    EXPECT_TRUE(router.activeKeys().empty());
    EXPECT_EQ(down("r", 1.0), Action::resetCameraOrbit);
    EXPECT_EQ(down("r", 1.05), std::nullopt);
}
