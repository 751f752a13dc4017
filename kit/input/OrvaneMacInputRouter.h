#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "input/OrvaneShortcutAction.h"

// Turns a window's key presses into shortcut actions. One per window; main thread only.
//
// Keys are the UTF-8 text a key produced, lower-cased with the full Unicode mapping (not
// locale-dependent). A press is dropped, changing nothing, when it is an auto-repeat or when the
// same key was accepted less than debounceSeconds earlier (a time earlier than the last accepted
// one counts as inside the window). Every other press is accepted: the key becomes active and
// its time is recorded, and " ", "r", "v", "m", "t", "1"–"4" map to their action; any other
// text maps to none. `now` is in seconds on any clock the caller uses consistently (use a
// monotonic one); a non-finite `now` is dropped. Recorded times are kept for the router's life,
// so releasing a key or losing focus does not reopen its debounce window.
class OrvaneMacInputRouter final {
public:
    OrvaneMacInputRouter() = default;

    [[nodiscard]] std::optional<OrvaneShortcutAction> handleKeyDown(std::string_view key,
                                                                    bool isRepeat, double now);
    // Makes the key inactive; a key that is not active is ignored.
    void handleKeyUp(std::string_view key);
    // Makes every key inactive.
    void flushOnFocusLoss();

    // Lower-cased keys that were accepted and not released since.
    [[nodiscard]] const std::set<std::string, std::less<>>& activeKeys() const {
        return activeKeys_;
    }
    [[nodiscard]] double debounceSeconds() const { return debounceSeconds_; }
    void setDebounceSeconds(double seconds) { debounceSeconds_ = seconds; }

private:
    std::set<std::string, std::less<>> activeKeys_;
    std::map<std::string, double, std::less<>> lastTriggerTime_;
    double debounceSeconds_ = 0.14;
};
