#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace orvane::platform {

// Advertises one DNS-SD service (name, type such as "_orvane-sync._tcp", TCP port; default
// domain, no TXT record) through avahi-daemon for as long as the object lives.
//
// Signals are only ever emitted from the event loop, never from inside start(). When another
// device already uses the name, Avahi's alternative name ("Name #2", ...) is taken and
// `established` reports it; name() always gives the name currently advertised.
class DnsSdPublisher final : public QObject {
    Q_OBJECT
public:
    explicit DnsSdPublisher(QObject* parent = nullptr);
    ~DnsSdPublisher() override;

    // Connects to the daemon and registers the service once the daemon is running. Gives
    // Avahi's error text when the daemon cannot be reached; nothing is advertised then.
    [[nodiscard]] std::optional<QString> start(const QString& name, const QString& type,
                                               quint16 port);
    [[nodiscard]] const QString& name() const { return name_; }
    // Stops advertising at once (the name is free for the next publisher); no signal follows.
    void withdraw();

signals:
    void established(const QString& name);
    // The daemon went away, refused the service (an invalid name, ...) or failed; Avahi's text.
    void failed(const QString& error);

private:
    struct Avahi;  // the daemon connection and the entry group, in Avahi's terms
    void takeAlternativeName();

    QString name_;
    QByteArray type_;
    quint16 port_ = 0;
    std::unique_ptr<Avahi> avahi_;
};

}  // namespace orvane::platform
