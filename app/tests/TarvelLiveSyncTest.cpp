// The store's live sync against the loopback avahi-daemon that scripts/test starts, with a real
// peer connection on 127.0.0.1.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include "TarvelStore.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "livesync/OrvaneBonjourBridge.h"

namespace {

TEST(TarvelLiveSync, HostsBroadcastsAppliesPeersAndPauses) {
    TarvelStore store{nullptr};
    store.toggleBonjourSync();
    ASSERT_TRUE(store.bonjourSyncActive());
    auto* bridge = store.bonjourBridge();
    // Not hosting is the feature broken (or the test's avahi-daemon missing): a failure either way.
    ASSERT_TRUE(bridge->isHosting())
        << "the live sync is not hosting: " << bridge->lastStatus().toStdString();
    const auto package = OrvaneUGCShareCodec::encode(store.makeBlueprint());
    EXPECT_EQ(
        store.statusBanner(),
        QStringLiteral("Bonjour Wi-Fi Live · %1 B Rig Broadcast").arg(package.compressedBytes));

    // A peer connects, hears the rig on every cue change and sends its own.
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, bridge->hostPort());
    ASSERT_TRUE(peer.waitForConnected(3000));
    QTRY_COMPARE(bridge->liveConnectionCount(), 1);
    store.selectCue(StageLightingCue::ultravioletClub);
    QTRY_VERIFY(peer.canReadLine() || (peer.waitForReadyRead(100) && peer.canReadLine()));
    const auto heard = OrvaneBonjourBridge::decodeFramedPacket(peer.readLine());
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->presetID(), "Ultraviolet Club");

    const Orvane3DBlueprint peers(1, BlueprintSceneKind::defenseArena, "Peer Rig", "Golden Arena",
                                  {{"subPairs", 4}}, {}, {});
    peer.write(QByteArray::fromStdString(OrvaneUGCShareCodec::encode(peers).shareCode + "\n"));
    QTRY_COMPARE(store.cue(), StageLightingCue::goldenSpot);
    EXPECT_EQ(store.subStackPairs(), 4);
    EXPECT_EQ(store.statusBanner(), QStringLiteral("Synced Stage Rig: Peer Rig"));

    store.toggleBonjourSync();
    EXPECT_FALSE(store.bonjourSyncActive());
    EXPECT_FALSE(bridge->isHosting());
    EXPECT_EQ(store.statusBanner(), QStringLiteral("Local Wi-Fi Hot-Reload Paused"));
}

}  // namespace
