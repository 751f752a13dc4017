#pragma once

#include <avahi-common/watch.h>

namespace orvane::platform {

// Avahi's poll API served by the Qt event loop of the thread that creates it: watches are
// QSocketNotifiers and timeouts single-shot QTimers, so every Avahi callback runs on that thread
// from the event loop. The poll must outlive every client created on it.
class QtAvahiPoll final {
public:
    QtAvahiPoll();
    QtAvahiPoll(const QtAvahiPoll&) = delete;
    QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

    [[nodiscard]] const AvahiPoll* api() const { return &api_; }

private:
    AvahiPoll api_{};
};

}  // namespace orvane::platform
