/*
 * Connects the control pill in QML to the voice director, the sounds, the portfolio and the host.
 * Identity and domain arrive as text, and once both are recognised and the QML object is complete,
 * a single director is created. Its three changes are merged into one signal that refreshes the
 * voice sheet's properties. Voice commands and imported blueprints leave by the same path: a
 * confirm sound, a signal to the host, then a toast.
 */
#include "ui/OrvaneControlPillController.h"

#include <QTimer>

#include "foley/OrvaneSoundFab3Foley.h"
#include "portfolio/OrvanePortfolioGraph.h"
#include "ui/KitIdentity.h"
#include "ui/KitMetaTypes.h"

OrvaneControlPillController::OrvaneControlPillController(QObject* parent) : QObject(parent) {}

OrvaneControlPillController::~OrvaneControlPillController() = default;

// An unrecognised text clears app_, which empties the display name and stops visits, but a
// director that already exists is kept.
void OrvaneControlPillController::setAppID(const QString& appID) {
    if (appIDText_ == appID) return;
    appIDText_ = appID;
    app_ = orvane::detail::appIDFromText(appID);
    emit identityChanged();
    ensureDirector();
}

void OrvaneControlPillController::setDomain(const QString& domain) {
    if (domainText_ == domain) return;
    domainText_ = domain;
    domain_ = orvane::detail::domainFromText(domain);
    emit identityChanged();
    ensureDirector();
}

QString OrvaneControlPillController::appDisplayName() const {
    return app_ ? orvane::detail::qstring(OrvaneAppIDs::displayName(*app_)) : QString();
}

// Follows the current domain, even if the director was created for an earlier one.
QStringList OrvaneControlPillController::quickCommands() const {
    QStringList commands;
    if (!domain_) return commands;
    for (const auto command : VoiceAppDomains::quickCommands(*domain_))
        commands.append(orvane::detail::qstring(command));
    return commands;
}

QString OrvaneControlPillController::liveTranscript() const {
    return director_ ? director_->liveTranscript() : QString();
}

QString OrvaneControlPillController::lastReply() const {
    return director_ ? director_->lastReply() : QString();
}

QString OrvaneControlPillController::statusNote() const {
    return director_ ? director_->statusNote() : QString();
}

void OrvaneControlPillController::componentComplete() {
    // Before this point QML may have set only one of the two properties, or a value that is about
    // to change, so no director is made earlier.
    complete_ = true;
    ensureDirector();
}

// The director is made once, from the identity and domain the host gave when the pill was
// installed; later changes of either do not replace it, so its transcript survives.
void OrvaneControlPillController::ensureDirector() {
    // Called after either property changes and on completion; whichever comes last passes this
    // test. The director_ check makes later calls do nothing.
    if (!complete_ || director_ || !app_ || !domain_) return;
    director_ = std::make_unique<OrvaneOfflineVoiceDirector>(*app_, *domain_);
    // The three signals share one signature, so their member pointers fit in one list and all lead
    // to voiceStateChanged.
    for (const auto signal : {&OrvaneOfflineVoiceDirector::liveTranscriptChanged,
                              &OrvaneOfflineVoiceDirector::lastReplyChanged,
                              &OrvaneOfflineVoiceDirector::statusNoteChanged}) {
        connect(director_.get(), signal, this, &OrvaneControlPillController::voiceStateChanged);
    }
    // Bindings that read empty strings while there was no director must read again now.
    emit voiceStateChanged();
    emit directorChanged();
}

void OrvaneControlPillController::recordAppearance() {
    if (app_) (void)OrvanePortfolioGraph::shared().recordVisit(*app_);
}

void OrvaneControlPillController::playButtonSound(const QString& sheet) {
    // Only "ecosystem" selects the latch; any other text, even an unknown name, gets the glass
    // confirm.
    const auto cue = sheet == QLatin1String("ecosystem") ? SoundFab3FoleyCue::softCloseLatch
                                                         : SoundFab3FoleyCue::uiGlassConfirm;
    OrvaneSoundFab3Foley::shared().play(cue, OrvaneHapticSignature::softClick);
}

void OrvaneControlPillController::startListening() {
    if (director_) director_->startListening();
}

void OrvaneControlPillController::executeQuickCommand(const QString& phrase) {
    // Without a director the phrase is dropped silently, with no sound, signal or toast.
    if (!director_) return;
    (void)director_->executePhrase(
        phrase.toStdString(), false,
        [this](const VoiceCommandResolution& resolution) { deliverVoiceCommand(resolution); });
}

void OrvaneControlPillController::deliverVoiceCommand(const VoiceCommandResolution& resolution) {
    OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::uiGlassConfirm,
                                        OrvaneHapticSignature::successChime);
    // The host hears the command before the toast text changes, so its handler still sees the
    // previous toast.
    emit voiceCommand(QVariant::fromValue(resolution));
    flashToast(orvane::detail::qstring(resolution.spokenReply));
}

void OrvaneControlPillController::deliverImportedBlueprint(const QVariant& blueprint) {
    // Unpacked to check the type and to get the title for the toast; the host receives the
    // original variant. Another type ends here before any sound.
    const auto value = orvane::ui::blueprintFromVariant(blueprint);
    if (!value) return;
    OrvaneSoundFab3Foley::shared().play(SoundFab3FoleyCue::uiGlassConfirm,
                                        OrvaneHapticSignature::successChime);
    emit importBlueprint(blueprint);
    flashToast(QStringLiteral("Loaded 3D Blueprint: ") + orvane::detail::qstring(value->title()));
}

void OrvaneControlPillController::flashToast(const QString& text) {
    if (toastText_ != text) {
        toastText_ = text;
        emit toastTextChanged();
    }
    // Each call starts its own timer. With toast A at 0 ms and B at 1000 ms, A's timer fires at
    // 3400, finds B and leaves it, and B's clears the line at 4400. Passing this as context
    // cancels the callback if the controller is destroyed first.
    QTimer::singleShot(toastMs, this, [this, text] {
        if (toastText_ != text) return;
        toastText_.clear();
        emit toastTextChanged();
    });
}
