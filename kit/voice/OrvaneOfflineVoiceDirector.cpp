#include "voice/OrvaneOfflineVoiceDirector.h"

#include <charconv>
#include <memory>

#include "audio/EspeakSpeech.h"
#include "voice/OrvaneVoiceIntentParser.h"

OrvaneOfflineVoiceDirector::OrvaneOfflineVoiceDirector(OrvaneAppID appID, VoiceAppDomain domain,
                                                       OrvanePortfolioGraph& portfolio,
                                                       orvane::platform::AudioOutput& output,
                                                       QObject* parent)
    : QObject(parent), appID_(appID), domain_(domain), portfolio_(portfolio), output_(output) {
    output_.attach(utterances_);
    speechThread_ = std::jthread([this](std::stop_token stop) { synthesiseLines(stop); });
}

OrvaneOfflineVoiceDirector::~OrvaneOfflineVoiceDirector() {
    output_.detach(utterances_);
}

VoiceCommandResolution OrvaneOfflineVoiceDirector::executePhrase(
    const std::string& phrase, bool speakReply,
    const std::function<void(const VoiceCommandResolution&)>& onResolved) {
    if (auto transcript = QString::fromStdString(phrase); transcript != liveTranscript_) {
        liveTranscript_ = std::move(transcript);
        emit liveTranscriptChanged();
    }
    auto resolution = OrvaneVoiceIntentParser::parse(phrase, domain_);
    lastResolution_ = resolution;
    emit lastResolutionChanged();
    if (auto reply = QString::fromStdString(resolution.spokenReply); reply != lastReply_) {
        lastReply_ = std::move(reply);
        emit lastReplyChanged();
    }
    // Two decimals with a full stop, whatever the process locale (which Qt sets from the user's
    // environment, and whose decimal point printf would use): the line reads the same everywhere.
    char millis[64];
    const auto written = std::to_chars(millis, millis + sizeof millis, resolution.parseMs,
                                       std::chars_format::fixed, 2);
    const QString ms =
        written.ec == std::errc{}
            ? QString::fromLatin1(millis, static_cast<qsizetype>(written.ptr - millis))
            : QStringLiteral("?");
    setStatusNote(QStringLiteral("Executed offline in ") + ms + QStringLiteral(" ms"));
    (void)portfolio_.recordVoiceCommand(appID_);
    if (onResolved) onResolved(resolution);
    if (speakReply) speak(resolution.spokenReply);
    return resolution;
}

void OrvaneOfflineVoiceDirector::speak(const std::string& text) {
    if (text.empty()) return;
    utterances_.stop();
    {
        const std::lock_guard lock(speechLock_);
        pendingLine_ = text;
    }
    speechWake_.notify_one();
    output_.start();
}

bool OrvaneOfflineVoiceDirector::isSpeaking() const {
    {
        const std::lock_guard lock(speechLock_);
        if (pendingLine_ || synthesising_) return true;
    }
    return utterances_.isPlaying();
}

// Synthesis takes tens of milliseconds per line: long enough to drop frames if it ran inside the
// button action, so it runs here and hands the PCM to the output when done.
void OrvaneOfflineVoiceDirector::synthesiseLines(std::stop_token stop) {
    std::unique_lock lock(speechLock_);
    while (speechWake_.wait(lock, stop, [this] { return pendingLine_.has_value(); })) {
        const std::string line = std::move(*pendingLine_);
        pendingLine_.reset();
        synthesising_ = true;
        lock.unlock();
        auto samples = orvane::platform::EspeakSpeech::synthesise(line, speechRate, speechVoice);
        std::shared_ptr<const std::vector<float>> pcm;
        if (samples) pcm = std::make_shared<const std::vector<float>>(std::move(*samples));
        lock.lock();
        synthesising_ = false;
        // A newer line has come in meanwhile: this one was cut off before it was heard.
        if (pcm && !pendingLine_) utterances_.play(std::move(pcm));
    }
}

void OrvaneOfflineVoiceDirector::startListening(
    const std::function<void(const VoiceCommandResolution&)>&) {
    setStatusNote(QStringLiteral("Tap any quick command below to execute hands-free."));
}

void OrvaneOfflineVoiceDirector::setStatusNote(QString note) {
    if (note == statusNote_) return;
    statusNote_ = std::move(note);
    emit statusNoteChanged();
}
