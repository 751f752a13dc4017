#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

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
    struct Avahi;  // the daemon connection, the browse and what it found, in Avahi's terms
    void publishNames(QStringList names);

    std::unique_ptr<Avahi> avahi_;
    QStringList names_;
};

}  // namespace orvane::platform
