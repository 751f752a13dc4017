#include "dnssd/AvahiSession.h"

#include <avahi-common/error.h>

namespace orvane::platform::detail {

QString avahiErrorText(int code) {
    return QString::fromUtf8(avahi_strerror(code));
}

std::unique_ptr<AvahiSession> AvahiSession::connect(StateHandler onState, QString& error) {
    std::unique_ptr<AvahiSession> session(new AvahiSession(std::move(onState)));
    int code = 0;
    // Without AVAHI_CLIENT_NO_FAIL creation fails at once when the daemon is absent, which is
    // what lets the caller report it instead of waiting silently for a daemon to appear.
    AvahiClient* client = avahi_client_new(session->poll_.api(), static_cast<AvahiClientFlags>(0),
                                           &AvahiSession::onClientState, session.get(), &code);
    if (client == nullptr) {
        // The state handler may have seen the client before creation gave up and freed it.
        session->client_ = nullptr;
        error = avahiErrorText(code);
        return nullptr;
    }
    session->client_ = client;
    return session;
}

AvahiSession::~AvahiSession() {
    // Frees every browser, resolver and entry group of the client with it, and their watches
    // and timeouts, while the poll is still alive.
    if (client_ != nullptr) avahi_client_free(client_);
}

QString AvahiSession::lastError() const {
    return client_ == nullptr ? QString() : avahiErrorText(avahi_client_errno(client_));
}

void AvahiSession::onClientState(AvahiClient* client, AvahiClientState state, void* self) {
    auto* session = static_cast<AvahiSession*>(self);
    if (session->client_ == nullptr) session->client_ = client;
    session->onState_(client, state);
}

}  // namespace orvane::platform::detail
