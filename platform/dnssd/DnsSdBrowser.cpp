/*
 * Browses for one service type through Avahi and turns its events, which come per interface and
 * protocol, into one list of names. browseCallback() copies each event and queues it to the
 * owner's event loop, where onEvent() updates the entries and publishNames() emits the list if it
 * differs from the last. start() needs the session before the browse, because the browse belongs
 * to the session's client and is freed with it.
 */
#include "dnssd/DnsSdBrowser.h"

#include <avahi-client/lookup.h>

#include <algorithm>
#include <vector>

#include "dnssd/AvahiSession.h"

namespace orvane::platform {

struct DnsSdBrowser::Avahi {
    // All four fields identify an entry, so a removal has to match the interface and protocol it
    // was found on.
    struct Found {
        AvahiIfIndex interface;
        AvahiProtocol protocol;
        QString name;
        QString domain;
        bool operator==(const Found&) const = default;
    };

    explicit Avahi(DnsSdBrowser& of) : owner(of) {}

    static void browseCallback(AvahiServiceBrowser* browser, AvahiIfIndex interface,
                               AvahiProtocol protocol, AvahiBrowserEvent event, const char* name,
                               const char* type, const char* domain, AvahiLookupResultFlags flags,
                               void* self);
    void onEvent(AvahiBrowserEvent event, Found entry);
    [[nodiscard]] QStringList names() const;

    DnsSdBrowser& owner;
    std::unique_ptr<detail::AvahiSession> session;
    AvahiServiceBrowser* browser = nullptr;  // owned by the session's client
    std::vector<Found> found;                // one entry per interface and protocol
};

DnsSdBrowser::DnsSdBrowser(QObject* parent) : QObject(parent) {}

// Defined here because unique_ptr needs the complete Avahi type to delete it.
DnsSdBrowser::~DnsSdBrowser() = default;

std::optional<QString> DnsSdBrowser::start(const QString& type) {
    QString error;
    avahi_ = std::make_unique<Avahi>(*this);
    avahi_->session = detail::AvahiSession::connect(
        [this](AvahiClient*, AvahiClientState state) {
            if (state != AVAHI_CLIENT_FAILURE) return;
            // Queued because the handler can run inside connect(), before session is assigned.
            // When the call runs, a null session means start() has already returned the error.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (avahi_->session) emit failed(avahi_->session->lastError());
                },
                Qt::QueuedConnection);
        },
        error);
    if (!avahi_->session) return error;
    avahi_->browser = avahi_service_browser_new(
        avahi_->session->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.toUtf8().constData(),
        nullptr, static_cast<AvahiLookupFlags>(0), &Avahi::browseCallback, avahi_.get());
    if (avahi_->browser == nullptr) {
        error = avahi_->session->lastError();
        // The error text is read before this frees the client; a failure still queued then finds
        // no session and emits nothing.
        avahi_->session.reset();
        return error;
    }
    return std::nullopt;
}

void DnsSdBrowser::Avahi::browseCallback(AvahiServiceBrowser*, AvahiIfIndex interface,
                                         AvahiProtocol protocol, AvahiBrowserEvent event,
                                         const char* name, const char*, const char* domain,
                                         AvahiLookupResultFlags, void* self) {
    DnsSdBrowser* owner = &static_cast<Avahi*>(self)->owner;
    // The queued call runs after this callback has returned, so it gets its own copies of the
    // strings; name and domain may be null.
    Found entry{interface, protocol, QString::fromUtf8(name == nullptr ? "" : name),
                QString::fromUtf8(domain == nullptr ? "" : domain)};
    // With owner as the context object, Qt drops calls still pending when it is destroyed.
    QMetaObject::invokeMethod(
        owner,
        [owner, event, entry] {
            if (owner->avahi_) owner->avahi_->onEvent(event, entry);
        },
        Qt::QueuedConnection);
}

void DnsSdBrowser::Avahi::onEvent(AvahiBrowserEvent event, Found entry) {
    switch (event) {
        case AVAHI_BROWSER_NEW:
            if (std::find(found.begin(), found.end(), entry) == found.end()) {
                found.push_back(std::move(entry));
            }
            owner.publishNames(names());
            break;
        case AVAHI_BROWSER_REMOVE:
            // If a name was found on two interfaces, losing one leaves the other entry, and the
            // name stays listed.
            std::erase(found, entry);
            owner.publishNames(names());
            break;
        case AVAHI_BROWSER_FAILURE:
            if (session) emit owner.failed(session->lastError());
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED: break;
    }
}

QStringList DnsSdBrowser::Avahi::names() const {
    // A service seen on several interfaces or protocols is still one device.
    QStringList names;
    // Only names are compared, so equal names in different domains merge too.
    for (const Found& entry : found) {
        if (!names.contains(entry.name)) names.append(entry.name);
    }
    return names;
}

void DnsSdBrowser::publishNames(QStringList names) {
    // A service turning up on a second interface gives the same list and no signal. The comparison
    // includes order.
    if (names == names_) return;
    names_ = std::move(names);
    emit servicesChanged(names_);
}

}  // namespace orvane::platform
