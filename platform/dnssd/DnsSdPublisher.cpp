#include "dnssd/DnsSdPublisher.h"

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <QLoggingCategory>

namespace orvane::platform {

Q_LOGGING_CATEGORY(lcDnsSdPublish, "orvane.dnssd")

DnsSdPublisher::DnsSdPublisher(QObject* parent) : QObject(parent) {}

DnsSdPublisher::~DnsSdPublisher() = default;

std::optional<QString> DnsSdPublisher::start(const QString& name, const QString& type,
                                             quint16 port) {
    name_ = name;
    type_ = type.toUtf8();
    port_ = port;
    QString error;
    // Avahi reports states from inside its own calls; handling them from the event loop keeps
    // this object's state consistent and our signals out of start().
    session_ = detail::AvahiSession::connect(
        [this](AvahiClient* client, AvahiClientState state) {
            QMetaObject::invokeMethod(
                this, [this, client, state] { onClientState(client, state); },
                Qt::QueuedConnection);
        },
        error);
    if (!session_) return error;
    return std::nullopt;
}

void DnsSdPublisher::onClientState(AvahiClient* client, AvahiClientState state) {
    if (!session_ || session_->client() != client) return;
    switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            if (group_ == nullptr || avahi_entry_group_is_empty(group_)) registerService(client);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name is being (re)negotiated; the service is registered again once the
            // daemon is running.
            if (group_ != nullptr) avahi_entry_group_reset(group_);
            break;
        case AVAHI_CLIENT_FAILURE: emit failed(session_->lastError()); break;
        case AVAHI_CLIENT_CONNECTING: break;
    }
}

void DnsSdPublisher::registerService(AvahiClient* client) {
    if (group_ == nullptr) {
        group_ = avahi_entry_group_new(client, &DnsSdPublisher::groupCallback, this);
        if (group_ == nullptr) {
            emit failed(session_->lastError());
            return;
        }
    }
    // A name already taken by another client of this daemon is refused at once rather than
    // reported as a collision later; both are answered with Avahi's next alternative name.
    constexpr int maxRenames = 100;
    int code = AVAHI_OK;
    for (int attempt = 0; attempt <= maxRenames; ++attempt) {
        code = avahi_entry_group_add_service(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
            name_.toUtf8().constData(), type_.constData(), nullptr, nullptr, port_, nullptr);
        if (code != AVAHI_ERR_COLLISION) break;
        takeAlternativeName();
    }
    if (code == AVAHI_OK) code = avahi_entry_group_commit(group_);
    if (code != AVAHI_OK) emit failed(detail::avahiErrorText(code));
}

void DnsSdPublisher::takeAlternativeName() {
    char* alternative = avahi_alternative_service_name(name_.toUtf8().constData());
    qCInfo(lcDnsSdPublish) << "service name taken; renaming to" << alternative;
    name_ = QString::fromUtf8(alternative);
    avahi_free(alternative);
}

void DnsSdPublisher::withdraw() {
    group_ = nullptr;
    session_.reset();
}

void DnsSdPublisher::groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
    auto* publisher = static_cast<DnsSdPublisher*>(self);
    QMetaObject::invokeMethod(
        publisher, [publisher, group, state] { publisher->onGroupState(group, state); },
        Qt::QueuedConnection);
}

void DnsSdPublisher::onGroupState(AvahiEntryGroup* group, AvahiEntryGroupState state) {
    if (group != group_ || !session_) return;
    switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED: emit established(name_); break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            takeAlternativeName();
            avahi_entry_group_reset(group_);
            registerService(session_->client());
            break;
        case AVAHI_ENTRY_GROUP_FAILURE: emit failed(session_->lastError()); break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING: break;
    }
}

}  // namespace orvane::platform
