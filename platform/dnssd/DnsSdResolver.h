#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace orvane::platform {

// Looks up the address and port of one named DNS-SD service (default domain) through
// avahi-daemon. Emits exactly one of its signals, from the event loop. Call start() once.
class DnsSdResolver final : public QObject {
    Q_OBJECT
public:
    explicit DnsSdResolver(QObject* parent = nullptr);
    ~DnsSdResolver() override;

    // Gives Avahi's error text when the daemon cannot be reached or refuses the lookup.
    [[nodiscard]] std::optional<QString> start(const QString& name, const QString& type);

signals:
    void resolved(const QHostAddress& address, quint16 port);
    // Not found within Avahi's own timeout, or the daemon failed; Avahi's text.
    void failed(const QString& error);

private:
    struct Avahi;  // the daemon connection and the lookup, in Avahi's terms

    std::unique_ptr<Avahi> avahi_;
    bool done_ = false;
};

}  // namespace orvane::platform
