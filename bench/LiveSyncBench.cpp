// The live bridge's hot paths over real loopback sockets, each against a peer that leaves part
// of the work out, as its name says:
// - bridgeEncodesAndBroadcastsTo32: the bridge encodes the blueprint into a share code and writes
//   it to 32 connected peers, timed until the last peer has decoded it;
//   plainQtWritesPreEncodedLineTo32 writes a code encoded once before timing to the same peers
//   with bare Qt sockets, so it leaves out the encode the bridge pays on every broadcast.
// - bridgeReceivesDecodesAndCallsBack: codes per second read from a socket, decoded and handed
//   to the callback; decodeOnlyNoSockets decodes the same codes from memory.
// Hosting needs avahi-daemon: scripts/bench-livesync runs it against a loopback-only one.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "livesync/OrvaneBonjourBridge.h"

namespace {

constexpr int peerCount = 32;
constexpr int codesPerBatch = 256;

Orvane3DBlueprint stageRig() {
    return Orvane3DBlueprint(1, BlueprintSceneKind::defenseArena, "Tarvel Stage", "Golden Arena",
                             {{"bpm", 128}, {"haze", 0.6}, {"subStackPairs", 2}},
                             {{"liveSync", true}}, {});
}

template <typename Done>
bool spinUntil(Done done) {
    for (int i = 0; i < 10'000'000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return done();
}

// Connected peers that read lines and decode them as the family's devices do.
struct Peers {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;

    bool connect(quint16 port) {
        for (int i = 0; i < peerCount; ++i) {
            auto& socket = sockets.emplace_back(std::make_unique<QTcpSocket>());
            socket->connectToHost(QHostAddress::LocalHost, port);
            if (!socket->waitForConnected(5000)) return false;
        }
        return true;
    }
    // Waits until every peer has one whole line, and decodes it.
    bool receiveOne() {
        std::size_t decoded = 0;
        std::vector<bool> done(sockets.size());
        return spinUntil([&] {
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                if (done[i] || !sockets[i]->canReadLine()) continue;
                done[i] =
                    OrvaneBonjourBridge::decodeFramedPacket(sockets[i]->readLine()).has_value();
                decoded += done[i] ? 1u : 0u;
            }
            return decoded == sockets.size();
        });
    }
};

bool hostBridge(OrvaneBonjourBridge& bridge, OrvaneBonjourBridge::ReceiveCallback onReceive,
                benchmark::State& state) {
    bridge.startHost(QStringLiteral("Bench-Rig"), std::move(onReceive));
    if (!bridge.isHosting()) {
        state.SkipWithError(bridge.lastStatus().toStdString().c_str());
        return false;
    }
    return true;
}

void bridgeEncodesAndBroadcastsTo32(benchmark::State& state) {
    OrvaneBonjourBridge bridge;
    if (!hostBridge(bridge, {}, state)) return;
    Peers peers;
    if (!peers.connect(bridge.hostPort()) ||
        !spinUntil([&] { return bridge.liveConnectionCount() == peerCount; })) {
        state.SkipWithError("peers could not connect");
        return;
    }
    const Orvane3DBlueprint rig = stageRig();
    for (auto _ : state) {
        bridge.broadcastBlueprint(rig);
        if (!peers.receiveOne()) state.SkipWithError("a peer missed the broadcast");
    }
}

void plainQtWritesPreEncodedLineTo32(benchmark::State& state) {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    Peers peers;
    if (!peers.connect(server.serverPort())) return state.SkipWithError("no connection");
    std::vector<QTcpSocket*> accepted;
    spinUntil([&] {
        while (server.hasPendingConnections())
            accepted.push_back(server.nextPendingConnection());
        return accepted.size() == peerCount;
    });
    const QByteArray line =
        QByteArray::fromStdString(OrvaneUGCShareCodec::encode(stageRig()).shareCode + "\n");
    for (auto _ : state) {
        for (QTcpSocket* socket : accepted)
            socket->write(line);
        if (!peers.receiveOne()) state.SkipWithError("a peer missed the broadcast");
    }
}

QByteArray batchOfCodes() {
    const QByteArray line =
        QByteArray::fromStdString(OrvaneUGCShareCodec::encode(stageRig()).shareCode + "\n");
    return line.repeated(codesPerBatch);
}

void bridgeReceivesDecodesAndCallsBack(benchmark::State& state) {
    OrvaneBonjourBridge bridge;
    std::size_t received = 0;
    if (!hostBridge(
            bridge, [&](const Orvane3DBlueprint&) { ++received; }, state))
        return;
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, bridge.hostPort());
    if (!peer.waitForConnected(5000)) return state.SkipWithError("no connection");
    const QByteArray batch = batchOfCodes();
    for (auto _ : state) {
        const std::size_t target = received + codesPerBatch;
        peer.write(batch);
        if (!spinUntil([&] { return received >= target; })) state.SkipWithError("codes lost");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * codesPerBatch);
}

void decodeOnlyNoSockets(benchmark::State& state) {
    const QByteArray batch = batchOfCodes();
    for (auto _ : state) {
        for (const QByteArray& line : batch.split('\n')) {
            if (!line.isEmpty())
                benchmark::DoNotOptimize(OrvaneBonjourBridge::decodeFramedPacket(line));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * codesPerBatch);
}

BENCHMARK(bridgeEncodesAndBroadcastsTo32)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainQtWritesPreEncodedLineTo32)->Unit(benchmark::kMicrosecond);
BENCHMARK(bridgeReceivesDecodesAndCallsBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeOnlyNoSockets)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return orvane::bench::runWithRatios(
        argc, argv,
        {{"bridgeEncodesAndBroadcastsTo32", "plainQtWritesPreEncodedLineTo32"},
         {"bridgeReceivesDecodesAndCallsBack", "decodeOnlyNoSockets"}});
}
