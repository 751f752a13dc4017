#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "RequiredService.h"
#include "SinkRecording.h"
#include "foley/OrvaneSoundFab3Foley.h"

// The foley through the real audio output to a PulseAudio server (scripts/with-pulseaudio starts
// a private one with a null sink), proven by recording the sink's monitor with parec. Without a
// server they fail under CI and skip elsewhere; the NoServer case runs with PULSE_SERVER pointing
// nowhere.
namespace {

using namespace std::chrono_literals;
using orvane::platform::AudioOutput;

// Plays `cue` in `space` and returns about 1.5 s of what reached the sink, starting before it.
std::vector<float> recordCue(SoundFab3FoleyCue cue, SoundFabAcousticSpace space) {
    auto& foley = OrvaneSoundFab3Foley::shared();
    foley.setAcousticSpace(space);
    orvane::test::SinkRecording recording;
    EXPECT_TRUE(recording.ok());
    (void)recording.read(0.3);  // parec is connected and the tail of earlier plays is out
    foley.play(cue, OrvaneHapticSignature::beatPulse);
    return recording.read(1.5);
}

std::size_t onset(const std::vector<float>& s, float level) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > level) return i;
    return s.size();
}

double energy(const std::vector<float>& s, std::size_t from, std::size_t frames) {
    double e = 0;
    for (std::size_t i = from; i < std::min(s.size(), from + frames); ++i)
        e += double(s[i]) * s[i];
    return e;
}

class RealOutput : public testing::Test {
protected:
    void SetUp() override {
        ORVANE_REQUIRE_SERVICE(orvane::test::pulseServerRunning(),
                               "no PulseAudio server (run under scripts/test)");
        orvane::test::startSharedOutput();
        ASSERT_EQ(AudioOutput::shared().state(), AudioOutput::State::running);
    }
};

TEST_F(RealOutput, TheThumpReachesTheSinkAndTheReverbLeavesATail) {
    const auto s = recordCue(SoundFab3FoleyCue::subBassThump, SoundFabAcousticSpace::concertArena);
    const std::size_t start = onset(s, 0.02f);
    ASSERT_LT(start, s.size()) << "nothing reached the sink";
    float peak = 0;
    for (const float v : s)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.2f);
    // The dry buffer is 15876 frames; 20 ms after its end the room still rings.
    const std::size_t tail = start + 15876 + 882;
    ASSERT_LT(tail + 4410, s.size());
    EXPECT_GT(energy(s, tail, 4410), 1e-4);
    // ...and has died away a second later.
    EXPECT_LT(energy(s, s.size() - 4410, 4410), energy(s, tail, 4410));
}

TEST_F(RealOutput, TheMuffledSpaceAttenuatesTheHighBand) {
    const auto highBand = [](SoundFabAcousticSpace space) {
        const auto s = recordCue(SoundFab3FoleyCue::watchEscapement, space);
        double e = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            e += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
        return e;
    };
    const double open = highBand(SoundFabAcousticSpace::outdoorOpen);
    const double muffled = highBand(SoundFabAcousticSpace::muffledInterior);
    EXPECT_GT(open, 1e-3);
    EXPECT_LT(muffled, 0.1 * open);
}

// Run with PULSE_SERVER naming no server: plays return at once, the output reports itself
// unavailable, and a later play tries again.
TEST(NoServer, PlayStaysSilentAndNeverFails) {
    ORVANE_REQUIRE_SERVICE(!orvane::test::pulseServerRunning(),
                           "a PulseAudio server is reachable where PULSE_SERVER names none");
    auto& foley = OrvaneSoundFab3Foley::shared();
    for (int i = 0; i < 100; ++i)
        foley.play(SoundFab3FoleyCue::uiGlassConfirm);
    EXPECT_TRUE(foley.hasOutputGraph());
    auto& output = AudioOutput::shared();
    for (int i = 0; i < 500 && output.state() != AudioOutput::State::unavailable; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(output.state(), AudioOutput::State::unavailable);
    std::this_thread::sleep_for(1100ms);
    foley.play(SoundFab3FoleyCue::uiGlassConfirm);
    for (int i = 0; i < 500 && output.state() != AudioOutput::State::unavailable; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(output.state(), AudioOutput::State::unavailable);
    EXPECT_EQ(foley.roundRobinCursor(SoundFab3FoleyCue::uiGlassConfirm), 1u);
}

}  // namespace
