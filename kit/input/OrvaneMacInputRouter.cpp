/*
 * Key presses pass a repeat test, a finite-time test and a per-key debounce before they reach the
 * shortcut table. Key-down and key-up both lower-case the text first, so the two member containers
 * share one spelling of each key. State changes only once the three tests have passed, and the
 * result of the lookup has no effect on it.
 */
#include "input/OrvaneMacInputRouter.h"

#include <QString>
#include <array>
#include <cmath>
#include <utility>

namespace {

std::string lowerCased(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))
        .toLower()
        .toStdString();
}

// Entries must be lower-case, because they are compared with a key that lowerCased has already
// folded.
constexpr std::array<std::pair<std::string_view, OrvaneShortcutAction>, 9> keyMap = {{
    {" ", OrvaneShortcutAction::togglePrimaryPhysics},
    {"r", OrvaneShortcutAction::resetCameraOrbit},
    {"v", OrvaneShortcutAction::exportViralReel},
    {"m", OrvaneShortcutAction::triggerVoiceDirector},
    {"t", OrvaneShortcutAction::toggleTurntable360},
    {"1", OrvaneShortcutAction::switchPreset1},
    {"2", OrvaneShortcutAction::switchPreset2},
    {"3", OrvaneShortcutAction::switchPreset3},
    {"4", OrvaneShortcutAction::switchPreset4},
}};

}  // namespace

std::optional<OrvaneShortcutAction> OrvaneMacInputRouter::handleKeyDown(std::string_view key,
                                                                        bool isRepeat, double now) {
    if (isRepeat) return std::nullopt;
    // A NaN would pass every later debounce test and an infinity would fail every one, leaving
    // the key either undebounced or dead for the rest of the window's life.
    if (!std::isfinite(now)) return std::nullopt;

    std::string k = lowerCased(key);
    if (const auto last = lastTriggerTime_.find(k);
        last != lastTriggerTime_.end() && now - last->second < debounceSeconds_) {
        return std::nullopt;
    }
    // Stamped only after the debounce test, so dropped presses cannot extend the window: at 0.14
    // s, presses at 10.0, 10.1 and 10.2 are accepted, dropped and accepted.
    lastTriggerTime_.insert_or_assign(k, now);

    std::optional<OrvaneShortcutAction> action;
    for (const auto& [text, mapped] : keyMap) {
        if (text == k) action = mapped;
    }
    activeKeys_.insert(std::move(k));
    return action;
}

void OrvaneMacInputRouter::handleKeyUp(std::string_view key) {
    if (const auto active = activeKeys_.find(lowerCased(key)); active != activeKeys_.end()) {
        activeKeys_.erase(active);
    }
}

void OrvaneMacInputRouter::flushOnFocusLoss() {
    activeKeys_.clear();
}
