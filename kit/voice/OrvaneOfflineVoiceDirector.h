#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "audio/AudioOutput.h"
#include "audio/UtterancePlayer.h"
#include "portfolio/OrvaneAppID.h"
#include "portfolio/OrvanePortfolioGraph.h"
#include "voice/VoiceAppDomain.h"
#include "voice/VoiceCommandResolution.h"

// The stateful front of hands-free voice: runs a phrase through the intent parser in the
// director's domain, publishes the phrase, the confirmation line, the resolution and a status
// line (each change notifies its observers), counts every command, recognised or not, in the
// studio portfolio under the director's application, and can speak a line aloud.
//
// Everything stays on the device. Speech is espeak-ng, synthesised to PCM and played through the
// shared audio output, in the voice "en-us" (espeak's default voice where that is missing) at
// rate 0.51 on the 0…1 scale whose midpoint is espeak's normal 175 words per minute (see
// EspeakSpeech for the mapping). A new line cuts the one still playing off at once. With no audio
// device speech is silent. Used from the UI thread; no operation fails.
class OrvaneOfflineVoiceDirector final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString liveTranscript READ liveTranscript NOTIFY liveTranscriptChanged)
    Q_PROPERTY(QString lastReply READ lastReply NOTIFY lastReplyChanged)
    Q_PROPERTY(QString statusNote READ statusNote NOTIFY statusNoteChanged)
    Q_PROPERTY(bool hasResolution READ hasResolution NOTIFY lastResolutionChanged)

public:
    static constexpr double speechRate = 0.51;
    static constexpr const char* speechVoice = "en-us";

    OrvaneOfflineVoiceDirector(
        OrvaneAppID appID, VoiceAppDomain domain,
        OrvanePortfolioGraph& portfolio = OrvanePortfolioGraph::shared(),
        orvane::platform::AudioOutput& output = orvane::platform::AudioOutput::shared(),
        QObject* parent = nullptr);
    ~OrvaneOfflineVoiceDirector() override;

    [[nodiscard]] QString liveTranscript() const { return liveTranscript_; }
    [[nodiscard]] QString lastReply() const { return lastReply_; }
    [[nodiscard]] QString statusNote() const { return statusNote_; }
    [[nodiscard]] const std::optional<VoiceCommandResolution>& lastResolution() const {
        return lastResolution_;
    }
    [[nodiscard]] bool hasResolution() const { return lastResolution_.has_value(); }
    [[nodiscard]] OrvaneAppID appID() const { return appID_; }
    [[nodiscard]] VoiceAppDomain domain() const { return domain_; }

    VoiceCommandResolution executePhrase(
        const std::string& phrase, bool speakReply,
        const std::function<void(const VoiceCommandResolution&)>& onResolved = {});
    // Speaks `text` (nothing for an empty text), cutting off the line still playing. Returns at
    // once: the line is synthesised on the director's speech thread, and a line superseded before
    // its synthesis ends is never heard.
    void speak(const std::string& text);
    // Shows the hint to tap a quick command; no audio is captured and the callback is unused.
    void startListening(const std::function<void(const VoiceCommandResolution&)>& onResolved = {});
    // True while a line is being synthesised or is still playing.
    [[nodiscard]] bool isSpeaking() const;

signals:
    void liveTranscriptChanged();
    void lastReplyChanged();
    void statusNoteChanged();
    void lastResolutionChanged();

private:
    void setStatusNote(QString note);
    void synthesiseLines(std::stop_token stop);

    QString liveTranscript_;
    QString lastReply_;
    std::optional<VoiceCommandResolution> lastResolution_;
    QString statusNote_ = QStringLiteral("100% On-Device Voice Ready");
    const OrvaneAppID appID_;
    const VoiceAppDomain domain_;
    OrvanePortfolioGraph& portfolio_;
    orvane::platform::AudioOutput& output_;
    orvane::platform::UtterancePlayer utterances_;

    mutable std::mutex speechLock_;
    std::condition_variable_any speechWake_;
    std::optional<std::string> pendingLine_;  // the latest line not yet taken for synthesis
    bool synthesising_ = false;
    // Declared last: stopped and joined before anything it uses is destroyed.
    std::jthread speechThread_;
};
