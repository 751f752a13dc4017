#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "StageLightingCue.h"
#include "TarvelDmxPatch.h"
#include "blueprint/Orvane3DBlueprint.h"
#include "livesync/OrvaneBonjourBridge.h"
#include "voice/VoiceCommandResolution.h"
#include "workspace/OrvaneWorkspaceWriter.h"

class QQmlEngine;
class QJSEngine;

// The rig: the single source of truth of the stage application. Every control (buttons, keys,
// voice, blueprints from nearby machines) changes the rig only through this store; the stage
// reads it and only advances its simulated time.
//
// Each tracked property notifies only on a real change (for bpm, hazeDensity and simTime a
// not-a-number on either side counts as a change); step() always notifies simTime. The derived
// readings notify with the properties they are computed from. Main thread only.
class TarvelStore final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int cueIndex READ cueIndex NOTIFY cueChanged)
    Q_PROPERTY(QString cueName READ cueName NOTIFY cueChanged)
    Q_PROPERTY(
        qint64 subStackPairs READ subStackPairs WRITE setSubStackPairs NOTIFY subStackPairsChanged)
    Q_PROPERTY(double bpm READ bpm WRITE setBpm NOTIFY bpmChanged)
    Q_PROPERTY(double hazeDensity READ hazeDensity WRITE setHazeDensity NOTIFY hazeDensityChanged)
    Q_PROPERTY(bool bonjourSyncActive READ bonjourSyncActive WRITE setBonjourSyncActive NOTIFY
                   bonjourSyncActiveChanged)
    Q_PROPERTY(OrvaneBonjourBridge* bonjourBridge READ bonjourBridge CONSTANT)
    Q_PROPERTY(float simTime READ simTime WRITE setSimTime NOTIFY simTimeChanged)
    Q_PROPERTY(
        QString statusBanner READ statusBanner WRITE setStatusBanner NOTIFY statusBannerChanged)
    Q_PROPERTY(int estimatedSPLdB READ estimatedSPLdB NOTIFY subStackPairsChanged)
    Q_PROPERTY(int totalFixtures READ totalFixtures NOTIFY subStackPairsChanged)
    Q_PROPERTY(float beatPulse01 READ beatPulse01 NOTIFY beatPulse01Changed)

public:
    static constexpr std::string_view initialBanner = "Main Festival Rig · 116 dB SPL · 128 BPM";

    // Not default-constructible, so that QML reaches the shared store through create().
    explicit TarvelStore(QObject* parent);
    ~TarvelStore() override;

    // The store of the running application, shared by every window; created on first use on the
    // main thread, after the application object, and kept until the application ends.
    [[nodiscard]] static TarvelStore& shared();
    // QML's way to the shared store.
    static TarvelStore* create(QQmlEngine*, QJSEngine*);

    [[nodiscard]] StageLightingCue cue() const { return cue_; }
    void setCue(StageLightingCue cue);
    [[nodiscard]] int cueIndex() const { return static_cast<int>(cue_); }
    [[nodiscard]] QString cueName() const;
    [[nodiscard]] std::int64_t subStackPairs() const { return subStackPairs_; }
    void setSubStackPairs(std::int64_t pairs);
    [[nodiscard]] double bpm() const { return bpm_; }
    void setBpm(double bpm);
    [[nodiscard]] double hazeDensity() const { return hazeDensity_; }
    void setHazeDensity(double haze);
    [[nodiscard]] bool bonjourSyncActive() const { return bonjourSyncActive_; }
    void setBonjourSyncActive(bool active);
    [[nodiscard]] OrvaneBonjourBridge* bonjourBridge() const { return bridge_; }
    [[nodiscard]] float simTime() const { return simTime_; }
    void setSimTime(float time);
    [[nodiscard]] const QString& statusBanner() const { return statusBanner_; }
    void setStatusBanner(const QString& banner);
    // The look a lighting console gives the heads, wash, backdrop and haze while DMX input
    // drives them, or nothing while the cue does. It is no part of the rig's blueprint: share
    // codes and live sync carry the cue, tempo and haze underneath it. No notification: the
    // stage reads it every frame.
    [[nodiscard]] const std::optional<TarvelDmxRigLook>& dmxLook() const { return dmxLook_; }
    void setDmxLook(std::optional<TarvelDmxRigLook> look) { dmxLook_ = std::move(look); }

    // 106 + 4 x pairs decibels of sound pressure level.
    [[nodiscard]] int estimatedSPLdB() const;
    // Six beams plus two stacks per pair.
    [[nodiscard]] int totalFixtures() const;
    // The beat pulse in 0...1 from bpm and simTime, in single precision.
    [[nodiscard]] float beatPulse01() const;

    // The tempo and haze sliders' writes: the value on the slider's step (a whole BPM within
    // 80...175; haze in steps of 0.05 within 0.2...1.0), assigned like any other.
    Q_INVOKABLE void slideTempo(double bpm);
    Q_INVOKABLE void slideHaze(double haze);

    // Advances simTime by the frame's duration clamped to 0.004...0.033 s (not-a-number: 0.033).
    Q_INVOKABLE void step(float dt);
    void selectCue(StageLightingCue cue);
    // For views: the cue at `index` of the cue list; other indices do nothing.
    Q_INVOKABLE void selectCueAt(int index);
    Q_INVOKABLE void spawnSubStackPair();
    Q_INVOKABLE void toggleBonjourSync();
    void handleVoice(const VoiceCommandResolution& command);
    // The current rig as a blueprint, also saved as the workspace's "stage_latest". The save is
    // written by the workspace's writer thread; this returns at once.
    [[nodiscard]] Orvane3DBlueprint makeBlueprint();
    // The writer of the saves; flush() it to wait for them.
    [[nodiscard]] OrvaneWorkspaceWriter& workspace() { return *workspace_; }
    void applyBlueprint(const Orvane3DBlueprint& blueprint);

    // The kit's control pill hands blueprints and voice commands through QML as opaque values.
    // makeBlueprint() as such a value.
    Q_INVOKABLE QVariant blueprint();
    // applyBlueprint() / handleVoice() for such a value; any other value is ignored.
    Q_INVOKABLE void applyBlueprintValue(const QVariant& blueprint);
    Q_INVOKABLE void handleVoiceValue(const QVariant& command);

signals:
    void cueChanged();
    void subStackPairsChanged();
    void bpmChanged();
    void hazeDensityChanged();
    void bonjourSyncActiveChanged();
    void simTimeChanged();
    void statusBannerChanged();
    void beatPulse01Changed();

private:
    void broadcastIfLive();

    StageLightingCue cue_ = StageLightingCue::cyanStrobe;
    std::int64_t subStackPairs_ = 2;
    double bpm_ = 128.0;
    double hazeDensity_ = 0.68;
    bool bonjourSyncActive_ = false;
    OrvaneBonjourBridge* bridge_;
    float simTime_ = 0.0f;
    QString statusBanner_;
    std::optional<TarvelDmxRigLook> dmxLook_;
    std::unique_ptr<OrvaneWorkspaceWriter> workspace_;
};
