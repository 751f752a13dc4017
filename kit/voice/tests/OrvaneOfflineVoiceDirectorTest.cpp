/*
 * Runs phrases and spoken lines through a director whose stores lie in a temporary folder and
 * whose output has no device. The published state is checked through the getters, the signals and
 * the callback, all on the calling thread. Speech is synthesised on the director's own thread, so
 * the speech tests poll isSpeaking() and pull the audio themselves with render() until the line
 * has ended.
 */
#include "voice/OrvaneOfflineVoiceDirector.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "audio/EspeakSpeech.h"

#include "TemporaryDirectory.h"
#include "store/FileKeyValueStore.h"

namespace {

using orvane::platform::AudioOutput;
using orvane::platform::FileKeyValueStore;

// A director over real file stores in a temporary directory and an output with no device.
class DirectorTest : public testing::Test {
protected:
    // The order of these members matters. They are destroyed from last to first, so the director,
    // which keeps references to the portfolio and the output, goes before both, and the folder
    // outlives the stores in it.
    orvane::test::TemporaryDirectory temp;
    FileKeyValueStore local{temp.path() + "/preferences", FileKeyValueStore::Watching::off};
    FileKeyValueStore cloud{temp.path() + "/cloud-kv", FileKeyValueStore::Watching::off};
    OrvanePortfolioGraph portfolio{local, cloud};
    std::unique_ptr<AudioOutput> output = AudioOutput::offline();
    OrvaneOfflineVoiceDirector director{OrvaneAppID::halvory, VoiceAppDomain::tarvel, portfolio,
                                        *output};
};

TEST_F(DirectorTest, StartsReadyAndEmpty) {
    EXPECT_EQ(director.statusNote(), "100% On-Device Voice Ready");
    EXPECT_TRUE(director.liveTranscript().isEmpty());
    EXPECT_TRUE(director.lastReply().isEmpty());
    EXPECT_FALSE(director.lastResolution());
}

TEST_F(DirectorTest, AQuickCommandPublishesItsStateAndNotifies) {
    std::vector<std::string> changed;
    // The lambda copies the name because the bindings refer to a temporary vector that is gone
    // after the loop.
    for (const auto& [signal, name] :
         std::vector<std::pair<void (OrvaneOfflineVoiceDirector::*)(), std::string>>{
             {&OrvaneOfflineVoiceDirector::liveTranscriptChanged, "transcript"},
             {&OrvaneOfflineVoiceDirector::lastResolutionChanged, "resolution"},
             {&OrvaneOfflineVoiceDirector::lastReplyChanged, "reply"},
             {&OrvaneOfflineVoiceDirector::statusNoteChanged, "status"}})
        QObject::connect(&director, signal, [&changed, n = name] { changed.push_back(n); });

    std::optional<VoiceCommandResolution> handed;
    const auto result = director.executePhrase(
        "Sync to iPad", false, [&](const VoiceCommandResolution& r) { handed = r; });

    EXPECT_EQ(director.liveTranscript(), "Sync to iPad");
    EXPECT_EQ(director.lastReply(), "Broadcasting live 3D stage rig over local Bonjour Wi-Fi.");
    EXPECT_TRUE(QRegularExpression("^Executed offline in \\d+\\.\\d\\d ms$")
                    .match(director.statusNote())
                    .hasMatch())
        << director.statusNote().toStdString();
    EXPECT_EQ(handed, result);
    EXPECT_EQ(director.lastResolution(), result);
    // This is the order in which executePhrase emits. All four appear because every value differs
    // from its initial one.
    EXPECT_EQ(changed, (std::vector<std::string>{"transcript", "resolution", "reply", "status"}));
    EXPECT_FALSE(director.isSpeaking());
}

TEST_F(DirectorTest, TheSamePhraseAgainNotifiesOnlyWhatChanged) {
    director.executePhrase("Sync to iPad", false);
    std::vector<std::string> changed;
    // Connected after the first run, so its notifications are not recorded. The resolution signal
    // is left out because it fires on every call, and the status because the measured time may
    // differ.
    QObject::connect(&director, &OrvaneOfflineVoiceDirector::liveTranscriptChanged,
                     [&] { changed.push_back("transcript"); });
    QObject::connect(&director, &OrvaneOfflineVoiceDirector::lastReplyChanged,
                     [&] { changed.push_back("reply"); });
    director.executePhrase("Sync to iPad", false);
    EXPECT_TRUE(changed.empty());
    // Another phrase with the same reply changes the transcript only.
    director.executePhrase("sync to ipad", false);
    EXPECT_EQ(changed, std::vector<std::string>{"transcript"});
}

TEST_F(DirectorTest, TheStatusLineIgnoresTheProcessLocale) {
    // A locale whose decimal point is neither "." nor ",", compiled into a private folder.
    const std::string folder = temp.path() + "/locales";
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -i ps_AF -f UTF-8 '" + folder + "/ps_AF.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "cannot compile the ps_AF locale with localedef: install the 'locales' package";
    ::setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "ps_AF.UTF-8"), nullptr);
    char probe[16];
    // Shows that the locale really is in force; with a full stop here the check below would prove
    // nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STRNE(probe, "0.5") << "the locale's own decimal point is expected here";

    director.executePhrase("Sync to iPad", false);
    const QString note = director.statusNote();
    // The locale belongs to the whole process, so it is put back before other tests can inherit
    // it.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    EXPECT_TRUE(QRegularExpression("^Executed offline in \\d+\\.\\d\\d ms$").match(note).hasMatch())
        << note.toStdString();
}

TEST_F(DirectorTest, EveryPhraseIsCountedEvenWhenNotUnderstood) {
    const auto before = portfolio.currentProfile().voiceCommandsExecuted;
    const auto result = director.executePhrase("hum a little tune", false);
    EXPECT_EQ(result.actionID, "unknown");
    const auto after = portfolio.currentProfile();
    EXPECT_EQ(after.voiceCommandsExecuted, before + 1);
    EXPECT_TRUE(after.milestones.contains("used_handsfree_voice"));
}

TEST_F(DirectorTest, StartListeningOnlyChangesTheStatusLine) {
    // Gives the director a transcript that startListening() could disturb.
    director.executePhrase("Sync to iPad", false);
    const auto transcript = director.liveTranscript();
    director.startListening();
    director.startListening();
    EXPECT_EQ(director.statusNote(), "Tap any quick command below to execute hands-free.");
    EXPECT_EQ(director.liveTranscript(), transcript);
}

TEST_F(DirectorTest, SpeakingPlaysThroughTheOutputAndEmptyTextIsSilent) {
    director.speak("");
    EXPECT_FALSE(director.isSpeaking());
    director.executePhrase("Sync to iPad", true);
    // True at once, since speak() fills pendingLine_ before it returns. The speech thread changes
    // its flags and starts playback under the same lock, so no gap shows between waiting,
    // synthesis and playing.
    ASSERT_TRUE(director.isSpeaking());
    std::vector<float> block(2 * 44100);
    float peak = 0;
    // Rendering during synthesis gives no speech yet, and the sleep lets the speech thread get on.
    // The limit of 500 rounds makes a line that never ends fail the check below instead of
    // hanging.
    for (int i = 0; i < 500 && director.isSpeaking(); ++i) {
        output->render(block);
        for (const float v : block)
            peak = std::max(peak, std::fabs(v));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(director.isSpeaking());
    EXPECT_GT(peak, 0.05f);
}

// The first line is still being synthesised, or already playing, when the second comes: only
// the second is heard.
TEST_F(DirectorTest, ANewLineSupersedesTheOneBeforeIt) {
    // Timing decides how this line is dropped: overwritten while it waits in pendingLine_,
    // discarded after synthesis because a newer line waits, or stopped while playing.
    director.speak("This first line is long enough to still be speaking when the next arrives.");
    director.speak("Second.");
    std::vector<float> block(2 * 4410);
    std::size_t heard = 0;
    for (int i = 0; i < 1000 && director.isSpeaking(); ++i) {
        output->render(block);
        for (std::size_t j = 0; j < block.size(); j += 2)
            if (block[j] != 0.0f) ++heard;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto second = orvane::platform::EspeakSpeech::synthesise(
        "Second.", OrvaneOfflineVoiceDirector::speechRate, OrvaneOfflineVoiceDirector::speechVoice);
    ASSERT_TRUE(second);
    EXPECT_GT(heard, 0u);
    // The loop counts one sample of each pair, so a line of 1000 samples may add at most 500.
    // Zeros within the line are not counted, hence an upper bound and not equality.
    EXPECT_LE(heard, second->size() / 2);
}

}  // namespace
