#include "dnssd/DnsSdBrowser.h"

#include <algorithm>

namespace orvane::platform {

DnsSdBrowser::DnsSdBrowser(QObject* parent) : QObject(parent) {}

DnsSdBrowser::~DnsSdBrowser() = default;

std::optional<QString> DnsSdBrowser::start(const QString& type) {
    QString error;
    session_ = detail::AvahiSession::connect(
        [this](AvahiClient*, AvahiClientState state) {
            if (state != AVAHI_CLIENT_FAILURE) return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (session_) emit failed(session_->lastError());
                },
                Qt::QueuedConnection);
        },
        error);
    if (!session_) return error;
    browser_ = avahi_service_browser_new(
        session_->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.toUtf8().constData(), nullptr,
        static_cast<AvahiLookupFlags>(0), &DnsSdBrowser::browseCallback, this);
    if (browser_ == nullptr) {
        error = session_->lastError();
        session_.reset();
        return error;
    }
    return std::nullopt;
}

void DnsSdBrowser::browseCallback(AvahiServiceBrowser*, AvahiIfIndex interface,
                                  AvahiProtocol protocol, AvahiBrowserEvent event, const char* name,
                                  const char*, const char* domain, AvahiLookupResultFlags,
                                  void* self) {
    auto* browser = static_cast<DnsSdBrowser*>(self);
    Found found{interface, protocol, QString::fromUtf8(name == nullptr ? "" : name),
                QString::fromUtf8(domain == nullptr ? "" : domain)};
    QMetaObject::invokeMethod(
        browser, [browser, event, found] { browser->onEvent(event, found); }, Qt::QueuedConnection);
}

void DnsSdBrowser::onEvent(AvahiBrowserEvent event, Found found) {
    switch (event) {
        case AVAHI_BROWSER_NEW:
            if (std::find(found_.begin(), found_.end(), found) == found_.end()) {
                found_.push_back(std::move(found));
            }
            publishNames();
            break;
        case AVAHI_BROWSER_REMOVE:
            std::erase(found_, found);
            publishNames();
            break;
        case AVAHI_BROWSER_FAILURE:
            if (session_) emit failed(session_->lastError());
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED: break;
    }
}

void DnsSdBrowser::publishNames() {
    // A service seen on several interfaces or protocols is still one device.
    QStringList names;
    for (const Found& entry : found_) {
        if (!names.contains(entry.name)) names.append(entry.name);
    }
    if (names == names_) return;
    names_ = std::move(names);
    emit servicesChanged(names_);
}

}  // namespace orvane::platform
