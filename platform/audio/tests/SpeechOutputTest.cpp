/*
 * Checks speech output in parts: the mapping from rate to words per minute, the synthesised
 * samples, and the player's cut-offs, rendered block by block through an offline output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioOutput.h"
#include "audio/EspeakSpeech.h"
#include "audio/UtterancePlayer.h"

namespace {

using namespace orvane::platform;

TEST(EspeakSpeech, RateScaleMapsAroundEspeaksNormalSpeed) {
    // The expected values fit two straight lines meeting at 0.5: 0.25 gives 80 + 95 / 2 = 127.5,
    // expected as 128, and 0.51 gives 175 + 275 * 0.02 = 180.5, expected as 181.
    const struct {
        const char* what;
        double rate;
        int wpm;
    } cases[] = {{"the slowest", 0.0, 80},           {"half way down", 0.25, 128},
                 {"the midpoint: normal", 0.5, 175}, {"just above it", 0.51, 181},
                 {"the fastest", 1.0, 450},          {"below the scale", -1.0, 80},
                 {"above the scale", 7.0, 450}};
    for (const auto& c : cases)
        EXPECT_EQ(EspeakSpeech::wordsPerMinute(c.rate), c.wpm) << c.what;
}

TEST(EspeakSpeech, SpeaksInTheOutputFormatAndFallsBackToTheDefaultVoice) {
    for (const char* voice : {"en-us", "no-such-voice"}) {
        const auto pcm = EspeakSpeech::synthesise("Stage rig ready.", 0.51, voice);
        ASSERT_TRUE(pcm) << voice;
        // Roughly a second of stereo audio at 44.1 kHz, identical in both channels.
        EXPECT_GT(pcm->size(), 2u * 44100 / 4) << voice;
        // The loop below reads samples in pairs, so an odd count would put its last [i + 1] past
        // the end.
        EXPECT_EQ(pcm->size() % 2, 0u);
        float peak = 0;
        for (std::size_t i = 0; i < pcm->size(); i += 2) {
            ASSERT_EQ((*pcm)[i], (*pcm)[i + 1]);
            peak = std::max(peak, std::fabs((*pcm)[i]));
        }
        EXPECT_GT(peak, 0.05f) << voice;
    }
    EXPECT_FALSE(
        EspeakSpeech::synthesise(std::string(EspeakSpeech::maxTextBytes + 1, 'a'), 0.5, "en-us"));
}

TEST(UtterancePlayer, ANewUtteranceCutsTheOldOneOffAtOnce) {
    auto output = AudioOutput::offline();
    UtterancePlayer player;
    output->attach(player);
    player.play(std::make_shared<const std::vector<float>>(2000, 0.25f));
    std::vector<float> block(200);
    output->render(block);
    EXPECT_EQ(block.back(), 0.25f);
    player.play(std::make_shared<const std::vector<float>>(300, -0.5f));
    output->render(block);
    EXPECT_EQ(block.front(), -0.5f);  // not mixed with what was left of the first
    // 200 of the 300 samples went into the previous block, so the last 100 fill indexes 0 to 99
    // here.
    output->render(block);
    EXPECT_EQ(block[99], -0.5f);
    EXPECT_EQ(block[100], 0.0f);
    EXPECT_FALSE(player.isPlaying());
    player.play(std::make_shared<const std::vector<float>>(300, 0.5f));
    player.stop();
    output->render(block);
    EXPECT_EQ(block.front(), 0.0f);
    // The player is declared after the output and so destroyed before it; detaching first ends the
    // output's use of it.
    output->detach(player);
}

}  // namespace
