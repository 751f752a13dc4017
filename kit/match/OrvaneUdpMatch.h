#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <memory>
#include <vector>

#include "match/OrvaneMatchTransport.h"

// A match over UDP: one socket bound to a local address, and the endpoints of the other
// players. Datagrams are delivered on the thread that owns the object, through the Qt event loop.
// Only datagrams from a known player's address and port are handed on; anything else on the
// port is dropped unread, as a match delivers nothing from outside it.
class OrvaneUdpMatch final : public QObject, public OrvaneMatchTransport {
    Q_OBJECT
public:
    struct Player {
        QHostAddress address;
        quint16 port = 0;
    };

    // A match listening on `address`:`port` (0 picks a free port); nullptr if it cannot bind.
    [[nodiscard]] static std::shared_ptr<OrvaneUdpMatch> open(const QHostAddress& address,
                                                              quint16 port = 0);

    [[nodiscard]] quint16 localPort() const { return socket_.localPort(); }
    [[nodiscard]] QHostAddress localAddress() const { return socket_.localAddress(); }

    // Adds another player's endpoint; adding one twice has no effect.
    void addPlayer(const QHostAddress& address, quint16 port);
    [[nodiscard]] const std::vector<Player>& players() const { return players_; }

    [[nodiscard]] std::size_t playerCount() const override { return players_.size(); }
    bool sendDataToAllPlayersUnreliably(std::span<const std::uint8_t> data) override;
    void setDelegate(OrvaneMatchDelegate* delegate) override { delegate_ = delegate; }

private:
    OrvaneUdpMatch() = default;
    void readPending();
    [[nodiscard]] bool isPlayer(const QHostAddress& address, quint16 port) const;

    QUdpSocket socket_;
    std::vector<Player> players_;
    OrvaneMatchDelegate* delegate_ = nullptr;
};
