#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <thread>

#include "RequiredService.h"
#include "SinkRecording.h"
#include "TemporaryDirectory.h"
#include "store/FileKeyValueStore.h"
#include "voice/OrvaneOfflineVoiceDirector.h"

// A spoken line through the shared audio output reaches a PulseAudio sink (scripts/with-pulseaudio
// starts a private one with a null sink). Without a server it fails under CI and skips elsewhere.
namespace {

using orvane::platform::FileKeyValueStore;

TEST(DirectorRealOutput, ASpokenLineReachesTheSink) {
    ORVANE_REQUIRE_SERVICE(orvane::test::pulseServerRunning(),
                           "no PulseAudio server (run under scripts/test)");
    orvane::test::startSharedOutput();
    ASSERT_EQ(orvane::platform::AudioOutput::shared().state(),
              orvane::platform::AudioOutput::State::running);
    orvane::test::TemporaryDirectory temp;
    FileKeyValueStore local{temp.path() + "/preferences", FileKeyValueStore::Watching::off};
    FileKeyValueStore cloud{temp.path() + "/cloud-kv", FileKeyValueStore::Watching::off};
    OrvanePortfolioGraph portfolio{local, cloud};
    OrvaneOfflineVoiceDirector director(OrvaneAppID::halvory, VoiceAppDomain::tarvel, portfolio);

    orvane::test::SinkRecording recording;
    ASSERT_TRUE(recording.ok());
    (void)recording.read(0.3);
    director.speak("Stage rig ready.");
    const auto heard = recording.read(1.5);
    float peak = 0;
    for (const float v : heard)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);
}

}  // namespace
