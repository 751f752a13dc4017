#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

// Plays the host application's part for the kit's QML tests: hands out a blueprint when the pill
// asks for one, and records what the pill gives back (imported blueprints, voice commands). It
// also sees what the kit sends to the desktop: addresses opened (it takes over the https and file
// schemes so no browser or file manager starts), the clipboard, and the foley player's cues.
class KitTestHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(int makeBlueprintCalls MEMBER makeBlueprintCalls_ NOTIFY changed)
    Q_PROPERTY(int importCalls MEMBER importCalls_ NOTIFY changed)
    Q_PROPERTY(QString importedTitle MEMBER importedTitle_ NOTIFY changed)
    Q_PROPERTY(QString importedPreset MEMBER importedPreset_ NOTIFY changed)
    Q_PROPERTY(int voiceCalls MEMBER voiceCalls_ NOTIFY changed)
    Q_PROPERTY(QString lastActionID MEMBER lastActionID_ NOTIFY changed)
    Q_PROPERTY(QStringList openedUrls MEMBER openedUrls_ NOTIFY changed)

public:
    explicit KitTestHost(QObject* parent = nullptr);
    ~KitTestHost() override;

    // The host's makeBlueprint: a stage rig blueprint titled "Electric Festival".
    Q_INVOKABLE QVariant blueprint();
    Q_INVOKABLE void applyBlueprintValue(const QVariant& blueprint);
    Q_INVOKABLE void handleVoiceValue(const QVariant& command);

    Q_INVOKABLE QString clipboardText() const;
    // How far the foley player's rotation of `cue` has moved: every play changes it.
    Q_INVOKABLE int foleyCursor(const QString& cue) const;
    // The worked example's code of the golden preset.
    Q_INVOKABLE QString goldenShareCode() const;
    Q_INVOKABLE bool fileExists(const QString& path) const;
    // Where screenshots go ($ORVANE_UI_SCREENSHOTS), or empty when none are wanted.
    Q_INVOKABLE QString screenshotDirectory() const;
    // The raw identities the shared studio profile has recorded visits of.
    Q_INVOKABLE QStringList visitedApps() const;

public slots:
    void openUrl(const QUrl& url);

signals:
    void changed();

private:
    int makeBlueprintCalls_ = 0;
    int importCalls_ = 0;
    QString importedTitle_;
    QString importedPreset_;
    int voiceCalls_ = 0;
    QString lastActionID_;
    QStringList openedUrls_;
};
