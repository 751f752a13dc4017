// The bridge against real TCP sockets on 127.0.0.1 and the real avahi-daemon that scripts/test
// runs on the loopback interface.
#include "livesync/OrvaneBonjourBridge.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "TemporaryDirectory.h"
#include "blueprint/OrvaneUGCShareCodec.h"

namespace {

constexpr int waitMs = 15000;

// The title is the one thing that varies, so tests can tell blueprints apart by title and expect
// codeLine to give the same bytes as a broadcast of the same rig. An empty title makes the package
// invalid.
Orvane3DBlueprint rig(const std::string& title) {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, title, "Golden Arena",
                             {{"bpm", 128}}, {{"bonjour", true}}, {});
}

QByteArray codeLine(const std::string& title) {
    return QByteArray::fromStdString(OrvaneUGCShareCodec::encode(rig(title)).shareCode + "\n");
}

// Tests share one daemon, and Avahi renames a service whose name is taken. The process id and a
// counter keep the names apart, as in "Tarvel-Rig-4711-1" and then "Tarvel-Rig-4711-2".
QString uniqueLabel(const char* base) {
    static int counter = 0;
    return QStringLiteral("%1-%2-%3")
        .arg(QLatin1String(base))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// avahi-browse writes characters such as " " and "#" of a name as "\" + three decimal digits.
QString unescapeDnsLabel(const QByteArray& escaped) {
    // Bytes are collected first and decoded at the end, because one UTF-8 character can be spread
    // over several escapes.
    QByteArray bytes;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // For "\032" the three digits are read as decimal 32, a space; adding 3 here and 1 in the
        // loop header then skips all four characters. A backslash with fewer than three characters
        // after it is copied as it is.
        if (escaped[i] == '\\' && i + 3 < escaped.size()) {
            bytes.append(static_cast<char>(escaped.mid(i + 1, 3).toInt()));
            i += 3;
        } else {
            bytes.append(escaped[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

// One "=" line of `avahi-browse -rpt`: resolved name and port of each service of our type.
std::vector<std::pair<QString, quint16>> browseWithAvahiUtils() {
    QProcess browse;
    browse.start(QStringLiteral("avahi-browse"),
                 {QStringLiteral("-rpt"), QString::fromLatin1(OrvaneBonjourBridge::serviceType)});
    // With -t avahi-browse exits once it has listed what is there. This wait does not run the
    // event loop, so the bridge handles nothing in the meantime.
    browse.waitForFinished(waitMs);
    std::vector<std::pair<QString, quint16>> services;
    for (const QByteArray& line : browse.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        // Lines that start otherwise, such as "+" for a service just found, carry no address or
        // port. In a resolved line field 3 is the name and field 8 the port.
        if (fields.size() < 9 || fields[0] != "=") continue;
        services.emplace_back(unescapeDnsLabel(fields[3]),
                              static_cast<quint16>(fields[8].toUInt()));
    }
    return services;
}

bool advertised(const QString& name, quint16 port) {
    const auto services = browseWithAvahiUtils();
    // Name and port must match in the same entry, so a service of this name on another port does
    // not count.
    return std::find(services.begin(), services.end(), std::make_pair(name, port)) !=
           services.end();
}

// The port of a socket address of either family, or 0.
quint16 portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    // A socket of another family gives 0, which cannot equal the port of a connected TCP socket.
    return 0;
}

// Whether the host, which runs in this process, has read every byte `peer` wrote: nothing is in
// flight from the peer, and the host's end of the connection (found among this process's
// sockets by its ports) has been accepted and holds nothing unread. The host reads in its
// readyRead handler, which hands what it read to the framer at once.
bool hostHasReadAll(const QTcpSocket& peer) {
    // SIOCOUTQ gives the bytes the other side has not yet acknowledged; 0 means that all of them
    // have reached the receive queue of the host's end.
    int inFlight = 0;
    if (ioctl(static_cast<int>(peer.socketDescriptor()), SIOCOUTQ, &inFlight) != 0 ||
        inFlight != 0) {
        return false;
    }
    // The host's end is the mirror image of the peer's: its local port is the port the peer
    // connected to, and its remote port is the peer's own. The peer's descriptor has the two the
    // other way round and is passed over, as are descriptors that are no connected sockets, for
    // which the calls fail.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage local{}, remote{};
        socklen_t localSize = sizeof local, remoteSize = sizeof remote;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0 ||
            portOf(local) != peer.peerPort() || portOf(remote) != peer.localPort()) {
            continue;
        }
        // The bytes have arrived by now, so an empty receive queue means that the host has taken
        // them out.
        int unread = 0;
        return ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
    }
    return false;  // not accepted yet
}

class Peer {
public:
    explicit Peer(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The kernel completes the handshake from the listen queue, so this can be true before the
        // bridge has accepted the connection. Tests that depend on acceptance wait for
        // liveConnectionCount() as well.
        connected = socket.waitForConnected(waitMs);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        // This drives just this socket. The bridge lives on the same thread and reads only while
        // the event loop runs, which the qWaitFor below takes care of.
        socket.waitForBytesWritten(waitMs);
        // The host reads this write on its own before the next one arrives.
        EXPECT_TRUE(QTest::qWaitFor([&] { return hostHasReadAll(socket); }, waitMs));
    }
    QTcpSocket socket;
    bool connected = false;
};

class HostedBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
            << "run through scripts/test, which starts avahi-daemon on loopback";
        label = uniqueLabel("Tarvel-Rig");
        host();
    }
    // Kept apart from SetUp so that a test can host again, either after stop() or while a session
    // is still running. What was received earlier stays in the list.
    void host() {
        bridge.startHost(label, [this](const Orvane3DBlueprint& b) { received.push_back(b); });
        // startHost returns before the service is registered; the status changes to "Hosting" from
        // the event loop, so it has to be waited for.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return bridge.lastStatus().startsWith("Hosting"); }, waitMs))
            << bridge.lastStatus().toStdString();
        EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Hosting Live Sync (%1)").arg(label));
        ASSERT_TRUE(bridge.isHosting());
        ASSERT_NE(bridge.hostPort(), 0);
    }
    // Titles are enough for a comparison, since rig() gives blueprints that differ in nothing
    // else.
    std::vector<std::string> receivedTitles() const {
        std::vector<std::string> titles;
        for (const auto& blueprint : received)
            titles.push_back(blueprint.title());
        return titles;
    }

    OrvaneBonjourBridge bridge;
    QString label;
    std::vector<Orvane3DBlueprint> received;
};

TEST(OrvaneBonjourBridge, StartsIdleAndDecodesFramedPackets) {
    OrvaneBonjourBridge bridge;
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Local Sync Idle"));
    EXPECT_FALSE(bridge.isHosting());
    EXPECT_FALSE(bridge.isBrowsing());
    EXPECT_TRUE(bridge.discoveredPeers().isEmpty());
    EXPECT_FALSE(bridge.lastSyncedBlueprintTitle().has_value());
    // An invalid QVariant is what QML sees as undefined, matching the empty optional above.
    EXPECT_FALSE(bridge.lastSyncedBlueprintTitleValue().isValid());

    const QByteArray line = codeLine("Golden Arena");
    ASSERT_TRUE(OrvaneBonjourBridge::decodeFramedPacket(line).has_value());
    EXPECT_EQ(OrvaneBonjourBridge::decodeFramedPacket(line)->title(), "Golden Arena");
    // A packet holds one code. White space is ignored around it but not between two codes, so
    // splitting a stream into lines has to happen before decoding.
    EXPECT_FALSE(OrvaneBonjourBridge::decodeFramedPacket(line + line).has_value());
    EXPECT_FALSE(OrvaneBonjourBridge::decodeFramedPacket("hello\n").has_value());
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so this is turned down as text although it
    // begins like a code.
    EXPECT_FALSE(OrvaneBonjourBridge::decodeFramedPacket(QByteArray("OV3D-\xff\xfe-AA")));
    EXPECT_FALSE(OrvaneBonjourBridge::decodeFramedPacket(QByteArray()).has_value());
}

TEST_F(HostedBridge, IsAdvertisedOnItsPortAndStopReturnsToIdle) {
    EXPECT_EQ(bridge.advertisedName(), label);
    // Each attempt runs avahi-browse afresh, because the service shows up some time after
    // registration.
    EXPECT_TRUE(QTest::qWaitFor([&] { return advertised(label, bridge.hostPort()); }, waitMs));

    // Attached once hosting is on, so it counts just the changes that the two stop() calls make.
    QSignalSpy hostingChanged(&bridge, &OrvaneBonjourBridge::isHostingChanged);
    bridge.stop();
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Local Sync Idle"));
    EXPECT_FALSE(bridge.isHosting());
    EXPECT_EQ(hostingChanged.count(), 1);
    bridge.stop();
    EXPECT_EQ(hostingChanged.count(), 1) << "a second stop changes nothing";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The withdrawal also takes time to reach other browsers, so the list is polled until
            // the label is gone.
            const auto services = browseWithAvahiUtils();
            return std::none_of(services.begin(), services.end(),
                                [&](const auto& service) { return service.first == label; });
        },
        waitMs));
}

TEST_F(HostedBridge, BroadcastsToNoPeerAndRefusesInvalidBlueprints) {
    const auto package = bridge.broadcastBlueprint(rig("Golden Arena"));
    EXPECT_TRUE(package.isValid);
    // The reported size is the package's compressedBytes, not the length of the line that is sent.
    EXPECT_EQ(bridge.lastStatus(),
              QStringLiteral("Broadcasted %1 B to 0 peer(s)").arg(package.compressedBytes));
    EXPECT_EQ(bridge.lastSyncedBlueprintTitle(), QStringLiteral("Golden Arena"));

    QSignalSpy statusChanged(&bridge, &OrvaneBonjourBridge::lastStatusChanged);
    const auto refused = bridge.broadcastBlueprint(rig(""));
    EXPECT_FALSE(refused.isValid);
    EXPECT_FALSE(refused.validationNotes.empty());
    // An invalid blueprint leaves status and title as they were; the caller learns of it from the
    // returned package and its notes.
    EXPECT_EQ(statusChanged.count(), 0);
    EXPECT_EQ(bridge.lastSyncedBlueprintTitle(), QStringLiteral("Golden Arena"));
}

struct WritePattern {
    const char* what;
    std::vector<QByteArray> writes;
    std::vector<std::string> titles;
    friend void PrintTo(const WritePattern& p, std::ostream* out) { *out << p.what; }
};

class ReceivePatterns : public HostedBridge, public ::testing::WithParamInterface<WritePattern> {};

TEST_P(ReceivePatterns, DeliversExactlyTheCodesSent) {
    Peer peer(bridge.hostPort());
    ASSERT_TRUE(peer.connected);
    // send() returns after the host has read the bytes, so each element of the pattern reaches the
    // framer as a read of its own.
    for (const QByteArray& bytes : GetParam().writes)
        peer.send(bytes);
    const auto& expected = GetParam().titles;
    // The comparison is "at least", so a surplus delivery ends the wait too and is then caught by
    // the exact comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= expected.size(); }, waitMs));
    // Every write has been read, so any further delivery is already queued: deliver it, and
    // anything extra shows up here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(receivedTitles(), expected) << GetParam().what;
    // Uses the last expected title, so each pattern in the table must expect at least one.
    EXPECT_EQ(bridge.lastStatus(),
              QStringLiteral("Synced live: ") + QString::fromStdString(expected.back()));
    EXPECT_EQ(bridge.lastSyncedBlueprintTitle(), QString::fromStdString(expected.back()));
}

// These stand above the table because objects of one file are initialized in order, and the table
// is built from their bytes.
const QByteArray arena = codeLine("Arena");
const QByteArray club = codeLine("Club");

// The split case cuts the line into bytes 0 to 6, 7 to 46 and the rest, so only the last write
// holds the line feed. The second garbage line gives its length of 4 explicitly, because its zero
// byte would otherwise end the string early. In the last case the second code stays buffered while
// the connection is open.
INSTANTIATE_TEST_SUITE_P(
    Writes, ReceivePatterns,
    ::testing::Values(WritePattern{"one code per write", {arena, club}, {"Arena", "Club"}},
                      WritePattern{"two codes in one write", {arena + club}, {"Arena", "Club"}},
                      WritePattern{"one code split across writes",
                                   {arena.left(7), arena.mid(7, 40), arena.mid(47)},
                                   {"Arena"}},
                      WritePattern{"garbage lines are skipped and reading goes on",
                                   {"not a share code\n", QByteArray("\xff\xfe\x00\n", 4), club},
                                   {"Club"}},
                      WritePattern{"a code without its line feed waits for it",
                                   {arena, club.chopped(1)},
                                   {"Arena"}}));

TEST_F(HostedBridge, AppliesAnUnterminatedLastCodeWhenThePeerCloses) {
    Peer peer(bridge.hostPort());
    ASSERT_TRUE(peer.connected);
    // The same unfinished code that is held back while a peer stays connected is applied here,
    // because closing marks the end of the stream.
    peer.send(club.chopped(1));
    peer.socket.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, waitMs));
    EXPECT_EQ(receivedTitles(), std::vector<std::string>{"Club"});
}

TEST_F(HostedBridge, SurvivesAFloodAndGarbage) {
    Peer flooder(bridge.hostPort());
    ASSERT_TRUE(flooder.connected);
    // Ten blocks of 1 MiB and the 5,000 zero bytes form one line far above maxLineBytes. It is
    // dropped up to its line feed, and the valid code after it must still be delivered.
    const QByteArray block(1 << 20, 'A');
    for (int i = 0; i < 10; ++i)
        flooder.socket.write(block);
    flooder.socket.write(QByteArray(5000, '\0'));
    flooder.socket.write("\n");
    flooder.socket.write(arena);
    // The writes above are merely queued; they go out while this wait runs the event loop, in
    // which the bridge also reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, waitMs))
        << "the code after 10 MB of junk must still arrive";
    EXPECT_EQ(receivedTitles(), std::vector<std::string>{"Arena"});

    // A second peer shows that the bridge goes on accepting and reading after the flood.
    Peer other(bridge.hostPort());
    ASSERT_TRUE(other.connected);
    other.send(club);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, waitMs));
}

TEST_F(HostedBridge, BroadcastsToOpenPeersAndCountsClosedOnes) {
    Peer staying(bridge.hostPort());
    Peer leaving(bridge.hostPort());
    ASSERT_TRUE(staying.connected && leaving.connected);
    // Both must be accepted before one leaves, otherwise the total in the status below would
    // depend on timing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.liveConnectionCount() == 2; }, waitMs));
    leaving.socket.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.liveConnectionCount() == 1; }, waitMs));

    const auto package = bridge.broadcastBlueprint(rig("Ultraviolet Club"));
    // The status says 2 although one connection is open, because it counts the connections
    // accepted since hosting began.
    EXPECT_EQ(bridge.lastStatus(),
              QStringLiteral("Broadcasted %1 B to 2 peer(s)").arg(package.compressedBytes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return staying.socket.canReadLine(); }, waitMs));
    const QByteArray line = staying.socket.readLine();
    EXPECT_EQ(line, QByteArray::fromStdString(package.shareCode + "\n"));
    EXPECT_EQ(OrvaneBonjourBridge::decodeFramedPacket(line)->title(), "Ultraviolet Club");
}

TEST_F(HostedBridge, HandlesAHundredConnectionsAndCapsOpenOnes) {
    for (int i = 0; i < 100; ++i) {
        Peer peer(bridge.hostPort());
        ASSERT_TRUE(peer.connected) << i;
        peer.socket.write(arena);
        peer.socket.waitForBytesWritten(waitMs);
        peer.socket.disconnectFromHost();
        // Waiting for each delivery keeps the peers one after another, so this loop stays far from
        // the limit on open connections and tests the release of closed ones.
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == std::size_t(i) + 1; }, waitMs));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.liveConnectionCount() == 0; }, waitMs))
        << "closed connections release their sockets";
    const auto package = bridge.broadcastBlueprint(rig("Arena"));
    EXPECT_EQ(bridge.lastStatus(),
              QStringLiteral("Broadcasted %1 B to 100 peer(s)").arg(package.compressedBytes));

    std::vector<std::unique_ptr<Peer>> open;
    // 64 + 6 = 70 attempts while none is closed by the peers, so the host has to turn away exactly
    // six.
    for (int i = 0; i < OrvaneBonjourBridge::maxLiveConnections + 6; ++i) {
        open.push_back(std::make_unique<Peer>(bridge.hostPort()));
        QTest::qWait(1);  // the host accepts as they come, as it would in use
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A connection over the limit is first established by the kernel and then closed by
            // the host, so a refusal shows as a socket that is unconnected again and not as a
            // failed connect.
            return std::count_if(open.begin(), open.end(), [](const auto& peer) {
                       return peer->socket.state() == QAbstractSocket::UnconnectedState;
                   }) == 6;
        },
        waitMs));
    EXPECT_EQ(bridge.liveConnectionCount(), OrvaneBonjourBridge::maxLiveConnections);
}

TEST_F(HostedBridge, ClosesAPeerThatNeverReadsOnceTooMuchWaitsForIt) {
    // A plain socket that is never read, with small buffers, beside a peer that reads.
    const int stuck = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(stuck, 0);
    // Set before connecting, so that the small buffer governs the connection from the start and
    // the unread data backs up into the host sooner.
    const int small = 4096;
    ::setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = htons(bridge.hostPort());
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This blocking call returns although the bridge cannot run meanwhile, since the kernel
    // answers from the listen queue.
    ASSERT_EQ(::connect(stuck, reinterpret_cast<const sockaddr*>(&host), sizeof host), 0);
    Peer reading(bridge.hostPort());
    ASSERT_TRUE(reading.connected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.liveConnectionCount() == 2; }, waitMs));

    // Far more than the bound and any socket buffers; the loop ends as soon as the stuck peer
    // is dropped.
    const qint64 line = codeLine("Stalled").size();
    // A ceiling of 64 MiB in total, so the loop ends even if the stuck peer is not dropped; with a
    // line of 100 bytes it would be 671,088 broadcasts.
    const qint64 broadcasts = 64 * 1024 * 1024 / line;
    qint64 sent = 0;
    while (bridge.liveConnectionCount() == 2 && sent < broadcasts) {
        bridge.broadcastBlueprint(rig("Stalled"));
        ++sent;
        // Draining the second peer in each round keeps its own backlog small, so the stuck one is
        // the peer to be closed.
        reading.socket.readAll();
        // Lets the bridge write out what it has queued and handle closed connections, which it
        // does from the event loop.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(bridge.liveConnectionCount(), 1) << sent << " broadcasts";
    // Guards the other direction: the peer may not be dropped before at least maxUnsentBytes have
    // been broadcast.
    EXPECT_GE(sent * line, OrvaneBonjourBridge::maxUnsentBytes);
    // The reading peer goes on receiving; the stuck one sees its connection end.
    bridge.broadcastBlueprint(rig("After"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reading.socket.readAll().contains(codeLine("After")); }, waitMs));
    char byte;
    ::shutdown(stuck, SHUT_WR);
    ::fcntl(stuck, F_SETFL, O_NONBLOCK);
    // Reads away what the kernel had already buffered, then looks at how the stream ended: 0 is an
    // orderly close, and an error other than EAGAIN is a broken connection. EAGAIN means that it
    // is still open with nothing to read, so the wait goes on.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            ssize_t got;
            while ((got = ::recv(stuck, &byte, 1, 0)) > 0) {
            }
            return got == 0 || (got < 0 && errno != EAGAIN);
        },
        waitMs));
    ::close(stuck);
}

TEST_F(HostedBridge, StartingAgainDropsEarlierConnections) {
    Peer earlier(bridge.hostPort());
    ASSERT_TRUE(earlier.connected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.liveConnectionCount() == 1; }, waitMs));
    // Called without stop(), since startHost itself has to end the running session first.
    host();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return earlier.socket.state() == QAbstractSocket::UnconnectedState; }, waitMs));
    EXPECT_EQ(bridge.liveConnectionCount(), 0);
    const auto package = bridge.broadcastBlueprint(rig("Arena"));
    // The total starts again from 0 with the new session, so the earlier connection is not
    // counted.
    EXPECT_EQ(bridge.lastStatus(),
              QStringLiteral("Broadcasted %1 B to 0 peer(s)").arg(package.compressedBytes));
}

TEST_F(HostedBridge, KeepsWorkingUnderTheNameAvahiPicksAfterACollision) {
    bridge.stop();
    QProcess other;
    other.start(QStringLiteral("avahi-publish"),
                {QStringLiteral("-s"), label, QString::fromLatin1(OrvaneBonjourBridge::serviceType),
                 QStringLiteral("9")});
    // avahi-publish prints "Established" once it holds the name. Hosting before that could give
    // the bridge the label and the other process the alternative.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return other.readAllStandardError().contains("Established"); }, waitMs));

    host();
    // The alternative name may arrive after hosting has begun, so it is waited for; Avahi forms it
    // by adding to the label, as in "label #2".
    EXPECT_TRUE(QTest::qWaitFor([&] { return bridge.advertisedName() != label; }, waitMs));
    EXPECT_TRUE(bridge.advertisedName().startsWith(label));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return advertised(bridge.advertisedName(), bridge.hostPort()); }, waitMs));
    // Receives a code under the new name, showing that the listener and its callback still work
    // after the rename.
    Peer peer(bridge.hostPort());
    peer.send(arena);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, waitMs));
    other.terminate();
    other.waitForFinished(waitMs);
}

TEST(OrvaneBonjourBridgeBrowsing, ListsPublishedServicesAndTheirDeparture) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"));
    OrvaneBonjourBridge bridge;
    bridge.startBrowsing({});
    EXPECT_TRUE(bridge.isBrowsing());
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Scanning local Wi-Fi..."));

    const QString first = uniqueLabel("Stage Left");
    const QString second = uniqueLabel("Stage Right");
    std::vector<std::unique_ptr<QProcess>> publishers;
    for (const QString& name : {first, second}) {
        auto& publisher = publishers.emplace_back(std::make_unique<QProcess>());
        publisher->start(
            QStringLiteral("avahi-publish"),
            {QStringLiteral("-s"), name, QString::fromLatin1(OrvaneBonjourBridge::serviceType),
             QStringLiteral("4242")});
    }
    // Sorted because the order of discovery is not fixed. Comparing the whole list also shows that
    // each service is listed once and nothing else is.
    const auto names = [&] {
        QStringList listed;
        for (const auto& peer : bridge.discoveredPeers()) {
            EXPECT_EQ(peer.id, peer.name);
            listed.append(peer.name);
        }
        listed.sort();
        return listed;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return names() == QStringList{first, second};
        },
        waitMs))
        << names().join(", ").toStdString();
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Found 2 Orvane device(s)"));

    for (auto& publisher : publishers) {
        // Ending avahi-publish withdraws its service, which the bridge must notice by itself
        // without a new startBrowsing.
        publisher->terminate();
        publisher->waitForFinished(waitMs);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.discoveredPeers().isEmpty(); }, waitMs));
    // The text for a list that has become empty again differs from the one shown when browsing
    // starts.
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Scanning Wi-Fi for Orvane Mac/iPad..."));

    bridge.stop();
    EXPECT_FALSE(bridge.isBrowsing());
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Local Sync Idle"));
}

// Runs `function` of the loopback daemon script on `directory`; its messages go to the test log.
int avahiLoopback(const char* function, const std::string& directory) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    // The script path and the directory are passed as $0 and $1, so spaces in them need no
    // quoting; the function name is put into the command itself. The result is the function's exit
    // code, or -1 when the shell did not exit normally.
    script.start(QStringLiteral("bash"),
                 {QStringLiteral("-c"),
                  QStringLiteral("source \"$0\" && %1 \"$1\"").arg(QLatin1String(function)),
                  QStringLiteral(ORVANE_AVAHI_LOOPBACK_SCRIPT), QString::fromStdString(directory)});
    script.waitForFinished(waitMs);
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

TEST(OrvaneBonjourBridgeBrowsing, ABrowseThatLosesItsDaemonSaysSo) {
    // A daemon of this test's own, on a bus of its own, so that stopping it leaves every other
    // test's daemon alone.
    const orvane::test::TemporaryDirectory services;
    ASSERT_EQ(avahiLoopback("avahi_loopback_start", services.path()), 0)
        << "cannot start a second loopback avahi-daemon (needs root, as under CI)";
    // The address is changed just for the startBrowsing call, in which the bridge picks its bus,
    // and is put back right after it for the tests that follow in this process.
    const QByteArray previousBus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            QByteArray("unix:path=") + services.filePath("system_bus_socket").c_str());

    OrvaneBonjourBridge bridge;
    // Attached before browsing starts, so the final count of 2 is one change to true and one to
    // false when the daemon goes.
    QSignalSpy browsingChanged(&bridge, &OrvaneBonjourBridge::isBrowsingChanged);
    bridge.startBrowsing({});
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", previousBus);
    EXPECT_TRUE(bridge.isBrowsing());
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Scanning local Wi-Fi..."));

    EXPECT_EQ(avahiLoopback("avahi_loopback_stop", services.path()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bridge.isBrowsing(); }, waitMs));
    EXPECT_TRUE(bridge.lastStatus().startsWith(QStringLiteral("Bonjour unavailable: ")))
        << bridge.lastStatus().toStdString();
    // Something must follow the prefix, so that the status also tells the reason.
    EXPECT_GT(bridge.lastStatus().size(), QStringLiteral("Bonjour unavailable: ").size());
    EXPECT_EQ(browsingChanged.count(), 2);
}

}  // namespace
