// The receiver against a real olad, run by scripts/services/with-private-olad inside a private
// network namespace: frames from OLA's own client tool, real Art-Net packets on loopback and real
// sACN packets over a veth pair, and olad going away and coming back.
#include "dmx/OlaDmxReceiver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DmxPackets.h"
#include "EventLoopWait.h"
#include "PrivateOlad.h"

using orvane::platform::OlaDmxReceiver;
using Levels = std::vector<std::uint8_t>;
using orvane::test::artDmx;
using orvane::test::e131;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool runTool(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

class UdpSender {
public:
    UdpSender(const std::string& from, const std::string& to, std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        (void)::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        // Multicast leaves through the interface of `from`.
        (void)::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr,
                           sizeof local.sin_addr);
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        ::inet_pton(AF_INET, to.c_str(), &to_.sin_addr);
    }
    ~UdpSender() { ::close(fd_); }
    bool send(const Levels& packet) {
        return ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to_),
                        sizeof to_) == static_cast<ssize_t>(packet.size());
    }

private:
    int fd_ = -1;
    sockaddr_in to_{};
};

QString commaList(const Levels& levels) {
    QStringList parts;
    for (const auto level : levels)
        parts << QString::number(level);
    return parts.join(QLatin1Char(','));
}

struct Source {
    const char* name;
    const char* universeVariable;
    // Sends `levels` once; `sequence` counts up from 1 with every packet.
    std::function<bool(unsigned universe, std::uint8_t sequence, const Levels& levels)> send;
};

const Source sources[] = {
    {"OLA's streaming client", "OLAD_TEST_CLIENT_UNIVERSE",
     [](unsigned universe, std::uint8_t, const Levels& levels) {
         return runTool(QStringLiteral("ola_streaming_client"),
                        {QStringLiteral("-u"), QString::number(universe), QStringLiteral("-d"),
                         commaList(levels)});
     }},
    {"Art-Net on loopback", "OLAD_TEST_ARTNET_UNIVERSE",
     [](unsigned universe, std::uint8_t sequence, const Levels& levels) {
         UdpSender sender("127.0.0.1", "127.0.0.1", 6454);
         return sender.send(artDmx(universe, sequence, levels));
     }},
    {"sACN over veth, multicast", "OLAD_TEST_SACN_UNIVERSE",
     [](unsigned universe, std::uint8_t sequence, const Levels& levels) {
         UdpSender sender(
             env("OLAD_TEST_SACN_SOURCE"),
             "239.255." + std::to_string(universe >> 8) + "." + std::to_string(universe & 0xff),
             5568);
         return sender.send(e131(universe, sequence, levels));
     }},
};

// Sends `levels` again and again (a console repeats its frames) until the receiver hands over
// exactly those levels, as many as were sent.
bool deliver(OlaDmxReceiver& receiver, const Source& source, unsigned universe,
             std::uint8_t& sequence, const Levels& levels) {
    Levels seen;
    return orvane::test::sendUntil([&] { return source.send(universe, ++sequence, levels); },
                                   [&] {
                                       if (auto frame = receiver.takeFrame()) seen = frame->levels;
                                       return seen == levels;
                                   },
                                   std::chrono::milliseconds(100));
}

class Receiver : public testing::TestWithParam<Source> {};

TEST_P(Receiver, HandsOverEachFrameAsSent) {
    const Source& source = GetParam();
    const unsigned universe = static_cast<unsigned>(std::stoul(env(source.universeVariable)));
    OlaDmxReceiver receiver;
    receiver.start(universe);
    ASSERT_TRUE(orvane::test::waitFor(
        [&] { return receiver.state() == OlaDmxReceiver::State::listening; }));

    std::uint8_t sequence = 0;
    Levels full(512);
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<std::uint8_t>(i * 3);
    // A short frame stays short: the channels it does not carry are not made up here.
    for (const Levels& levels : {Levels{255, 0, 0, 128, 64, 1}, full, Levels{9, 8}})
        EXPECT_TRUE(deliver(receiver, source, universe, sequence, levels))
            << source.name << ": a frame of " << levels.size() << " channels did not arrive";

    receiver.stop();
    EXPECT_EQ(receiver.state(), OlaDmxReceiver::State::stopped);
    EXPECT_FALSE(receiver.takeFrame());
}

INSTANTIATE_TEST_SUITE_P(Sources, Receiver, testing::ValuesIn(sources), [](const auto& param) {
    std::string name = param.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// olad going away ends the client's loop, and the receiver keeps trying, without ever starting
// a daemon itself, until olad is back; then frames flow again.
TEST(ReceiverWithoutDaemon, ReportsItAndReconnectsWhenOladIsBack) {
    const Source& source = sources[0];
    const unsigned universe = static_cast<unsigned>(std::stoul(env(source.universeVariable)));
    OlaDmxReceiver receiver;
    receiver.start(universe);
    ASSERT_TRUE(orvane::test::waitFor(
        [&] { return receiver.state() == OlaDmxReceiver::State::listening; }));

    ASSERT_TRUE(orvane::test::privateOlad("stop"));
    ASSERT_TRUE(orvane::test::waitFor(
        [&] { return receiver.state() == OlaDmxReceiver::State::unreachable; }));
    // Nothing answers on olad's port: the client did not fork a daemon of its own.
    EXPECT_FALSE(runTool(QStringLiteral("ola_dev_info"), {}));

    ASSERT_TRUE(orvane::test::privateOlad("restart"));
    ASSERT_TRUE(orvane::test::waitFor(
        [&] { return receiver.state() == OlaDmxReceiver::State::listening; }));
    std::uint8_t sequence = 0;
    EXPECT_TRUE(deliver(receiver, source, universe, sequence, Levels{1, 2, 3, 4}));
}

// Without the private olad no case could run: the whole run fails, saying how to start it.
class PrivateOladEnvironment final : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_FALSE(env("OLAD_TEST_DIR").empty())
            << "these tests need the private olad: run them through "
               "scripts/services/with-private-olad inside unshare --net";
    }
};

[[maybe_unused]] const auto* const environment =
    testing::AddGlobalTestEnvironment(new PrivateOladEnvironment);

}  // namespace
