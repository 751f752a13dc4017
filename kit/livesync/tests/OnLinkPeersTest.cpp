// Which peers the bridge accepts, judged against interfaces it really has: the host side runs in
// network namespaces this test creates (joined by veth pairs), never on the machine's own
// interfaces, and the peers connect from namespaces of their own.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "livesync/LocalNetworkAddress.h"
#include "livesync/OrvaneBonjourBridge.h"

namespace {

// Upper limit of each wait in milliseconds; a wait ends as soon as its condition holds, so a
// passing run does not take this long.
constexpr int waitMs = 15000;

// The address has to be set before the prefix length, because Qt checks the length against the
// family of the address already there.
QNetworkAddressEntry entry(const char* ip, int prefixLength) {
    QNetworkAddressEntry e;
    e.setIp(QHostAddress(QString::fromLatin1(ip)));
    e.setPrefixLength(prefixLength);
    return e;
}

TEST(PeerRefusal, OnLinkAddressesOfAnyKindAreAcceptedOthersRefusedWithAReason) {
    const QList<QNetworkAddressEntry> onLink{entry("203.0.113.7", 24), entry("2001:db8:5::10", 64),
                                             entry("198.51.100.9", 0)};
    const struct {
        const char* what;
        const char* address;
        bool accepted;
    } cases[] = {
        {"a LAN numbered with public IPv4", "203.0.113.200", true},
        {"the same, as a dual-stack listener sees it", "::ffff:203.0.113.200", true},
        {"a global IPv6 address on this host's prefix", "2001:db8:5::99", true},
        {"public IPv4 off every prefix", "203.0.114.1", false},
        {"global IPv6 off every prefix", "2001:db8:6::1", false},
        {"an entry without a prefix takes in nothing", "198.51.100.10", false},
        {"the internet", "8.8.8.8", false},
        {"a private range needs no interface", "192.168.4.4", true},
        {"IPv6 link-local", "fe80::1", true},
    };
    for (const auto& c : cases) {
        // An empty text means the peer is accepted; otherwise the text is the reason for the
        // refusal.
        const QString refusal =
            orvane::detail::peerRefusal(QHostAddress(QString::fromLatin1(c.address)), onLink);
        EXPECT_EQ(refusal.isEmpty(), c.accepted) << c.what << ": " << c.address;
    }
    // The address accepted in the first case is refused once no interface is given, which shows
    // that the /24 entry let it in and not a fixed range.
    EXPECT_FALSE(orvane::detail::peerRefusal(QHostAddress("203.0.113.200"), {}).isEmpty());
}

// Three namespaces: the host's, one on the same link with an address of the host's public
// prefix, and one routed to the host from a prefix none of the host's interfaces has.
class Namespaces final {
public:
    Namespaces() {
        // The process id in the names keeps two test runs on one machine from using the same
        // namespaces.
        const std::string id = std::to_string(::getpid());
        host_ = "orvane-host-" + id;
        onLink_ = "orvane-near-" + id;
        offLink_ = "orvane-far-" + id;
        const std::vector<std::string> steps{
            "ip netns add " + host_,
            "ip netns add " + onLink_,
            "ip netns add " + offLink_,
            "ip -n " + host_ + " link set lo up",
            "ip -n " + host_ + " link add near type veth peer name eth0 netns " + onLink_,
            "ip -n " + host_ + " addr add 203.0.113.1/24 dev near",
            "ip -n " + host_ + " link set near up",
            "ip -n " + onLink_ + " addr add 203.0.113.2/24 dev eth0",
            "ip -n " + onLink_ + " link set eth0 up",
            "ip -n " + host_ + " link add far type veth peer name eth0 netns " + offLink_,
            "ip -n " + host_ + " link set far up",
            "ip -n " + host_ + " route add 198.51.100.0/24 dev far",
            "ip -n " + offLink_ + " addr add 198.51.100.2/24 dev eth0",
            "ip -n " + offLink_ + " link set eth0 up",
            "ip -n " + offLink_ + " route add 203.0.113.0/24 dev eth0",
        };
        for (const auto& step : steps) {
            // The first failing step ends the setup. The object still counts as constructed, so
            // its destructor removes whatever was created, and the test decides from failure()
            // whether to skip or fail.
            if (std::system((step + " 2>&1").c_str()) != 0) {
                failure_ = "'" + step + "' failed (creating network namespaces needs root)";
                return;
            }
        }
    }
    ~Namespaces() {
        // All three names are tried even after a partial setup, with the errors discarded.
        // Deleting a namespace also removes the veth ends in it.
        for (const auto& name : {host_, onLink_, offLink_})
            (void)std::system(("ip netns del " + name + " 2>/dev/null").c_str());
    }
    Namespaces(const Namespaces&) = delete;
    Namespaces& operator=(const Namespaces&) = delete;

    [[nodiscard]] const std::string& failure() const { return failure_; }
    [[nodiscard]] std::string path() const { return "/run/netns/" + host_; }

    // A peer that connects to the host from `name`'s namespace and holds the connection until
    // the host closes it.
    std::unique_ptr<QProcess> connect(bool fromOnLink, quint16 port) const {
        auto peer = std::make_unique<QProcess>();
        // bash opens the TCP connection through its /dev/tcp path and cat then reads until end of
        // stream, so the state of the process shows whether the host still holds the connection.
        // The caller must keep the returned object, since destroying a QProcess kills its process.
        peer->start(QStringLiteral("ip"),
                    {QStringLiteral("netns"), QStringLiteral("exec"),
                     QString::fromStdString(fromOnLink ? onLink_ : offLink_),
                     QStringLiteral("bash"), QStringLiteral("-c"),
                     QStringLiteral("exec 3<>/dev/tcp/203.0.113.1/%1 && cat <&3").arg(port)});
        return peer;
    }

private:
    std::string host_, onLink_, offLink_, failure_;
};

// Joins a network namespace for the calling thread while it lives, then returns to the one
// before; sockets made meanwhile stay in the namespace they were made in.
class InNamespace final {
public:
    explicit InNamespace(const std::string& path)
        : previous_(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
        const int target = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // setns moves just the calling thread, and it is tried only when the way back is open too.
        // The target descriptor can be closed afterwards, because membership keeps the namespace
        // in use.
        joined_ = previous_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
        if (target >= 0) ::close(target);
    }
    ~InNamespace() {
        if (joined_) (void)::setns(previous_, CLONE_NEWNET);
        if (previous_ >= 0) ::close(previous_);
    }
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;
    [[nodiscard]] bool joined() const { return joined_; }

private:
    int previous_;
    bool joined_ = false;
};

// A function-local static, because a Qt message handler is a plain function pointer and its lambda
// cannot capture a local vector.
std::vector<QString>& warnings() {
    static std::vector<QString> all;
    return all;
}

TEST(OnLinkPeers, APeerOnTheHostsPublicPrefixIsAcceptedOneRoutedFromElsewhereIsNot) {
    Namespaces namespaces;
    if (!namespaces.failure().empty()) {
        // Under CI a setup without the needed rights is a failure, so the test cannot go
        // unnoticed; elsewhere it is skipped.
        if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << namespaces.failure();
        GTEST_SKIP() << namespaces.failure();
    }
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        << "run through scripts/test, which starts avahi-daemon on loopback";
    // Declared after the namespaces and before the bridge: destruction runs in reverse, so the
    // bridge goes first, then the thread returns to its old namespace, and the namespaces are
    // deleted last.
    const InNamespace inHost(namespaces.path());
    ASSERT_TRUE(inHost.joined()) << "cannot join " << namespaces.path();

    warnings().clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) warnings().push_back(text);
        });
    OrvaneBonjourBridge bridge;
    bridge.startHost(QStringLiteral("Tarvel-Rig-%1").arg(::getpid()), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.hostPort() != 0; }, waitMs));

    const auto near = namespaces.connect(true, bridge.hostPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bridge.liveConnectionCount() == 1; }, waitMs))
        << "the peer on the host's own prefix was not accepted";

    const auto far = namespaces.connect(false, bridge.hostPort());
    // The host closes the refused connection, which ends the peer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return far->state() == QProcess::NotRunning; }, waitMs));
    // The count is still 1 from the near peer, so the far one was not left among the open
    // connections.
    EXPECT_EQ(bridge.liveConnectionCount(), 1);
    qInstallMessageHandler(previous);
    // Exactly one warning must name the plain IPv4 address of the far peer together with the
    // reason, so the log tells which peer was turned away and why.
    const auto refused = std::count_if(warnings().begin(), warnings().end(), [](const QString& w) {
        return w.contains(QStringLiteral("refused a connection from 198.51.100.2")) &&
               w.contains(QStringLiteral("nor on a network of this host's interfaces"));
    });
    EXPECT_EQ(refused, 1) << far->readAllStandardError().toStdString();
    EXPECT_EQ(near->state(), QProcess::Running);

    bridge.stop();
    // stop() closes the accepted connection, cat reads end of stream, and the peer's process ends
    // by itself.
    EXPECT_TRUE(near->waitForFinished(waitMs));
}

}  // namespace
