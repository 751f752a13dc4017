/*
 * Turns frames from the OLA receiver into the store's DMX look and tracks the state of the signal.
 * A frame passes through levels_, which keep what a short frame leaves out, and becomes a complete
 * look for the store. The phase is driven from three sides: receiver states, arriving frames and a
 * watchdog timer that notices silence and counts the rate. setPhase() updates the banner but does
 * not emit changed(), so its callers do that once their other fields are set.
 */
#include "TarvelDmxInput.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <charconv>
#include <cmath>
#include <string>

#include "TarvelStore.h"
#include "store/KeyValueStore.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvane::platform::OlaDmxReceiver;

constexpr std::string_view universeKey = "tarvel.dmx.universe";
constexpr std::string_view addressKey = "tarvel.dmx.address";

// Reads a setting as a decimal number. The whole text must parse, so "12x", " 5" and an empty text
// give nothing, just like an absent key.
std::optional<long long> storedNumber(std::string_view key) {
    const auto text = orvane::platform::localPreferencesStore().read(key);
    if (!text) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

TarvelDmxInput::TarvelDmxInput(TarvelStore& store, QObject* parent)
    : QObject(parent), store_(store) {
    // Two fallbacks meet here: without a readable number the member's initial 1 stays, and a
    // number out of range, such as -1, becomes 1.
    if (const auto n = storedNumber(universeKey))
        universe_ = TarvelDmxPatch::universe(*n).value_or(1u);
    if (const auto n = storedNumber(addressKey))
        startAddress_ = TarvelDmxPatch::startAddress(*n).value_or(1);
    connect(&receiver_, &OlaDmxReceiver::frameArrived, this, &TarvelDmxInput::takeFrame);
    connect(&receiver_, &OlaDmxReceiver::stateChanged, this, &TarvelDmxInput::receiverState);
    // A quarter of a second keeps the lost-signal notice within 2.25 s and the rate fresh.
    watchdog_.setInterval(250);
    connect(&watchdog_, &QTimer::timeout, this, &TarvelDmxInput::watch);
}

TarvelDmxInput::~TarvelDmxInput() {
    // The receiver outlives this object's own members: its last state must not reach them.
    QObject::disconnect(&receiver_, nullptr, this, nullptr);
}

TarvelDmxInput& TarvelDmxInput::shared() {
    static TarvelDmxInput* const input = [] {
        // The application object becomes the parent and so deletes the input; the QML engine is
        // told below not to.
        auto* made = new TarvelDmxInput(TarvelStore::shared(), QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
        return made;
    }();
    return *input;
}

// Hands QML the instance that C++ code uses, so both see one state.
TarvelDmxInput* TarvelDmxInput::create(QQmlEngine*, QJSEngine*) {
    return &shared();
}

void TarvelDmxInput::configure(unsigned universe, int startAddress) {
    universe_ = universe;
    // An address that does not fit, such as 470, becomes 1, and that 1 is also what gets stored.
    startAddress_ = TarvelDmxPatch::startAddress(startAddress).value_or(1);
    auto& settings = orvane::platform::localPreferencesStore();
    (void)settings.write(universeKey, std::to_string(universe_));
    (void)settings.write(addressKey, std::to_string(startAddress_));
    // While off, the new values are only kept; setEnabled(true) starts the receiver with them.
    if (enabled_) {
        // Levels of another universe or address mean nothing here.
        levels_ = TarvelDmxLevels();
        receiver_.start(universe_);
        setPhase(Phase::connecting);
    }
    emit changed();
}

void TarvelDmxInput::setEnabled(bool on) {
    if (on == enabled_) return;
    // Set before the receiver is touched, because takeFrame() and receiverState() ignore
    // everything while this is false: a signal raised during stop() can no longer change the phase
    // or the look.
    enabled_ = on;
    if (on) {
        levels_ = TarvelDmxLevels();
        receiver_.start(universe_);
        setPhase(Phase::connecting);
        watchdog_.start();
    } else {
        watchdog_.stop();
        receiver_.stop();
        framesPerSecond_ = 0;
        setPhase(Phase::off);
        // Without a look no frame has taken over the rig, so the banner is left as it is.
        if (store_.dmxLook()) {
            store_.setDmxLook(std::nullopt);
            store_.setStatusBanner(QStringLiteral("DMX Off · Cue Active: ") + store_.cueName());
        }
    }
    emit changed();
}

QString TarvelDmxInput::controlText() const {
    switch (phase_) {
        case Phase::off: break;
        case Phase::connecting: return QStringLiteral("DMX · Connecting");
        case Phase::waiting: return QStringLiteral("DMX · No Signal");
        case Phase::live: return QStringLiteral("DMX Live");
        case Phase::lost: return QStringLiteral("DMX · Signal Lost");
        case Phase::unreachable: return QStringLiteral("DMX · olad Not Running");
    }
    return QStringLiteral("DMX");
}

QString TarvelDmxInput::hint() const {
    const QString universe = QString::number(universe_);
    switch (phase_) {
        case Phase::unreachable:
            return QStringLiteral(
                       "OLA's daemon olad is not running: start it with \"sudo service olad "
                       "start\" (package ola), then patch your Art-Net or sACN input to "
                       "universe ") +
                   universe;
        case Phase::waiting:
            return QStringLiteral("olad sends nothing on universe ") + universe +
                   QStringLiteral(
                       ": patch your console's input to it (ola_patch or olad's web "
                       "page)");
        default: return {};
    }
}

// Applies one frame: levels first, then the look built from them, then the phase, and
// frameApplied() last, when the store already holds the look.
void TarvelDmxInput::takeFrame() {
    auto frame = receiver_.takeFrame();
    if (!frame || !enabled_) return;
    // watch() measures the silence from this arrival time, not from when the frame was handled.
    lastArrival_ = frame->arrived;
    levels_.apply(frame->levels, startAddress_);
    store_.setDmxLook(TarvelDmxRigLook::from(levels_));
    ++framesThisSecond_;
    if (phase_ != Phase::live) {
        // The first frame after a pause: its rate is still to be counted.
        framesThisSecond_ = 1;
        secondStarted_ = Clock::now();
        // Cleared before setPhase(), which writes the banner: it then shows no rate until watch()
        // has counted one.
        framesPerSecond_ = 0;
        setPhase(Phase::live);
        emit changed();
    }
    emit frameApplied();
}

// Translates the receiver's states into phases. Live is not among them, as listening only means
// waiting; the first frame makes the phase live.
void TarvelDmxInput::receiverState(OlaDmxReceiver::State state) {
    if (!enabled_) return;
    switch (state) {
        case OlaDmxReceiver::State::stopped: return;
        case OlaDmxReceiver::State::connecting: setPhase(Phase::connecting); break;
        case OlaDmxReceiver::State::unreachable: setPhase(Phase::unreachable); break;
        case OlaDmxReceiver::State::listening: setPhase(Phase::waiting); break;
    }
    emit changed();
}

// Runs on each watchdog tick but acts only while live, so a lost signal is reported once and the
// look in the store stays untouched.
void TarvelDmxInput::watch() {
    if (phase_ != Phase::live) return;
    const auto now = Clock::now();
    if (now - lastArrival_ > signalTimeout) {
        setPhase(Phase::lost);
        emit changed();
        return;
    }
    if (now - secondStarted_ >= std::chrono::seconds(1)) {
        // Ticks rarely fall on a full second, so the count is divided by the time really passed:
        // 55 frames in 1.25 s give 44.
        const double seconds = std::chrono::duration<double>(now - secondStarted_).count();
        const int rate = static_cast<int>(std::lround(framesThisSecond_ / seconds));
        framesThisSecond_ = 0;
        secondStarted_ = now;
        // Rewritten only when the rate changes, so that a cue key's banner stays readable.
        if (rate != framesPerSecond_) {
            // Stored first, since showBanner() reads it.
            framesPerSecond_ = rate;
            showBanner();
            emit changed();
        }
    }
}

void TarvelDmxInput::setPhase(Phase phase) {
    // Returning here keeps a repeated state from overwriting a banner that something else has set
    // since.
    if (phase == phase_) return;
    phase_ = phase;
    showBanner();
}

// Writes the banner for live, or for a phase without signal while a look is still held. With no
// look, connecting, waiting and unreachable leave the banner alone.
void TarvelDmxInput::showBanner() {
    const QString universe = QStringLiteral(" · Universe ") + QString::number(universe_);
    if (phase_ == Phase::live) {
        const QString rate =
            framesPerSecond_ > 0
                ? QStringLiteral(" · ") + QString::number(framesPerSecond_) + QStringLiteral(" fps")
                : QString();
        store_.setStatusBanner(QStringLiteral("DMX Live") + universe + rate);
    } else if (phase_ != Phase::off && store_.dmxLook()) {
        store_.setStatusBanner(QStringLiteral("DMX Signal Lost") + universe +
                               QStringLiteral(" · Holding Last Look"));
    }
}
