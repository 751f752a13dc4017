#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

#include "TarvelDmxPatch.h"
#include "dmx/OlaDmxReceiver.h"

class QQmlEngine;
class QJSEngine;
class TarvelStore;

// DMX input from a lighting console, through the OLA daemon: while on, every frame of the
// chosen universe sets the store's DMX look (the patch from the start address), so the heads,
// wash, backdrop and haze follow the console instead of the cue, and the banner reads
// "DMX Live · Universe 1 · 44 fps". With no frame for 2 s the look holds and the banner says the
// signal was lost (as it does when olad goes away); the next frame takes it up again. Switching off
// clears the look: the rig is back on its cue. When olad cannot be reached the control says so,
// with how to start it, and nothing else changes.
//
// The universe and start address come from the settings "tarvel.dmx.universe" and
// "tarvel.dmx.address" (decimal text; 1 and 1 when absent or not valid), or from configure().
// Main thread only.
class TarvelDmxInput final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString controlText READ controlText NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(qint64 universe READ universe NOTIFY changed)
    Q_PROPERTY(int startAddress READ startAddress NOTIFY changed)
    Q_PROPERTY(int framesPerSecond READ framesPerSecond NOTIFY changed)

public:
    // off; connecting to olad; listening with no frame yet; frames arriving; no frame for 2 s;
    // olad not reachable.
    enum class Phase { off, connecting, waiting, live, lost, unreachable };
    Q_ENUM(Phase)

    static constexpr std::chrono::milliseconds signalTimeout{2000};

    TarvelDmxInput(TarvelStore& store, QObject* parent);
    ~TarvelDmxInput() override;

    // The input of the running application, on the shared store; created on first use.
    [[nodiscard]] static TarvelDmxInput& shared();
    static TarvelDmxInput* create(QQmlEngine*, QJSEngine*);

    // Chooses the universe and start address (see TarvelDmxPatch) and keeps them as the
    // settings; a running input moves to the new universe.
    void configure(unsigned universe, int startAddress);
    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void toggle() { setEnabled(!enabled_); }

    [[nodiscard]] bool enabled() const { return enabled_; }
    [[nodiscard]] Phase phase() const { return phase_; }
    [[nodiscard]] bool live() const { return phase_ == Phase::live; }
    [[nodiscard]] QString controlText() const;
    // What the user can do about the current phase, or empty.
    [[nodiscard]] QString hint() const;
    [[nodiscard]] qint64 universe() const { return universe_; }
    [[nodiscard]] int startAddress() const { return startAddress_; }
    [[nodiscard]] int framesPerSecond() const { return framesPerSecond_; }

    // The frame taken last, when it arrived at the client (for measuring the way to the stage).
    [[nodiscard]] std::chrono::steady_clock::time_point lastArrival() const { return lastArrival_; }

signals:
    void changed();
    // After a frame's levels reached the store.
    void frameApplied();

private:
    void takeFrame();
    void receiverState(orvane::platform::OlaDmxReceiver::State state);
    void watch();
    void setPhase(Phase phase);
    void showBanner();

    TarvelStore& store_;
    orvane::platform::OlaDmxReceiver receiver_;
    TarvelDmxLevels levels_;
    QTimer watchdog_;
    bool enabled_ = false;
    Phase phase_ = Phase::off;
    unsigned universe_ = 1;
    int startAddress_ = 1;
    int framesPerSecond_ = 0;
    int framesThisSecond_ = 0;
    std::chrono::steady_clock::time_point secondStarted_;
    std::chrono::steady_clock::time_point lastArrival_;
};
