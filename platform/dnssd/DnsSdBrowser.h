#pragma once

#include <avahi-client/lookup.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "dnssd/AvahiSession.h"

namespace orvane::platform {

// Lists the services of one DNS-SD type (default domain) through avahi-daemon while it lives.
// Signals are only ever emitted from the event loop, never from inside start(). Call start()
// once per object.
class DnsSdBrowser final : public QObject {
    Q_OBJECT
public:
    explicit DnsSdBrowser(QObject* parent = nullptr);
    ~DnsSdBrowser() override;

    // Gives Avahi's error text when the daemon cannot be reached or refuses the browse.
    [[nodiscard]] std::optional<QString> start(const QString& type);

signals:
    // The full current set of service names, each once, in the order they were first seen;
    // emitted whenever that set changes.
    void servicesChanged(const QStringList& names);
    void failed(const QString& error);

private:
    struct Found {
        AvahiIfIndex interface;
        AvahiProtocol protocol;
        QString name;
        QString domain;
        bool operator==(const Found&) const = default;
    };
    static void browseCallback(AvahiServiceBrowser* browser, AvahiIfIndex interface,
                               AvahiProtocol protocol, AvahiBrowserEvent event, const char* name,
                               const char* type, const char* domain, AvahiLookupResultFlags flags,
                               void* self);
    void onEvent(AvahiBrowserEvent event, Found found);
    void publishNames();

    std::unique_ptr<detail::AvahiSession> session_;
    AvahiServiceBrowser* browser_ = nullptr;  // owned by the session's client
    std::vector<Found> found_;                // one entry per interface and protocol
    QStringList names_;
};

}  // namespace orvane::platform
