#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "blueprint/BlueprintSharePackage.h"
#include "blueprint/Orvane3DBlueprint.h"
#include "livesync/BonjourPeerSummary.h"

class QTcpServer;
class QTcpSocket;
namespace orvane::platform {
class DnsSdBrowser;
class DnsSdPublisher;
}  // namespace orvane::platform

// The local-network live bridge: hosts a DNS-SD service "_orvane-sync._tcp" over TCP, sends each
// broadcast blueprint to every accepted connection as its share code and a line feed, and
// applies the share codes that arrive on those connections. Browsing lists the devices that
// advertise the same service. The bridge never connects to anyone itself.
//
// An observable object of the main thread: every published property notifies only when its
// value really changes, and every callback (DNS-SD, sockets, onReceive) runs on the main thread
// from the event loop, never inside one of the calls below.
//
// Only peers on the local network are accepted (loopback, link-local and private addresses, and
// any address on a network of one of this host's interfaces); a refusal is logged with its reason;
// at most maxLiveConnections are open at once; a closed connection releases its socket at once
// but still counts in the broadcast status until stop(). A peer that stops reading is closed once
// more than maxUnsentBytes of broadcasts wait for it, so it cannot pile them up in memory.
class OrvaneBonjourBridge final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isHosting READ isHosting NOTIFY isHostingChanged)
    Q_PROPERTY(bool isBrowsing READ isBrowsing NOTIFY isBrowsingChanged)
    Q_PROPERTY(QList<BonjourPeerSummary> discoveredPeers READ discoveredPeers NOTIFY
                   discoveredPeersChanged)
    // A string, or undefined while no blueprint has been broadcast or received.
    Q_PROPERTY(QVariant lastSyncedBlueprintTitle READ lastSyncedBlueprintTitleValue NOTIFY
                   lastSyncedBlueprintTitleChanged)
    Q_PROPERTY(QString lastStatus READ lastStatus NOTIFY lastStatusChanged)

public:
    using ReceiveCallback = std::function<void(const Orvane3DBlueprint&)>;

    static constexpr const char* serviceType = "_orvane-sync._tcp";
    // Longest line accepted from a peer, line feed excluded; a share code is at most ~5,500.
    static constexpr std::size_t maxLineBytes = 8192;
    static constexpr int maxLiveConnections = 64;
    // Broadcast bytes that may wait for one peer (beyond what the system's socket buffers hold).
    static constexpr qint64 maxUnsentBytes = 256 * 1024;

    explicit OrvaneBonjourBridge(QObject* parent = nullptr);
    ~OrvaneBonjourBridge() override;

    [[nodiscard]] bool isHosting() const { return isHosting_; }
    [[nodiscard]] bool isBrowsing() const { return isBrowsing_; }
    [[nodiscard]] const QList<BonjourPeerSummary>& discoveredPeers() const {
        return discoveredPeers_;
    }
    [[nodiscard]] const std::optional<QString>& lastSyncedBlueprintTitle() const {
        return lastSyncedBlueprintTitle_;
    }
    [[nodiscard]] QVariant lastSyncedBlueprintTitleValue() const;
    [[nodiscard]] const QString& lastStatus() const { return lastStatus_; }

    // Stops everything, then listens on a free TCP port and advertises it under `deviceLabel`.
    // When avahi-daemon cannot be reached, lastStatus says "Bonjour unavailable: " + Avahi's
    // text and nothing is hosted.
    void startHost(const QString& deviceLabel, ReceiveCallback onReceive);
    // Lists the devices advertising the service; replaces the receive callback.
    void startBrowsing(ReceiveCallback onReceive);
    // Encodes `blueprint`; when the package is valid, sends its code and a line feed to every
    // open connection and reports it in lastStatus. Returns the package either way.
    BlueprintSharePackage broadcastBlueprint(const Orvane3DBlueprint& blueprint);
    // Cancels hosting, browsing and every connection; back to "Local Sync Idle".
    void stop();

    // Decodes one received message: UTF-8 text holding a share code (surrounding white space,
    // such as the line feed, is ignored). nullopt when it is not UTF-8 or does not decode.
    [[nodiscard]] static std::optional<Orvane3DBlueprint> decodeFramedPacket(
        const QByteArray& data);

    // The TCP port being advertised, 0 while not hosting.
    [[nodiscard]] quint16 hostPort() const;
    // The service name being advertised: the device label, or Avahi's alternative after a
    // name collision on the network. Empty while not hosting.
    [[nodiscard]] QString advertisedName() const;
    // Connections open now (accepted and not yet closed).
    [[nodiscard]] int liveConnectionCount() const;

signals:
    void isHostingChanged();
    void isBrowsingChanged();
    void discoveredPeersChanged();
    void lastSyncedBlueprintTitleChanged();
    void lastStatusChanged();

private:
    struct Connection;

    void attachConnection(QTcpSocket* socket);
    void receiveLoop(Connection& connection);
    void handleReceivedLine(std::string_view line);
    void releaseConnection(Connection* connection);
    void applyReceived(const Orvane3DBlueprint& blueprint);

    void setHosting(bool value);
    void setBrowsing(bool value);
    void setDiscoveredPeers(QList<BonjourPeerSummary> peers);
    void setLastSyncedBlueprintTitle(const QString& title);
    void setLastStatus(const QString& status);

    bool isHosting_ = false;
    bool isBrowsing_ = false;
    QList<BonjourPeerSummary> discoveredPeers_;
    std::optional<QString> lastSyncedBlueprintTitle_;
    QString lastStatus_;

    std::unique_ptr<QTcpServer> listener_;
    std::unique_ptr<orvane::platform::DnsSdPublisher> publisher_;
    std::unique_ptr<orvane::platform::DnsSdBrowser> browser_;
    std::vector<std::unique_ptr<Connection>> activeConnections_;
    // Connections accepted since hosting started, closed ones included.
    int acceptedConnectionCount_ = 0;
    // Bumped by stop(), so deliveries queued by an earlier hosting session are dropped.
    unsigned session_ = 0;
    ReceiveCallback onReceiveBlueprint_;
};
