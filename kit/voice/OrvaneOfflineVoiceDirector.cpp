#include "voice/OrvaneOfflineVoiceDirector.h"

#include <cstdio>
#include <memory>

#include "audio/EspeakSpeech.h"
#include "voice/OrvaneVoiceIntentParser.h"

OrvaneOfflineVoiceDirector::OrvaneOfflineVoiceDirector(OrvaneAppID appID, VoiceAppDomain domain,
                                                       OrvanePortfolioGraph& portfolio,
                                                       orvane::platform::AudioOutput& output,
                                                       QObject* parent)
    : QObject(parent), appID_(appID), domain_(domain), portfolio_(portfolio), output_(output) {
    output_.attach(utterances_);
}

OrvaneOfflineVoiceDirector::~OrvaneOfflineVoiceDirector() {
    output_.detach(utterances_);
}

VoiceCommandResolution OrvaneOfflineVoiceDirector::executePhrase(
    const std::string& phrase, bool speakReply,
    const std::function<void(const VoiceCommandResolution&)>& onResolved) {
    liveTranscript_ = QString::fromStdString(phrase);
    emit liveTranscriptChanged();
    auto resolution = OrvaneVoiceIntentParser::parse(phrase, domain_);
    lastResolution_ = resolution;
    emit lastResolutionChanged();
    lastReply_ = QString::fromStdString(resolution.spokenReply);
    emit lastReplyChanged();
    // "%.2f" in the C locale, whatever the user's locale: the line reads the same everywhere.
    char millis[64];
    std::snprintf(millis, sizeof millis, "%.2f", resolution.parseMs);
    QString ms = QString::fromLatin1(millis);
    ms.replace(QLatin1Char(','), QLatin1Char('.'));
    setStatusNote(QStringLiteral("Executed offline in ") + ms + QStringLiteral(" ms"));
    (void)portfolio_.recordVoiceCommand(appID_);
    if (onResolved) onResolved(resolution);
    if (speakReply) speak(resolution.spokenReply);
    return resolution;
}

void OrvaneOfflineVoiceDirector::speak(const std::string& text) {
    if (text.empty()) return;
    utterances_.stop();
    auto samples = orvane::platform::EspeakSpeech::synthesise(text, speechRate, speechVoice);
    if (!samples) return;
    utterances_.play(std::make_shared<const std::vector<float>>(std::move(*samples)));
    output_.start();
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
