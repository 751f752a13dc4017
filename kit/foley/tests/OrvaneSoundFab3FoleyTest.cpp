#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foley/OrvaneSoundFab3Foley.h"

namespace {

// The player against an output with no device: the test pulls the blocks itself.
class FoleyPlayerTest : public testing::Test {
protected:
    std::unique_ptr<orvane::platform::AudioOutput> output_ =
        orvane::platform::AudioOutput::offline();
    OrvaneSoundFab3Foley foley_{*output_};

    std::vector<float> pull(std::size_t frames) {
        std::vector<float> out(frames * 2);
        output_->render(out);
        return out;
    }
};

TEST_F(FoleyPlayerTest, EachCueRotatesThroughItsVariantsWithItsOwnCursor) {
    using enum SoundFab3FoleyCue;
    EXPECT_FALSE(foley_.roundRobinCursor(timberStep));
    for (std::size_t i = 1; i <= 5; ++i) {
        foley_.play(timberStep, OrvaneHapticSignature::softClick);
        EXPECT_EQ(foley_.roundRobinCursor(timberStep), (i - 1) % 4 + 1) << "play " << i;
        if (i == 2) foley_.play(rainRoof);
    }
    EXPECT_EQ(foley_.roundRobinCursor(rainRoof), 1u);
}

TEST_F(FoleyPlayerTest, MutedPlayBuildsNoGraphAndLeavesTheCursor) {
    foley_.isMuted = true;
    foley_.play(SoundFab3FoleyCue::subBassThump, OrvaneHapticSignature::beatPulse);
    EXPECT_FALSE(foley_.hasOutputGraph());
    EXPECT_FALSE(foley_.roundRobinCursor(SoundFab3FoleyCue::subBassThump));
    EXPECT_EQ(pull(512), std::vector<float>(1024, 0.0f));
}

TEST_F(FoleyPlayerTest, SpaceSetBeforeTheFirstPlayTunesTheGraphItMakes) {
    foley_.setAcousticSpace(SoundFabAcousticSpace::muffledInterior);
    EXPECT_FALSE(foley_.hasOutputGraph());
    EXPECT_EQ(foley_.acousticSpace(), SoundFabAcousticSpace::muffledInterior);
    foley_.play(SoundFab3FoleyCue::uiGlassConfirm);
    EXPECT_EQ(foley_.graphSpace(), SoundFabAcousticSpace::muffledInterior);
    foley_.setAcousticSpace(SoundFabAcousticSpace::concertArena);
    EXPECT_EQ(foley_.graphSpace(), SoundFabAcousticSpace::concertArena);
}

// With the reverb fully dry the room is just the low-pass; at the open space's 15.6 kHz corner a
// 92 Hz thump passes almost unchanged, so the output shows where each queued buffer starts.
TEST_F(FoleyPlayerTest, QueuedBuffersPlayOneAfterAnotherThenTheReverbTailRings) {
    foley_.setAcousticSpace(SoundFabAcousticSpace::outdoorOpen);
    foley_.play(SoundFab3FoleyCue::subBassThump);
    foley_.play(SoundFab3FoleyCue::subBassThump);
    const std::size_t n = 15876;
    const auto out = pull(2 * n + 44100);
    const auto& first = foley_.pools()[6][0];
    const auto& second = foley_.pools()[6][1];
    // Compare the envelope energy of each stretch with its dry buffer.
    const auto energy = [&](std::size_t from, std::size_t frames) {
        double e = 0;
        for (std::size_t j = from; j < from + frames; ++j)
            e += double(out[2 * j]) * out[2 * j];
        return e;
    };
    const auto dryEnergy = [](const FoleyBuffer& b) {
        double e = 0;
        for (const float v : b.left)
            e += double(v) * v;
        return e;
    };
    EXPECT_NEAR(energy(0, n), dryEnergy(first), 0.2 * dryEnergy(first));
    EXPECT_NEAR(energy(n, n), dryEnergy(second), 0.2 * dryEnergy(second));
    // After both dry buffers: a decaying tail, then silence.
    EXPECT_GT(energy(2 * n, 4410), 1e-6);
    EXPECT_LT(energy(2 * n + 22050, 4410), energy(2 * n, 4410));
}

TEST_F(FoleyPlayerTest, TheMuffledSpaceTakesTheHighBandOut) {
    const auto highBand = [&](SoundFabAcousticSpace space) {
        auto output = orvane::platform::AudioOutput::offline();
        OrvaneSoundFab3Foley foley(*output);
        foley.setAcousticSpace(space);
        foley.play(SoundFab3FoleyCue::watchEscapement);  // 3.2 and 2.4 kHz tones
        std::vector<float> out(2 * 9702);
        output->render(out);
        double e = 0;
        for (std::size_t j = 2; j < out.size(); j += 2) {
            const double d = out[j] - out[j - 2];  // first difference: a crude high-pass
            e += d * d;
        }
        return e;
    };
    EXPECT_LT(highBand(SoundFabAcousticSpace::muffledInterior),
              0.05 * highBand(SoundFabAcousticSpace::outdoorOpen));
}

}  // namespace
