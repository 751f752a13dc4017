#include "dnssd/DnsSdResolver.h"

#include <avahi-common/address.h>
#include <net/if.h>

namespace orvane::platform {

DnsSdResolver::DnsSdResolver(QObject* parent) : QObject(parent) {}

DnsSdResolver::~DnsSdResolver() = default;

std::optional<QString> DnsSdResolver::start(const QString& name, const QString& type) {
    QString error;
    session_ = detail::AvahiSession::connect(
        [this](AvahiClient*, AvahiClientState state) {
            if (state != AVAHI_CLIENT_FAILURE) return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (done_ || !session_) return;
                    done_ = true;
                    emit failed(session_->lastError());
                },
                Qt::QueuedConnection);
        },
        error);
    if (!session_) return error;
    AvahiServiceResolver* resolver = avahi_service_resolver_new(
        session_->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name.toUtf8().constData(),
        type.toUtf8().constData(), nullptr, AVAHI_PROTO_UNSPEC, static_cast<AvahiLookupFlags>(0),
        &DnsSdResolver::resolveCallback, this);
    if (resolver == nullptr) {
        error = session_->lastError();
        session_.reset();
        return error;
    }
    return std::nullopt;
}

void DnsSdResolver::resolveCallback(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol,
                                    AvahiResolverEvent event, const char*, const char*, const char*,
                                    const char*, const AvahiAddress* address, uint16_t port,
                                    AvahiStringList*, AvahiLookupResultFlags, void* self) {
    auto* resolver = static_cast<DnsSdResolver*>(self);
    if (event != AVAHI_RESOLVER_FOUND || address == nullptr) {
        QString error = resolver->session_->lastError();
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
        char interfaceName[IF_NAMESIZE] = {};
        if (if_indextoname(static_cast<unsigned>(interface), interfaceName) != nullptr) {
            host.setScopeId(QString::fromLatin1(interfaceName));
        }
    }
    QMetaObject::invokeMethod(
        resolver,
        [resolver, host, port] {
            if (resolver->done_) return;
            resolver->done_ = true;
            emit resolver->resolved(host, port);
        },
        Qt::QueuedConnection);
}

}  // namespace orvane::platform
