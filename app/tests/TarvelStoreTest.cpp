/*
 * Checks the rig's store on its own: defaults, clamping, change signals, banners, sounds and
 * blueprints. The tests make fresh stores, call their actions and read back the values and the
 * status banner, with signal spies where the number of notifications matters. The sound engine is
 * shared by the whole process, so its cursors are compared with their value from before the
 * action. A saved blueprint is read back through a second sync object, after the store's own
 * workspace has been flushed.
 */
#include "TarvelStore.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "blueprint/OrvaneUGCShareCodec.h"
#include "foley/OrvaneSoundFab3Foley.h"
#include "livesync/OrvaneBonjourBridge.h"
#include "workspace/OrvaneCloudWorkspaceSync.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The bonjour flag is true, so applying this blueprint also tests that a received flag leaves the
// live sync off.
Orvane3DBlueprint blueprintWith(std::string preset, std::map<std::string, double> parameters) {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, "Peer Rig", std::move(preset),
                             std::move(parameters), {{"bonjour", true}}, {});
}

// The foley cursor after `plays` more plays of a cue: it counts up through the cue's pool of
// variants and wraps.
std::size_t cursorAfter(SoundFab3FoleyCue cue, std::size_t before, int plays) {
    // The cursor runs from 1 to the pool's size: with three variants it goes 0, 1, 2, 3, 1, where
    // 0 stands for a cue not played yet. The pool must not be empty, as its size is the divisor.
    const std::size_t variants =
        OrvaneSoundFab3Foley::shared().pools()[SoundFab3FoleyCues::index(cue)].size();
    for (int i = 0; i < plays; ++i)
        before = before % variants + 1;
    return before;
}

// Returns nothing if the ledger has no stage_latest entry, otherwise the result of decoding its
// share code. Flush the store's workspace first, or the entry may be missing or old.
std::optional<Orvane3DBlueprint> savedStageLatest() {
    const auto ledger = OrvaneCloudWorkspaceSync(OrvaneAppID::halvory).currentLedger();
    const auto it = ledger.savedBlueprintsByID.find("stage_latest");
    if (it == ledger.savedBlueprintsByID.end()) return std::nullopt;
    return OrvaneUGCShareCodec::decode(it->second);
}

TEST(TarvelStore, StartsWithTheFestivalRig) {
    TarvelStore store{nullptr};
    EXPECT_EQ(store.cue(), StageLightingCue::cyanStrobe);
    EXPECT_EQ(store.subStackPairs(), 2);
    EXPECT_EQ(store.bpm(), 128.0);
    EXPECT_EQ(store.hazeDensity(), 0.68);
    EXPECT_FALSE(store.bonjourSyncActive());
    EXPECT_EQ(store.simTime(), 0.0f);
    EXPECT_EQ(store.statusBanner(), QStringLiteral("Main Festival Rig · 116 dB SPL · 128 BPM"));
    EXPECT_EQ(store.estimatedSPLdB(), 114);
    EXPECT_EQ(store.totalFixtures(), 10);
    EXPECT_EQ(store.beatPulse01(), 0.0f);
    EXPECT_EQ(store.bonjourBridge(), store.bonjourBridge());
    EXPECT_FALSE(store.bonjourBridge()->isHosting());
}

TEST(TarvelStore, StepClampsTheFrameAndAlwaysNotifies) {
    // step holds each frame between 0.004 and 0.033 s. NaN needs its own case because it fails
    // every ordered comparison; it must end at the ceiling and not spoil the running sum.
    const struct {
        const char* what;
        float dt, advance;
    } cases[] = {
        {"a stall, clamped down", 1.0f, 0.033f},
        {"no time, raised to the floor", 0.0f, 0.004f},
        {"negative, raised to the floor", -3.0f, 0.004f},
        {"a 60 Hz frame", 0.016f, 0.016f},
        {"the ceiling itself", 0.033f, 0.033f},
        {"not a number, taken as the ceiling", std::numeric_limits<float>::quiet_NaN(), 0.033f}};
    for (const auto& c : cases) {
        TarvelStore store{nullptr};
        QSignalSpy spy(&store, &TarvelStore::simTimeChanged);
        store.step(c.dt);
        EXPECT_EQ(store.simTime(), c.advance) << c.what;
        EXPECT_EQ(spy.count(), 1);
    }
    // A step too small to change a large sum still notifies.
    TarvelStore store{nullptr};
    // Floats near 1e9 are 64 apart, so adding 0.004 leaves the sum as it was.
    store.setSimTime(1e9f);
    QSignalSpy spy(&store, &TarvelStore::simTimeChanged);
    store.step(0.004f);
    EXPECT_EQ(store.simTime(), 1e9f);
    EXPECT_EQ(spy.count(), 1);
}

TEST(TarvelStore, AssignmentsNotifyOnlyRealChangesAndNaNAlwaysCounts) {
    TarvelStore store{nullptr};
    QSignalSpy bpm(&store, &TarvelStore::bpmChanged);
    QSignalSpy haze(&store, &TarvelStore::hazeDensityChanged);
    QSignalSpy pairs(&store, &TarvelStore::subStackPairsChanged);
    QSignalSpy banner(&store, &TarvelStore::statusBannerChanged);
    store.setBpm(128.0);
    store.setHazeDensity(0.68);
    store.setSubStackPairs(2);
    EXPECT_EQ(bpm.count() + haze.count() + pairs.count(), 0);
    // NaN is unequal to itself, so the second write counts as a change too, and 175 after it makes
    // three.
    store.setBpm(nan);
    store.setBpm(nan);
    store.setHazeDensity(nan);
    EXPECT_EQ(bpm.count(), 2);
    EXPECT_EQ(haze.count(), 1);
    store.setBpm(175.0);
    EXPECT_EQ(bpm.count(), 3);
    // Slider writes leave the banner alone.
    EXPECT_EQ(banner.count(), 0);
}

TEST(TarvelStore, BeatPulseRisesOverOneBeatAndRestsOverTheNext) {
    TarvelStore store{nullptr};
    // A beat lasts 60 / 120 = 0.5 s: the pulse swells and falls within it, then stays 0 until 1 s.
    // A NaN tempo gives 0, so it does not spread into values built on the pulse.
    store.setBpm(120.0);
    store.setSimTime(0.0f);
    EXPECT_EQ(store.beatPulse01(), 0.0f);
    store.setSimTime(0.25f);
    EXPECT_NEAR(store.beatPulse01(), 1.0f, 1e-6f);
    for (const float t : {0.51f, 0.75f, 0.99f}) {
        store.setSimTime(t);
        EXPECT_EQ(store.beatPulse01(), 0.0f) << t;
    }
    store.setBpm(nan);
    EXPECT_EQ(store.beatPulse01(), 0.0f);
}

TEST(TarvelStore, SpawnsCycleOneToFourWithTheirBanners) {
    TarvelStore store{nullptr};
    auto& foley = OrvaneSoundFab3Foley::shared();
    // The cursor may have no value before the cue's first play in this process; 0 then makes
    // cursorAfter start at 1.
    const auto before = foley.roundRobinCursor(SoundFab3FoleyCue::subBassThump).value_or(0);
    // Starting from two pairs the count goes 3, 4, 1, 2. The banner counts stacks, two per pair,
    // and the level is 106 dB plus 4 per pair: three pairs give 6 stacks and 118 dB.
    const struct {
        std::int64_t pairs;
        const char* banner;
    } expected[] = {
        {3, "WYSIWYG Spawned 6 Dual-18\" Sub Stacks · 118 dB SPL"},
        {4, "WYSIWYG Spawned 8 Dual-18\" Sub Stacks · 122 dB SPL"},
        {1, "WYSIWYG Spawned 2 Dual-18\" Sub Stacks · 110 dB SPL"},
        {2, "WYSIWYG Spawned 4 Dual-18\" Sub Stacks · 114 dB SPL"},
    };
    for (const auto& e : expected) {
        store.spawnSubStackPair();
        EXPECT_EQ(store.subStackPairs(), e.pairs);
        EXPECT_EQ(store.statusBanner(), QString::fromUtf8(e.banner));
    }
    EXPECT_EQ(foley.roundRobinCursor(SoundFab3FoleyCue::subBassThump),
              cursorAfter(SoundFab3FoleyCue::subBassThump, before, 4));
    EXPECT_EQ(foley.acousticSpace(), SoundFabAcousticSpace::concertArena);
}

TEST(TarvelStore, SelectingTheActiveCueStillConfirmsAndRewritesTheBanner) {
    TarvelStore store{nullptr};
    // The banner cuts the tempo to a whole number and does not round: 99.9 shows as 99.
    store.setBpm(99.9);
    auto& foley = OrvaneSoundFab3Foley::shared();
    const auto before = foley.roundRobinCursor(SoundFab3FoleyCue::uiGlassConfirm).value_or(0);
    QSignalSpy cue(&store, &TarvelStore::cueChanged);
    store.selectCue(StageLightingCue::cyanStrobe);
    EXPECT_EQ(cue.count(), 0);
    EXPECT_EQ(store.statusBanner(), QStringLiteral("Cue Active: Electric Festival · 99 BPM"));
    store.selectCue(StageLightingCue::goldenSpot);
    EXPECT_EQ(cue.count(), 1);
    EXPECT_EQ(store.statusBanner(), QStringLiteral("Cue Active: Golden Arena · 99 BPM"));
    // Two selections play two confirmations, though only one of them changed the cue.
    EXPECT_EQ(foley.roundRobinCursor(SoundFab3FoleyCue::uiGlassConfirm),
              cursorAfter(SoundFab3FoleyCue::uiGlassConfirm, before, 2));
}

TEST(TarvelStore, AppliesBlueprintsWithClamping) {
    // Pairs are truncated and held to 1..4, the tempo to 80..175 and the haze to 0.1..1. So 0.5
    // pairs end as 1 and 7.9 as 4. NaN gives the lowest pair count but the highest tempo and haze.
    // A value such as 1e300 has to be limited before it becomes an integer, as converting a double
    // out of range is undefined.
    const struct {
        const char* what;
        std::map<std::string, double> parameters;
        std::int64_t pairs;
        double bpm, haze;
    } cases[] = {
        {"all above their ranges, haze below",
         {{"subPairs", 7.9}, {"bpm", 300}, {"haze", 0.01}},
         4,
         175,
         0.1},
        {"half a pair, the rest absent", {{"subPairs", 0.5}}, 1, 128, 0.68},
        {"pairs truncated, tempo below, haze above",
         {{"subPairs", 3.99}, {"bpm", 20}, {"haze", 2}},
         3,
         80,
         1.0},
        {"not a number everywhere", {{"subPairs", nan}, {"bpm", nan}, {"haze", nan}}, 1, 175, 1.0},
        {"a huge pair count", {{"subPairs", 1e300}}, 4, 128, 0.68},
        {"a hugely negative pair count", {{"subPairs", -1e300}}, 1, 128, 0.68},
        {"nothing set: the defaults", {}, 2, 128, 0.68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TarvelStore store{nullptr};
        store.applyBlueprint(blueprintWith("Golden Arena", c.parameters));
        EXPECT_EQ(store.cue(), StageLightingCue::goldenSpot);
        EXPECT_EQ(store.subStackPairs(), c.pairs);
        EXPECT_EQ(store.bpm(), c.bpm);
        EXPECT_EQ(store.hazeDensity(), c.haze);
        EXPECT_EQ(store.statusBanner(), QStringLiteral("Synced Stage Rig: Peer Rig"));
        // A received blueprint never switches the live sync on.
        EXPECT_FALSE(store.bonjourSyncActive());
    }
    TarvelStore store{nullptr};
    // Preset names are matched with their case: this one names no cue, so the store keeps the one
    // it had.
    store.applyBlueprint(blueprintWith("golden arena", {}));
    EXPECT_EQ(store.cue(), StageLightingCue::cyanStrobe);
}

TEST(TarvelStore, MakeBlueprintDescribesTheRigAndSavesItAsStageLatest) {
    TarvelStore store{nullptr};
    const Orvane3DBlueprint blueprint = store.makeBlueprint();
    EXPECT_EQ(blueprint.schemaVersion(), 1);
    EXPECT_EQ(blueprint.kind(), BlueprintSceneKind::defenseArena);
    EXPECT_EQ(blueprint.title(), "Tarvel · Electric Festival");
    EXPECT_EQ(blueprint.presetID(), "Electric Festival");
    EXPECT_EQ(blueprint.parameters(),
              (std::map<std::string, double>{{"subPairs", 2.0}, {"bpm", 128.0}, {"haze", 0.68}}));
    EXPECT_EQ(blueprint.flags(), (std::map<std::string, bool>{{"bonjour", false}}));
    EXPECT_TRUE(blueprint.nodes().empty());
    // makeBlueprint also saves; the flush brings that save to where savedStageLatest can read it.
    store.workspace().flush();
    const auto saved = savedStageLatest();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->toJSON(), blueprint.toJSON());

    // Applying it back changes nothing but the banner.
    QSignalSpy changes(&store, &TarvelStore::cueChanged);
    store.applyBlueprint(blueprint);
    EXPECT_EQ(store.subStackPairs(), 2);
    EXPECT_EQ(store.bpm(), 128.0);
    EXPECT_EQ(store.hazeDensity(), 0.68);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store.statusBanner(), QStringLiteral("Synced Stage Rig: Tarvel · Electric Festival"));
}

TEST(TarvelStore, SlidersWriteOnlyTheirSteps) {
    TarvelStore store{nullptr};
    const struct {
        const char* what;
        double dragged;
        double bpm;
    } tempos[] = {{"rounds up", 131.58, 132},       {"rounds down", 131.49, 131},
                  {"near the floor", 80.2, 80},     {"below the floor", 79.0, 80},
                  {"near the ceiling", 175.4, 175}, {"past the ceiling", 300, 175}};
    for (const auto& c : tempos) {
        store.slideTempo(c.dragged);
        EXPECT_EQ(store.bpm(), c.bpm) << c.what;
    }
    // Every haze step lands exactly on its twentieth, so the dock shows its whole percent,
    // whatever error the slider's own arithmetic brought along.
    for (int k = 4; k <= 20; ++k) {
        // Each drag misses its step by 0.004, far less than half a step of 0.025. For k = 7 it is
        // 0.346 and must give exactly 7 / 20 = 0.35; a result slightly too low could truncate to
        // 34 percent.
        const double dragged = 0.2 + (k - 4) * 0.05 + (k % 2 == 0 ? 0.004 : -0.004);
        store.slideHaze(dragged);
        EXPECT_EQ(store.hazeDensity(), k / 20.0) << dragged;
        EXPECT_EQ(std::trunc(store.hazeDensity() * 100), 5 * k) << dragged;
    }
    // The slider stops at 0.2, although a blueprint may set the haze as low as 0.1.
    store.slideHaze(0.0);
    EXPECT_EQ(store.hazeDensity(), 0.2);
    store.slideHaze(1.7);
    EXPECT_EQ(store.hazeDensity(), 1.0);
}

TEST(TarvelStore, VoiceActionsMapExactly) {
    const auto voice = [](std::string actionID) {
        VoiceCommandResolution command;
        command.actionID = std::move(actionID);
        return command;
    };
    TarvelStore store{nullptr};
    store.handleVoice(voice("mood_golden"));
    EXPECT_EQ(store.cue(), StageLightingCue::goldenSpot);
    store.handleVoice(voice("mood_strobe"));
    EXPECT_EQ(store.cue(), StageLightingCue::cyanStrobe);
    store.handleVoice(voice("add_sub_stack"));
    EXPECT_EQ(store.subStackPairs(), 3);
    // Kept to show that an unknown action changes nothing, not even the banner. Action names are
    // matched with their case, so MOOD_GOLDEN is unknown too.
    const QString banner = store.statusBanner();
    for (const char* ignored : {"MOOD_GOLDEN", "Add_Sub_Stack", "unknown", ""})
        store.handleVoice(voice(ignored));
    EXPECT_EQ(store.cue(), StageLightingCue::cyanStrobe);
    EXPECT_EQ(store.subStackPairs(), 3);
    EXPECT_EQ(store.statusBanner(), banner);
}

}  // namespace
