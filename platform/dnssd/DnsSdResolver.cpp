/*
 * Resolves one named service to a host address and port. start() opens a session and creates a
 * resolver on its client; the answer comes to resolveCallback(), while a daemon failure comes
 * through the session's state callback. Both post to the event loop, and done_, set by whichever
 * posted call runs first, makes the later ones return, so a single signal is emitted.
 */
#include "dnssd/DnsSdResolver.h"

#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <net/if.h>

#include "dnssd/AvahiSession.h"

namespace orvane::platform {

struct DnsSdResolver::Avahi {
    static void resolveCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                                AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                                const char* type, const char* domain, const char* host,
                                const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                                AvahiLookupResultFlags flags, void* self);

    std::unique_ptr<detail::AvahiSession> session;
};

DnsSdResolver::DnsSdResolver(QObject* parent) : QObject(parent) {}

DnsSdResolver::~DnsSdResolver() = default;

std::optional<QString> DnsSdResolver::start(const QString& name, const QString& type) {
    QString error;
    avahi_ = std::make_unique<Avahi>();
    avahi_->session = detail::AvahiSession::connect(
        [this](AvahiClient*, AvahiClientState state) {
            if (state != AVAHI_CLIENT_FAILURE) return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // After a failed start() avahi_ remains but its session is null, so a failure
                    // queued in the meantime is dropped and the returned error stands alone.
                    if (done_ || !avahi_->session) return;
                    done_ = true;
                    emit failed(avahi_->session->lastError());
                },
                Qt::QueuedConnection);
        },
        error);
    if (!avahi_->session) return error;
    AvahiServiceResolver* resolver = avahi_service_resolver_new(
        avahi_->session->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name.toUtf8().constData(),
        type.toUtf8().constData(), nullptr, AVAHI_PROTO_UNSPEC, static_cast<AvahiLookupFlags>(0),
        &Avahi::resolveCallback, this);
    if (resolver == nullptr) {
        // The text is read before the reset, because it comes from the session being destroyed.
        error = avahi_->session->lastError();
        avahi_->session.reset();
        return error;
    }
    return std::nullopt;
}

void DnsSdResolver::Avahi::resolveCallback(AvahiServiceResolver*, AvahiIfIndex interface,
                                           AvahiProtocol, AvahiResolverEvent event, const char*,
                                           const char*, const char*, const char*,
                                           const AvahiAddress* address, uint16_t port,
                                           AvahiStringList*, AvahiLookupResultFlags, void* self) {
    auto* resolver = static_cast<DnsSdResolver*>(self);
    if (event != AVAHI_RESOLVER_FOUND || address == nullptr) {
        // Read now rather than in the queued call, as the client's last error could have changed
        // by then; the lambda carries its own copy.
        QString error = resolver->avahi_->session->lastError();
        QMetaObject::invokeMethod(
            resolver,
            [resolver, error] {
                if (resolver->done_) return;
                resolver->done_ = true;
                emit resolver->failed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    char text[AVAHI_ADDRESS_STR_MAX];
    avahi_address_snprint(text, sizeof text, address);
    QHostAddress host(QString::fromLatin1(text));
    // An IPv6 link-local address means nothing without the interface it was seen on.
    if (host.protocol() == QAbstractSocket::IPv6Protocol && host.isLinkLocal() && interface > 0) {
        // For example, fe80::1 seen on eth0 becomes fe80::1%eth0. If the index no longer has a
        // name, the address goes out without a scope.
        char interfaceName[IF_NAMESIZE] = {};
        if (if_indextoname(static_cast<unsigned>(interface), interfaceName) != nullptr) {
            host.setScopeId(QString::fromLatin1(interfaceName));
        }
    }
    QMetaObject::invokeMethod(
        resolver,
        [resolver, host, port] {
            // Avahi can report the same service more than once, for instance per interface or
            // protocol; the first answer wins.
            if (resolver->done_) return;
            resolver->done_ = true;
            emit resolver->resolved(host, port);
        },
        Qt::QueuedConnection);
}

}  // namespace orvane::platform
