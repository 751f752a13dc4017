#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "portfolio/OrvaneAppID.h"
#include "voice/OrvaneOfflineVoiceDirector.h"
#include "voice/VoiceAppDomain.h"

// The logic behind the control pill: its identity and voice domain (given as text by the host),
// the voice director it keeps for its whole life, the button sounds, the visits it records, the
// callbacks that carry voice commands and imported blueprints back to the host, and the toast.
//
// A toast stays 3.4 s; a newer one replaces it at once, and an older toast's timer clears the
// line only while it still shows that older text. Unknown identities or domains leave the pill
// inert (no director, no visits). Main thread only.
class OrvaneControlPillController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString appID READ appID WRITE setAppID NOTIFY identityChanged)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY identityChanged)
    Q_PROPERTY(QString appDisplayName READ appDisplayName NOTIFY identityChanged)
    // The director's published state, for the voice sheet.
    Q_PROPERTY(QString liveTranscript READ liveTranscript NOTIFY voiceStateChanged)
    Q_PROPERTY(QString lastReply READ lastReply NOTIFY voiceStateChanged)
    Q_PROPERTY(QString statusNote READ statusNote NOTIFY voiceStateChanged)
    Q_PROPERTY(QStringList quickCommands READ quickCommands NOTIFY identityChanged)
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastTextChanged)

public:
    static constexpr int toastMs = 3400;

    explicit OrvaneControlPillController(QObject* parent = nullptr);
    ~OrvaneControlPillController() override;

    [[nodiscard]] QString appID() const { return appIDText_; }
    void setAppID(const QString& appID);
    [[nodiscard]] QString domain() const { return domainText_; }
    void setDomain(const QString& domain);
    [[nodiscard]] QString appDisplayName() const;
    [[nodiscard]] OrvaneOfflineVoiceDirector* director() const { return director_.get(); }
    [[nodiscard]] QStringList quickCommands() const;
    [[nodiscard]] QString liveTranscript() const;
    [[nodiscard]] QString lastReply() const;
    [[nodiscard]] QString statusNote() const;
    [[nodiscard]] QString toastText() const { return toastText_; }

    // Records a visit of the pill's application in the studio portfolio.
    Q_INVOKABLE void recordAppearance();
    // Plays the sound of the button that opens `sheet` ("voice", "reel", "share", "ecosystem",
    // "studioPass"): the latch for the ecosystem door, the glass confirm for the others.
    Q_INVOKABLE void playButtonSound(const QString& sheet);
    // The voice sheet's microphone: the director's hint to use the quick commands.
    Q_INVOKABLE void startListening();
    // Runs `phrase` through the director without speaking; the resolution reaches the host
    // (voiceCommand) before this returns, followed by the confirmation sound's toast.
    Q_INVOKABLE void executeQuickCommand(const QString& phrase);
    // The share sheet's import: sound, importBlueprint to the host, then the toast.
    Q_INVOKABLE void deliverImportedBlueprint(const QVariant& blueprint);
    Q_INVOKABLE void flashToast(const QString& text);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void identityChanged();
    void directorChanged();
    void voiceStateChanged();
    void toastTextChanged();
    void voiceCommand(const QVariant& command);
    void importBlueprint(const QVariant& blueprint);

private:
    void deliverVoiceCommand(const VoiceCommandResolution& resolution);
    void ensureDirector();

    QString appIDText_;
    QString domainText_;
    std::optional<OrvaneAppID> app_;
    std::optional<VoiceAppDomain> domain_;
    bool complete_ = false;
    std::unique_ptr<OrvaneOfflineVoiceDirector> director_;
    QString toastText_;
};
