/*
 * Publishes one service through avahi-daemon and renames it on a collision. start() opens a
 * session, whose client states arrive through the event loop at onClientState(); the running state
 * leads to registerService(), which fills and commits the entry group. The group's own states come
 * back the same way to onGroupState(), where success is announced or a collision starts another
 * registration. The queued handlers look up avahi_ again when they run, so destroying it in
 * withdraw() silences whatever was still waiting.
 */
#include "dnssd/DnsSdPublisher.h"

#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <QLoggingCategory>

#include "dnssd/AvahiSession.h"

namespace orvane::platform {

Q_LOGGING_CATEGORY(lcDnsSdPublish, "orvane.dnssd")

struct DnsSdPublisher::Avahi {
    explicit Avahi(DnsSdPublisher& publisher) : owner(publisher) {}

    void onClientState(AvahiClient* client, AvahiClientState state);
    void onGroupState(AvahiEntryGroup* changed, AvahiEntryGroupState state);
    void registerService(AvahiClient* client);
    static void groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self);

    DnsSdPublisher& owner;
    std::unique_ptr<detail::AvahiSession> session;
    AvahiEntryGroup* group = nullptr;  // owned by the session's client
};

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
    avahi_ = std::make_unique<Avahi>(*this);
    avahi_->session = detail::AvahiSession::connect(
        [this](AvahiClient* client, AvahiClientState state) {
            // The publisher is the context object, so Qt discards the call if it is destroyed
            // first; avahi_ is tested inside the lambda because withdraw() may run in between.
            QMetaObject::invokeMethod(
                this,
                [this, client, state] {
                    if (avahi_) avahi_->onClientState(client, state);
                },
                Qt::QueuedConnection);
        },
        error);
    if (!avahi_->session) {
        // States queued while connecting now find avahi_ null, so no failed() follows the returned
        // error.
        avahi_.reset();
        return error;
    }
    return std::nullopt;
}

void DnsSdPublisher::Avahi::onClientState(AvahiClient* client, AvahiClientState state) {
    // Only the address is compared, since the client may have been freed with an earlier session
    // by the time this runs.
    if (!session || session->client() != client) return;
    switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            // Running is reported again after a host name change. A null group means the first
            // registration and an empty one was reset below; a filled group is already registered
            // and stays untouched.
            if (group == nullptr || avahi_entry_group_is_empty(group)) registerService(client);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name is being (re)negotiated; the service is registered again once the
            // daemon is running.
            if (group != nullptr) avahi_entry_group_reset(group);
            break;
        case AVAHI_CLIENT_FAILURE: emit owner.failed(session->lastError()); break;
        case AVAHI_CLIENT_CONNECTING: break;
    }
}

void DnsSdPublisher::Avahi::registerService(AvahiClient* client) {
    if (group == nullptr) {
        // The userdata is the publisher, not this struct, which withdraw() can destroy while a
        // group state is still queued.
        group = avahi_entry_group_new(client, &Avahi::groupCallback, &owner);
        if (group == nullptr) {
            emit owner.failed(session->lastError());
            return;
        }
    }
    // A name already taken by another client of this daemon is refused at once rather than
    // reported as a collision later; both are answered with Avahi's next alternative name.
    constexpr int maxRenames = 100;
    int code = AVAHI_OK;
    // Up to 101 adds are tried: the current name, then 100 alternatives. If the last one collides
    // too, code keeps the collision error and failed() is emitted below.
    for (int attempt = 0; attempt <= maxRenames; ++attempt) {
        code = avahi_entry_group_add_service(
            group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
            owner.name_.toUtf8().constData(), owner.type_.constData(), nullptr, nullptr,
            owner.port_, nullptr);
        if (code != AVAHI_ERR_COLLISION) break;
        owner.takeAlternativeName();
    }
    // Committing only submits the group; the daemon's verdict arrives later in onGroupState().
    if (code == AVAHI_OK) code = avahi_entry_group_commit(group);
    if (code != AVAHI_OK) emit owner.failed(detail::avahiErrorText(code));
}

void DnsSdPublisher::takeAlternativeName() {
    char* alternative = avahi_alternative_service_name(name_.toUtf8().constData());
    qCInfo(lcDnsSdPublish) << "service name taken; renaming to" << alternative;
    name_ = QString::fromUtf8(alternative);
    avahi_free(alternative);
}

void DnsSdPublisher::withdraw() {
    avahi_.reset();
}

void DnsSdPublisher::Avahi::groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state,
                                          void* self) {
    auto* publisher = static_cast<DnsSdPublisher*>(self);
    QMetaObject::invokeMethod(
        publisher,
        [publisher, group, state] {
            if (publisher->avahi_) publisher->avahi_->onGroupState(group, state);
        },
        Qt::QueuedConnection);
}

void DnsSdPublisher::Avahi::onGroupState(AvahiEntryGroup* changed, AvahiEntryGroupState state) {
    if (changed != group || !session) return;
    switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED: emit owner.established(owner.name_); break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // The rename has to come before registerService(), which reads name_, and so does the
            // reset, since the group still holds the refused entry.
            owner.takeAlternativeName();
            avahi_entry_group_reset(group);
            registerService(session->client());
            break;
        case AVAHI_ENTRY_GROUP_FAILURE: emit owner.failed(session->lastError()); break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING: break;
    }
}

}  // namespace orvane::platform
