/*
 * Drives the stage coordinator without a renderer: the tests change a store, call syncVisuals or
 * frameTick, and read the scene graph back through the coordinator's accessors. The console tests
 * turn a channel frame into levels, then into a look that the store hands to the coordinator. The
 * last tests cover the clock that picks which view may advance the store's time, first with plain
 * objects, then with real scene views. Many floats are compared exactly, so reordering a sum can
 * fail a test.
 */
#include "TarvelStageCoordinator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "TarvelSceneView.h"
#include "TarvelStageClock.h"
#include "TarvelStore.h"
#include "realism/OrvaneSceneKitRealism.h"

using namespace orvane::scene;

namespace {

// A stand-in model: one node per load, so loads can be counted and placed.
struct CountingLoader {
    std::map<std::string, int> loads;
    TarvelStageCoordinator::ModelLoader loader() {
        return [this](std::string_view name) {
            ++loads[std::string(name)];
            return Node::make(std::string(name));
        };
    }
};

class Stage : public testing::Test {
protected:
    // Declaration order matters: stage is built from store and from a function that points back
    // into models. Members are destroyed in reverse, so the coordinator goes before both.
    TarvelStore store{nullptr};
    CountingLoader models;
    TarvelStageCoordinator stage{store, models.loader()};
    void SetUp() override { stage.buildScene(); }

    std::vector<Vec3> stackPositions() const {
        std::vector<Vec3> positions;
        for (const auto& stack : stage.subStacksRoot()->children())
            positions.push_back(stack->position);
        return positions;
    }
};

TEST_F(Stage, BuildsTheFixedGraphInOrder) {
    const auto& nodes = stage.scene().rootNode()->children();
    // One camera, three lights, four boxes, two models, the root of the sub stacks and six beam
    // heads make 17. The indexes below depend on this order.
    ASSERT_EQ(nodes.size(), 4u + 4u + 2u + 1u + 6u);
    EXPECT_EQ(stage.scene().background, (Color{0.03, 0.04, 0.09, 1}));

    const auto& camera = nodes[0];
    ASSERT_TRUE(camera->camera);
    EXPECT_EQ(camera->camera->fieldOfView, 46.0);
    EXPECT_EQ(camera->camera->zNear, 0.1);
    EXPECT_EQ(camera->camera->zFar, 140.0);
    EXPECT_EQ(camera->position, (Vec3{6.2f, 4.4f, 12.2f}));

    EXPECT_EQ(nodes[1]->light, stage.stageWashLight());
    EXPECT_EQ(nodes[1]->position, (Vec3{0, 4.4f, 1.8f}));
    const auto& key = *nodes[2]->light;
    EXPECT_EQ(key.type, LightType::directional);
    EXPECT_EQ(key.intensity, 520.0);
    EXPECT_TRUE(key.castsShadow);
    EXPECT_EQ(key.shadowMode, ShadowMode::forward);
    EXPECT_EQ(nodes[3]->name, std::string(OrvaneSceneKitRealism::bounceLightNodeName));
    EXPECT_EQ(nodes[3]->light->intensity, 260.0);

    // The centres follow from the heights: the deck is 0.65 high and centred at 0.325, so it
    // stands on y = 0 with its top at 0.65, where the models are placed. The floor, 0.1 thick and
    // centred at -0.05, has its upper face at y = 0.
    const struct {
        const char* what;
        Box box;
        Vec3 position;
    } boxes[] = {{"the deck", {9.6f, 0.65f, 5.2f, 0.04f}, {0, 0.325f, 0}},
                 {"the deck's light strip", {9.5f, 0.06f, 0.06f, 0.01f}, {0, 0.62f, 2.61f}},
                 {"the floor", {24, 0.1f, 24, 0}, {0, -0.05f, 0}},
                 {"the backdrop", {6.4f, 3.1f, 0.12f, 0.03f}, {0, 2.55f, -2.05f}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& node = nodes[4 + i];
        EXPECT_EQ(std::get<Box>(node->geometry->shape), boxes[i].box) << boxes[i].what;
        EXPECT_EQ(node->position, boxes[i].position) << boxes[i].what;
    }
    const auto& deck = *nodes[4]->geometry->materials[0];
    EXPECT_TRUE(std::holds_alternative<QImage>(deck.baseColor));
    EXPECT_TRUE(std::holds_alternative<QImage>(deck.normalMap));
    EXPECT_EQ(nodes[5]->geometry->materials[0]->lightingModel, LightingModel::constant);
    EXPECT_EQ(std::get<double>(nodes[6]->geometry->materials[0]->roughness), 0.25);
    EXPECT_EQ(nodes[7]->geometry->materials[0], stage.backdropMat());
    EXPECT_EQ(stage.backdropMat()->lightingModel, LightingModel::constant);

    EXPECT_EQ(nodes[8]->name, "fab_tl_truss_arch");
    EXPECT_EQ(nodes[8]->position, (Vec3{0, 0.65f, -0.25f}));
    EXPECT_EQ(nodes[9]->name, "fab_tl_dj_booth");
    EXPECT_EQ(nodes[9]->position, (Vec3{0, 0.65f, 0.85f}));
    EXPECT_EQ(nodes[10], stage.subStacksRoot());

    for (std::size_t i = 0; i < 6; ++i) {
        const auto& head = nodes[11 + i];
        EXPECT_EQ(head, stage.beamNodes()[i]);
        EXPECT_EQ(head->position, (Vec3{static_cast<float>(i) - 2.5f, 4.55f, -0.25f}));
        ASSERT_EQ(head->children().size(), 1u);
        const auto& cone = head->children()[0];
        // The cone hangs 2.7 below the head, half its length of 5.4, so that a turn of the head
        // swings the beam about the head and not about the cone's middle.
        EXPECT_EQ(cone->position, (Vec3{0, -2.7f, 0}));
        EXPECT_EQ(std::get<Cone>(cone->geometry->shape), (Cone{0.07f, 0.85f, 5.4f}));
        const auto& material = *cone->geometry->materials[0];
        EXPECT_EQ(&material, stage.beamMats()[i].get());
        EXPECT_EQ(material.lightingModel, LightingModel::constant);
        EXPECT_EQ(material.blendMode, BlendMode::add);
        EXPECT_FALSE(material.writesToDepthBuffer);
        EXPECT_TRUE(material.doubleSided);
    }
}

// No sync is called here: buildScene has already run the first one, with the store's defaults of
// two pairs, 0.68 haze and time 0.
TEST_F(Stage, FirstSyncPlacesTwoPairsAndSetsTheRestingValues) {
    // Counted from 0, pair p stands at x = -(2.65 + 1.12p) and then +(2.65 + 1.12p), with z = 0.65
    // - 0.45p. The second pair gives 3.77 and 0.2. The fourth, in the next test, gives 6.01 and
    // -0.7.
    EXPECT_EQ(stackPositions(), (std::vector<Vec3>{{-2.65f, 0.65f, 0.65f},
                                                   {2.65f, 0.65f, 0.65f},
                                                   {-3.77f, 0.65f, 0.65f - 0.45f},
                                                   {3.77f, 0.65f, 0.65f - 0.45f}}));
    EXPECT_EQ(stage.subStacksRoot()->children()[0]->eulerAngles, (Vec3{0, 0.18f, 0}));
    EXPECT_EQ(stage.subStacksRoot()->children()[1]->eulerAngles, (Vec3{0, -0.18f, 0}));
    EXPECT_EQ(models.loads["fab_tl_line_array"], 4);
    EXPECT_EQ(std::get<Color>(stage.beamMats()[0]->baseColor).a, 0.34 * 0.68);
    EXPECT_EQ(stage.stageWashLight()->intensity, 780.0);
    EXPECT_EQ(stage.beamNodes()[0]->eulerAngles, (Vec3{0.32f, 0, 0.34f}));
    // Head 1 is 0.65 further along the sway than head 0. Head 0 is at phase 0, where the sine is 0
    // and the cosine 1, hence its plain 0.32 and 0.34.
    const float t = 0.65f;
    EXPECT_EQ(stage.beamNodes()[1]->eulerAngles,
              (Vec3{0.32f + 0.18f * std::sin(t), 0, 0.34f * std::cos(0.8f * t)}));
}

TEST_F(Stage, PairCountsPlaceStacksAndOnlyAChangeReloads) {
    store.setSubStackPairs(4);
    stage.syncVisuals();
    const auto positions = stackPositions();
    ASSERT_EQ(positions.size(), 8u);
    EXPECT_FLOAT_EQ(positions[7].x, 6.01f);
    EXPECT_FLOAT_EQ(positions[7].z, -0.7f);
    store.setSubStackPairs(1);
    stage.syncVisuals();
    EXPECT_EQ(stackPositions(), (std::vector<Vec3>{{-2.65f, 0.65f, 0.65f}, {2.65f, 0.65f, 0.65f}}));
    // Taken after the last change of the pair count, so that any further load comes from the cue
    // change alone.
    const int loads = models.loads["fab_tl_line_array"];
    store.selectCue(StageLightingCue::ultravioletClub);
    stage.syncVisuals();
    EXPECT_EQ(models.loads["fab_tl_line_array"], loads);
}

TEST_F(Stage, CuesRecolourBeamsBackdropAndWash) {
    const struct {
        StageLightingCue cue;
        Color a, b, backdrop, wash;
    } cases[] = {
        {StageLightingCue::cyanStrobe,
         {0.08, 0.92, 1.0},
         {1.0, 0.16, 0.78},
         {0.1, 0.3, 0.56},
         {0.2, 0.86, 1.0}},
        {StageLightingCue::goldenSpot,
         {1.0, 0.78, 0.24},
         {1.0, 0.94, 0.72},
         {0.38, 0.24, 0.08},
         {1.0, 0.8, 0.36}},
        {StageLightingCue::ultravioletClub,
         {0.58, 0.2, 1.0},
         {0.12, 0.96, 0.72},
         {0.22, 0.08, 0.42},
         {0.65, 0.3, 1.0}},
    };
    for (const auto& c : cases) {
        store.selectCue(c.cue);
        stage.syncVisuals();
        for (std::size_t i = 0; i < 6; ++i) {
            // Even heads take the cue's first colour and odd heads its second; the alpha depends
            // on haze and pulse, which a cue leaves alone.
            Color expected = i % 2 ? c.b : c.a;
            expected.a = 0.34 * 0.68;
            EXPECT_EQ(std::get<Color>(stage.beamMats()[i]->baseColor), expected);
        }
        EXPECT_EQ(std::get<Color>(stage.backdropMat()->baseColor), c.backdrop);
        EXPECT_EQ(stage.stageWashLight()->color, c.wash);
    }
}

TEST_F(Stage, BeamAlphaIsCappedAndFloored) {
    const auto alpha = [&] { return std::get<Color>(stage.beamMats()[1]->baseColor).a; };
    // At 120 BPM a beat lasts 0.5 s: the pulse peaks at 0.25 s and is 0 from 0.5 s to 1 s, so the
    // two times below give its extremes.
    store.setBpm(120.0);
    store.setSimTime(0.25f);  // the pulse's peak
    store.setHazeDensity(1.0);
    stage.syncVisuals();
    EXPECT_EQ(alpha(), 0.36);
    EXPECT_NEAR(stage.stageWashLight()->intensity, 1200.0, 1e-3);
    store.setSimTime(0.75f);  // at rest
    store.setHazeDensity(0.1);
    stage.syncVisuals();
    EXPECT_EQ(alpha(), 0.14);
    // A NaN haze must not reach the material: it ends at the cap even though the pulse is at rest.
    store.setHazeDensity(std::nan(""));
    stage.syncVisuals();
    EXPECT_EQ(alpha(), 0.36);
}

TEST_F(Stage, FrameTicksClampTheirDuration) {
    // The first tick has no earlier time to measure from and counts as one frame at 60 Hz. Later
    // gaps are held between 0.004 and 0.033 s: 0.5 s becomes 0.033 and 0.001 s becomes 0.004.
    stage.frameTick(100.0, true);
    EXPECT_EQ(store.simTime(), 1.0f / 60.0f);
    stage.frameTick(100.5, true);
    EXPECT_EQ(store.simTime(), 1.0f / 60.0f + 0.033f);
    stage.frameTick(100.501, true);
    EXPECT_EQ(store.simTime(), 1.0f / 60.0f + 0.033f + 0.004f);
    const float before = store.simTime();
    stage.frameTick(100.52, false);
    EXPECT_EQ(store.simTime(), before);
}

// The look of a console that sends every channel of the patch at `level`, with the heads'
// pan and tilt levels given.
TarvelDmxRigLook consoleLook(std::uint8_t level, std::uint8_t pan, std::uint8_t tilt) {
    // Each head has six channels in a row, pan first and tilt second, so head 2 has its pan at 12
    // and its tilt at 13.
    std::vector<std::uint8_t> frame(TarvelDmxPatch::footprint, level);
    for (int head = 0; head < 6; ++head) {
        frame[static_cast<std::size_t>(6 * head)] = pan;
        frame[static_cast<std::size_t>(6 * head + 1)] = tilt;
    }
    TarvelDmxLevels levels;
    levels.apply(frame, 1);
    return TarvelDmxRigLook::from(levels);
}

float distance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// An unturned beam points along the head's own -y, the side on which its cone hangs; the head's
// orientation turns that into a scene direction.
Vec3 beamDirection(const Node& head) {
    return head.orientation().rotate({0.0f, -1.0f, 0.0f});
}

// Runs the stage for `seconds` of frames at 60 Hz from renderer time `start`.
double runFrames(TarvelStageCoordinator& stage, double start, double seconds) {
    // The returned time is the first one not yet played, so passing it as the next start keeps the
    // frames 1/60 s apart.
    double time = start;
    for (; time < start + seconds; time += 1.0 / 60)
        stage.frameTick(time, true);
    return time;
}

TEST_F(Stage, AConsoleColoursTheRigAndItsDimmersScaleTheBeams) {
    struct Case {
        const char* what;
        std::uint8_t red, dimmer, haze;
        double beamAlpha, washIntensity;
    };
    // Dimmed out gives 0, so the 0.14 floor of the cue's beams does not hold for a console.
    // Without haze the alpha is 0.12 + 0.34 * 0.2 = 0.188. The wash reaches 1200 with the pulse at
    // rest, where a cue gives 780: the dimmer sets it, not the beat.
    const Case cases[] = {
        {"red, full, full haze", 255, 255, 255, 0.36, 1200.0},
        {"red, dimmed out", 255, 0, 255, 0.0, 0.0},
        {"half red, full, no haze", 128, 255, 0, 0.12 + 0.34 * 0.2, 1200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> frame(TarvelDmxPatch::footprint, 0);
        for (int head = 0; head < 6; ++head) {
            frame[static_cast<std::size_t>(6 * head + 2)] = c.dimmer;
            frame[static_cast<std::size_t>(6 * head + 3)] = c.red;
        }
        // After the 36 head channels come the wash's dimmer and red, then the backdrop's red at 40
        // and the haze at 43.
        frame[36] = c.dimmer;
        frame[37] = c.red;
        frame[40] = c.red;
        frame[43] = c.haze;
        TarvelDmxLevels levels;
        levels.apply(frame, 1);
        store.setDmxLook(TarvelDmxRigLook::from(levels));
        stage.syncVisuals();
        const double red = c.red / 255.0;
        for (const auto& material : stage.beamMats()) {
            const auto color = std::get<Color>(material->baseColor);
            EXPECT_EQ(color.r, red);
            EXPECT_EQ(color.g, 0.0);
            EXPECT_NEAR(color.a, c.beamAlpha, 1e-12);
        }
        EXPECT_EQ(stage.stageWashLight()->color, (Color{red, 0, 0, 1}));
        EXPECT_DOUBLE_EQ(stage.stageWashLight()->intensity, c.washIntensity);
        EXPECT_EQ(std::get<Color>(stage.backdropMat()->baseColor), (Color{red, 0, 0, 1}));
    }
    // Without the console's look the cue's colours are back.
    store.setDmxLook(std::nullopt);
    stage.syncVisuals();
    EXPECT_EQ(stage.stageWashLight()->color, (Color{0.2, 0.86, 1.0, 1}));
    EXPECT_EQ(std::get<Color>(stage.beamMats()[0]->baseColor).r, 0.08);
}

// Pan turns about the vertical with 128 facing the audience (+z); tilt swings from straight
// down. The heads move there through their yokes, from where the cue left them.
TEST_F(Stage, ConsolePanAndTiltAimTheBeams) {
    struct Case {
        const char* what;
        std::uint8_t pan, tilt;
        Vec3 direction;
    };
    // For pan, 64 steps are a quarter turn, so 192 faces +x, 64 faces -x, and 0 and 255 both end
    // about half a turn away. For tilt, 255 is level on the side that pan faces and 0 level on the
    // opposite side. At tilt 128 the pan makes no difference.
    const Case cases[] = {
        {"centred: straight down", 128, 128, {0, -1, 0}},
        {"level, facing the audience", 128, 255, {0, 0, 1}},
        {"level the other way: upstage", 128, 0, {0, 0, -1}},
        {"a quarter turn one way", 192, 255, {1, 0, 0}},
        {"a quarter turn the other", 64, 255, {-1, 0, 0}},
        {"a half turn one way: upstage", 0, 255, {0, 0, -1}},
        {"a half turn the other: upstage", 255, 255, {0, 0, -1}},
        {"panned, untilted: straight down", 0, 128, {0, -1, 0}},
    };
    double time = runFrames(stage, 10.0, 0.1);
    const Vec3 before = beamDirection(*stage.beamNodes()[2]);
    store.setDmxLook(consoleLook(255, 128, 128));
    stage.frameTick(time += 1.0 / 60, true);
    const Vec3 taken = beamDirection(*stage.beamNodes()[2]);
    EXPECT_LT(distance(taken, before), 0.02f) << "the beams jumped when the console took over";

    for (const Case& c : cases) {
        store.setDmxLook(consoleLook(255, c.pan, c.tilt));
        // Each case starts from the pose the previous one ended in, so 2.5 s has to be enough for
        // the longest move. The 0.03 below allows about 1.7 degrees, as 255 is only 127 steps from
        // the centre, not 128.
        time = runFrames(stage, time, 2.5);
        for (const auto& head : stage.beamNodes()) {
            const Vec3 d = beamDirection(*head);
            EXPECT_LT(distance(d, c.direction), 0.03f)
                << c.what << ": pan " << int(c.pan) << " tilt " << int(c.tilt) << ": " << d.x
                << ", " << d.y << ", " << d.z;
        }
    }
}

TEST(StageWithoutModels, ShowsTheFixedStageAndNoStacks) {
    TarvelStore store{nullptr};
    TarvelStageCoordinator stage(store, [](std::string_view) { return nullptr; });
    stage.buildScene();
    store.setSubStackPairs(4);
    stage.syncVisuals();
    // Two fewer than in the full graph: the truss arch and the booth are left out when their loads
    // return null.
    EXPECT_EQ(stage.scene().rootNode()->children().size(), 4u + 4u + 1u + 6u);
    EXPECT_TRUE(stage.subStacksRoot()->children().empty());
}

// Which view keeps the rig's clock, for three open views (oldest first) on screen or not.
TEST(StageClock, TheOldestViewOnScreenAdvancesTheSharedTime) {
    struct Case {
        const char* what;
        std::array<bool, 3> showing;
        int keeper;  // -1: no view advances the rig
    };
    const Case cases[] = {
        {"all on screen", {true, true, true}, 0},
        {"the oldest off screen", {false, true, true}, 1},
        {"only the newest on screen", {false, false, true}, 2},
        {"the middle one off screen", {true, false, true}, 0},
        {"only the middle one on screen", {false, true, false}, 1},
        {"none on screen", {false, false, false}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TarvelStageClock clock;
        QObject views[3];
        std::array<bool, 3> showing = c.showing;
        for (std::size_t i = 0; i < 3; ++i)
            clock.join(&views[i], [&showing, i] { return showing[i]; });
        // A keeper of -1 equals no index, so the last case expects false from every view.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(clock.steps(&views[i]), i == c.keeper)
                << "view " << i << " with " << c.showing[0] << c.showing[1] << c.showing[2];
    }
}

TEST(StageClock, TheNextViewOnScreenTakesOverWhenTheKeeperGoes) {
    TarvelStageClock clock;
    QObject first, second;
    bool firstShowing = true;
    // Captured by reference: the test flips firstShowing later and expects the clock to notice
    // without another join.
    clock.join(&first, [&] { return firstShowing; });
    clock.join(&second, [] { return true; });

    // Two windows ticking every frame advance the rig once per frame, not twice.
    TarvelStore store{nullptr};
    TarvelStageCoordinator a(store, {}), b(store, {});
    const auto frames = [&](int from, int count) {
        // Both stages tick at the same renderer time, and the second call goes on from frame 10,
        // so neither sees a gap. The stage that does not keep the clock still ticks, and its first
        // step after taking over is one frame long.
        for (int frame = from; frame < from + count; ++frame) {
            const double time = 10.0 + frame / 60.0;
            a.frameTick(time, clock.steps(&first));
            b.frameTick(time, clock.steps(&second));
        }
    };
    frames(0, 10);
    EXPECT_NEAR(store.simTime(), 10.0f / 60.0f, 1e-5f);

    // The first window is minimised: the second keeps the rig going at the same rate.
    firstShowing = false;
    frames(10, 10);
    EXPECT_NEAR(store.simTime(), 20.0f / 60.0f, 1e-5f);
    EXPECT_TRUE(clock.steps(&second));

    // Shown again, it takes the clock back; closed, it leaves it to the second for good.
    firstShowing = true;
    EXPECT_TRUE(clock.steps(&first));
    EXPECT_FALSE(clock.steps(&second));
    clock.leave(&first);
    EXPECT_TRUE(clock.steps(&second));
}

// Views join the application's clock for their lifetime; one without a window on screen never
// keeps it.
TEST(StageClock, ViewsWithoutAWindowOnScreenDoNotAdvanceTheRig) {
    // Held by pointer so that it can be destroyed while the second view lives; the last query must
    // work without it.
    auto first = std::make_unique<TarvelSceneView>();
    TarvelSceneView second;
    EXPECT_FALSE(first->isShowing());
    EXPECT_FALSE(first->stepsStore());
    EXPECT_FALSE(second.stepsStore());
    first.reset();
    EXPECT_FALSE(second.stepsStore());
}

}  // namespace
