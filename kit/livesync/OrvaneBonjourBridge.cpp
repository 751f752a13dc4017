#include "livesync/OrvaneBonjourBridge.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <string_view>

#include "blueprint/OrvaneUGCShareCodec.h"
#include "core/Utf8.h"
#include "dnssd/DnsSdBrowser.h"
#include "dnssd/DnsSdPublisher.h"
#include "livesync/LineFramer.h"
#include "livesync/LocalNetworkAddress.h"

Q_LOGGING_CATEGORY(lcLiveSync, "orvane.livesync")

namespace {

const QString idleStatus = QStringLiteral("Local Sync Idle");

// Bytes Qt may hold for one connection before we drain them; with the line bound this caps
// what a flooding peer costs us.
constexpr qint64 socketReadBufferBytes = 64 * 1024;

// Releases a QObject from the event loop: stop() and startHost() may be reached from a slot
// connected to one of our notifications, itself running inside a signal of the object retired.
template <typename T>
void retire(std::unique_ptr<T>& object) {
    if (!object) return;
    object->disconnect();
    object.release()->deleteLater();
}

}  // namespace

struct OrvaneBonjourBridge::Connection {
    explicit Connection(QTcpSocket* s) : socket(s), framer(maxLineBytes) {}
    ~Connection() {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QTcpSocket* socket;
    orvane::livesync::LineFramer framer;
};

OrvaneBonjourBridge::OrvaneBonjourBridge(QObject* parent)
    : QObject(parent), lastStatus_(idleStatus) {}

// The members go directly rather than through the event loop, which may have ended already;
// nothing of ours can be emitting while the bridge itself is destroyed.
OrvaneBonjourBridge::~OrvaneBonjourBridge() = default;

QVariant OrvaneBonjourBridge::lastSyncedBlueprintTitleValue() const {
    return lastSyncedBlueprintTitle_ ? QVariant(*lastSyncedBlueprintTitle_) : QVariant();
}

void OrvaneBonjourBridge::startHost(const QString& deviceLabel, ReceiveCallback onReceive) {
    stop();
    onReceiveBlueprint_ = std::move(onReceive);

    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(QHostAddress::Any, 0)) {
        setLastStatus(QStringLiteral("Bonjour unavailable: ") + listener->errorString());
        return;
    }
    auto publisher = std::make_unique<orvane::platform::DnsSdPublisher>();
    if (auto error = publisher->start(deviceLabel, QString::fromLatin1(serviceType),
                                      listener->serverPort())) {
        setLastStatus(QStringLiteral("Bonjour unavailable: ") + *error);
        return;
    }

    connect(publisher.get(), &orvane::platform::DnsSdPublisher::established, this,
            [this, deviceLabel] {
                setHosting(true);
                setLastStatus(QStringLiteral("Hosting Live Sync (%1)").arg(deviceLabel));
            });
    const auto fail = [this](const QString& error) {
        // The failed host keeps its objects until stop(); it only stops taking connections.
        if (listener_) listener_->close();
        setHosting(false);
        setLastStatus(QStringLiteral("Host stopped: ") + error);
    };
    connect(publisher.get(), &orvane::platform::DnsSdPublisher::failed, this, fail);
    connect(listener.get(), &QTcpServer::acceptError, this,
            [this, fail] { fail(listener_->errorString()); });
    connect(listener.get(), &QTcpServer::newConnection, this, [this] {
        while (listener_ && listener_->hasPendingConnections()) {
            attachConnection(listener_->nextPendingConnection());
        }
    });

    listener_ = std::move(listener);
    publisher_ = std::move(publisher);
    setHosting(true);
    setLastStatus(QStringLiteral("Starting Bonjour Host (%1)...").arg(deviceLabel));
}

void OrvaneBonjourBridge::startBrowsing(ReceiveCallback onReceive) {
    onReceiveBlueprint_ = std::move(onReceive);
    retire(browser_);

    auto browser = std::make_unique<orvane::platform::DnsSdBrowser>();
    if (auto error = browser->start(QString::fromLatin1(serviceType))) {
        // Saying "Scanning" while nothing can be found would hide the failure.
        setBrowsing(false);
        setLastStatus(QStringLiteral("Bonjour unavailable: ") + *error);
        return;
    }
    connect(browser.get(), &orvane::platform::DnsSdBrowser::servicesChanged, this,
            [this](const QStringList& names) {
                QList<BonjourPeerSummary> peers;
                peers.reserve(names.size());
                for (const QString& name : names)
                    peers.append({name, name});
                const auto count = peers.size();
                setDiscoveredPeers(std::move(peers));
                setLastStatus(count > 0 ? QStringLiteral("Found %1 Orvane device(s)").arg(count)
                                        : QStringLiteral("Scanning Wi-Fi for Orvane Mac/iPad..."));
            });
    connect(browser.get(), &orvane::platform::DnsSdBrowser::failed, this,
            [this](const QString& error) {
                // Reported as a failure at start is: "Scanning" would promise what cannot come.
                qCWarning(lcLiveSync) << "browsing failed:" << error;
                retire(browser_);
                setBrowsing(false);
                setLastStatus(QStringLiteral("Bonjour unavailable: ") + error);
            });
    browser_ = std::move(browser);
    setBrowsing(true);
    setLastStatus(QStringLiteral("Scanning local Wi-Fi..."));
}

BlueprintSharePackage OrvaneBonjourBridge::broadcastBlueprint(const Orvane3DBlueprint& blueprint) {
    BlueprintSharePackage package = OrvaneUGCShareCodec::encode(blueprint);
    if (!package.isValid) return package;

    QByteArray message = QByteArray::fromStdString(package.shareCode);
    message.append('\n');
    std::vector<Connection*> stalled;
    for (const auto& connection : activeConnections_) {
        connection->socket->write(message);
        if (connection->socket->bytesToWrite() > maxUnsentBytes)
            stalled.push_back(connection.get());
    }
    for (Connection* connection : stalled) {
        qCWarning(lcLiveSync) << "closed the connection from" << connection->socket->peerAddress()
                              << "- it has not read" << connection->socket->bytesToWrite()
                              << "bytes of broadcasts";
        releaseConnection(connection);
    }

    setLastSyncedBlueprintTitle(QString::fromStdString(blueprint.title()));
    setLastStatus(QStringLiteral("Broadcasted %1 B to %2 peer(s)")
                      .arg(package.compressedBytes)
                      .arg(acceptedConnectionCount_));
    return package;
}

void OrvaneBonjourBridge::stop() {
    ++session_;
    // Closed and withdrawn now, so a host started right after gets the port and the name.
    if (listener_) listener_->close();
    if (publisher_) publisher_->withdraw();
    retire(listener_);
    retire(publisher_);
    retire(browser_);
    activeConnections_.clear();
    acceptedConnectionCount_ = 0;
    setHosting(false);
    setBrowsing(false);
    setLastStatus(idleStatus);
}

std::optional<Orvane3DBlueprint> OrvaneBonjourBridge::decodeFramedPacket(const QByteArray& data) {
    const std::string_view text(data.constData(), static_cast<std::size_t>(data.size()));
    if (!orvane::isValidUtf8(text)) return std::nullopt;
    return OrvaneUGCShareCodec::decode(text);
}

quint16 OrvaneBonjourBridge::hostPort() const {
    return listener_ && listener_->isListening() ? listener_->serverPort() : 0;
}

QString OrvaneBonjourBridge::advertisedName() const {
    return publisher_ ? publisher_->name() : QString();
}

int OrvaneBonjourBridge::liveConnectionCount() const {
    return static_cast<int>(activeConnections_.size());
}

void OrvaneBonjourBridge::attachConnection(QTcpSocket* socket) {
    // The server parents its sockets; ours live exactly as long as their Connection.
    socket->setParent(nullptr);
    const QHostAddress peer = socket->peerAddress();
    if (const QString refusal =
            orvane::detail::peerRefusal(peer, orvane::detail::hostAddressEntries());
        !refusal.isEmpty()) {
        bool isIPv4 = false;
        const quint32 ipv4 = peer.toIPv4Address(&isIPv4);
        qCWarning(lcLiveSync).noquote()
            << "refused a connection from" << (isIPv4 ? QHostAddress(ipv4) : peer).toString() << "-"
            << refusal;
        Connection refused(socket);
        return;
    }
    if (activeConnections_.size() >= static_cast<std::size_t>(maxLiveConnections)) {
        qCWarning(lcLiveSync) << "refused a connection from" << peer << "- already"
                              << maxLiveConnections << "open";
        Connection refused(socket);
        return;
    }

    socket->setReadBufferSize(socketReadBufferBytes);
    Connection* connection =
        activeConnections_.emplace_back(std::make_unique<Connection>(socket)).get();
    ++acceptedConnectionCount_;
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] { receiveLoop(*connection); });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, connection] { releaseConnection(connection); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, connection] {
        if (connection->socket->state() == QAbstractSocket::UnconnectedState) {
            releaseConnection(connection);
        }
    });
    // Data may have arrived between the accept and our connecting to readyRead.
    receiveLoop(*connection);
}

void OrvaneBonjourBridge::receiveLoop(Connection& connection) {
    // Reads of at most maxLineBytes keep the work per step small; the framer joins what a
    // read splits and splits what it joins.
    char chunk[maxLineBytes];
    const auto handleLine = [this](std::string_view line) { handleReceivedLine(line); };
    for (;;) {
        const qint64 got = connection.socket->read(chunk, sizeof chunk);
        if (got <= 0) break;
        connection.framer.push(std::string_view(chunk, static_cast<std::size_t>(got)), handleLine);
    }
}

void OrvaneBonjourBridge::handleReceivedLine(std::string_view line) {
    auto blueprint = decodeFramedPacket(
        QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())));
    if (!blueprint) {
        // Only the size: what peers send is theirs, and may be anything.
        qCDebug(lcLiveSync) << "dropped an undecodable line of" << line.size() << "bytes";
        return;
    }
    // Applied from the event loop, so a callback that stops or restarts the bridge never runs
    // inside the socket's own signal; a delivery left over from a stopped session is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, session = session_, received = std::move(*blueprint)] {
            if (session == session_) applyReceived(received);
        },
        Qt::QueuedConnection);
}

void OrvaneBonjourBridge::releaseConnection(Connection* connection) {
    const auto found =
        std::find_if(activeConnections_.begin(), activeConnections_.end(),
                     [connection](const auto& open) { return open.get() == connection; });
    if (found == activeConnections_.end()) return;
    receiveLoop(*connection);
    connection->framer.finish([this](std::string_view line) { handleReceivedLine(line); });
    activeConnections_.erase(found);
}

void OrvaneBonjourBridge::applyReceived(const Orvane3DBlueprint& blueprint) {
    const QString title = QString::fromStdString(blueprint.title());
    setLastSyncedBlueprintTitle(title);
    setLastStatus(QStringLiteral("Synced live: ") + title);
    // A copy: the callback may replace the slot by starting the bridge again.
    if (const ReceiveCallback callback = onReceiveBlueprint_) callback(blueprint);
}

void OrvaneBonjourBridge::setHosting(bool value) {
    if (isHosting_ == value) return;
    isHosting_ = value;
    emit isHostingChanged();
}

void OrvaneBonjourBridge::setBrowsing(bool value) {
    if (isBrowsing_ == value) return;
    isBrowsing_ = value;
    emit isBrowsingChanged();
}

void OrvaneBonjourBridge::setDiscoveredPeers(QList<BonjourPeerSummary> peers) {
    if (discoveredPeers_ == peers) return;
    discoveredPeers_ = std::move(peers);
    emit discoveredPeersChanged();
}

void OrvaneBonjourBridge::setLastSyncedBlueprintTitle(const QString& title) {
    if (lastSyncedBlueprintTitle_ == title) return;
    lastSyncedBlueprintTitle_ = title;
    emit lastSyncedBlueprintTitleChanged();
}

void OrvaneBonjourBridge::setLastStatus(const QString& status) {
    if (lastStatus_ == status) return;
    lastStatus_ = status;
    emit lastStatusChanged();
}
