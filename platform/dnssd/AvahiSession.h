#pragma once

#include <avahi-client/client.h>

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "dnssd/QtAvahiPoll.h"

namespace orvane::platform::detail {

// One connection to avahi-daemon over D-Bus, polled by the Qt event loop. The state handler may
// be called before connect() returns (Avahi reports the first state from inside client
// creation), so owners must not rely on the session being stored when it first runs.
class AvahiSession final {
public:
    using StateHandler = std::function<void(AvahiClient*, AvahiClientState)>;

    // Connects without waiting for a daemon that is not there: gives Avahi's error text
    // ("Daemon not running", ...) through `error` and nullptr when it cannot be reached.
    [[nodiscard]] static std::unique_ptr<AvahiSession> connect(StateHandler onState,
                                                               QString& error);
    ~AvahiSession();
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;

    [[nodiscard]] AvahiClient* client() const { return client_; }
    // Avahi's text for the client's last error.
    [[nodiscard]] QString lastError() const;

private:
    explicit AvahiSession(StateHandler onState) : onState_(std::move(onState)) {}
    static void onClientState(AvahiClient* client, AvahiClientState state, void* self);

    QtAvahiPoll poll_;
    StateHandler onState_;
    AvahiClient* client_ = nullptr;
};

// Avahi's text for an error code.
[[nodiscard]] QString avahiErrorText(int code);

}  // namespace orvane::platform::detail
