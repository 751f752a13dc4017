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

// The time a test sets, for a player whose output draws audio only when the test pulls it.
std::int64_t testNow = 0;
std::int64_t testClock() {
    return testNow;
}

TEST(FoleyLateness, PlaysThatCouldNotBeHeardOnTimeAreDroppedNotBurstOut) {
    const auto output = orvane::platform::AudioOutput::offline();
    OrvaneSoundFab3Foley foley(*output, &testClock);
    constexpr std::int64_t ms = 1'000'000;
    // Draws `millis` of audio in 10 ms blocks, as a device does, with the clock following.
    const auto draw = [&](int millis) {
        std::vector<float> all;
        for (int block = 0; block < millis / 10; ++block) {
            std::vector<float> out(441 * 2);
            output->render(out);
            all.insert(all.end(), out.begin(), out.end());
            testNow += 10 * ms;
        }
        return all;
    };
    // How many thumps sound in `out`: stretches as loud as a dry thump's start, one thump apart.
    const std::size_t n = foley.pools()[6][0].frames();
    const auto thumps = [&](const std::vector<float>& out) {
        const auto energy = [&](std::size_t from) {
            double e = 0;
            for (std::size_t j = from; j < from + n / 4 && 2 * j < out.size(); ++j)
                e += double(out[2 * j]) * out[2 * j];
            return e;
        };
        double dry = 0;
        for (std::size_t j = 0; j < n / 4; ++j)
            dry += double(foley.pools()[6][0].left[j]) * foley.pools()[6][0].left[j];
        int count = 0;
        for (std::size_t from = 0; 2 * from < out.size(); from += n)
            count += energy(from) > 0.3 * dry ? 1 : 0;
        return count;
    };
    const int thumpMillis = static_cast<int>(n * 1000 / 44'100) + 10;

    testNow = 1000 * ms;
    foley.play(SoundFab3FoleyCue::subBassThump);
    EXPECT_EQ(thumps(draw(thumpMillis)), 1);
    // The device goes away for two seconds: the ten plays made meanwhile are late by the time it
    // returns; the one made just before it returns is not.
    for (int i = 0; i < 10; ++i)
        foley.play(SoundFab3FoleyCue::subBassThump);
    testNow += 2000 * ms;
    foley.play(SoundFab3FoleyCue::subBassThump);
    testNow += 100 * ms;
    EXPECT_EQ(thumps(draw(12 * thumpMillis)), 1);

    // While the audio keeps being drawn, plays queued together wait their turn and all sound,
    // however long the queue takes to play.
    for (int i = 0; i < 6; ++i)
        foley.play(SoundFab3FoleyCue::subBassThump);
    EXPECT_EQ(thumps(draw(8 * thumpMillis)), 6);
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
