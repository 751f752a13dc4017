#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// An in-test fake of the host application's store behind the control pill: hands out a blueprint
// when the pill asks for one and records what the pill gives back (imported blueprints, voice
// commands), with the same three entry points the application's store offers.
class KitTestHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(int makeBlueprintCalls MEMBER makeBlueprintCalls_ NOTIFY changed)
    Q_PROPERTY(int importCalls MEMBER importCalls_ NOTIFY changed)
    Q_PROPERTY(QString importedTitle MEMBER importedTitle_ NOTIFY changed)
    Q_PROPERTY(QString importedPreset MEMBER importedPreset_ NOTIFY changed)
    Q_PROPERTY(int voiceCalls MEMBER voiceCalls_ NOTIFY changed)
    Q_PROPERTY(QString lastActionID MEMBER lastActionID_ NOTIFY changed)

public:
    using QObject::QObject;

    // The host's makeBlueprint: a stage rig blueprint titled "Electric Festival".
    Q_INVOKABLE QVariant blueprint();
    Q_INVOKABLE void applyBlueprintValue(const QVariant& blueprint);
    Q_INVOKABLE void handleVoiceValue(const QVariant& command);

signals:
    void changed();

private:
    int makeBlueprintCalls_ = 0;
    int importCalls_ = 0;
    QString importedTitle_;
    QString importedPreset_;
    int voiceCalls_ = 0;
    QString lastActionID_;
};
