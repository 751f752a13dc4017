/*
 * Sends each outgoing datagram once per registered endpoint through a single bound socket, and
 * hands arrivals to the delegate after checking their sender against the same endpoint list. Until
 * addPlayer registers someone, a send reaches nobody and arrivals are discarded.
 */
#include "match/OrvaneUdpMatch.h"

#include <QNetworkDatagram>

#include <algorithm>

namespace {
// Larger than any packet a session sends, so an oversized datagram arrives truncated to this and
// can never pass for a whole packet.
constexpr qint64 maxDatagramBytes = 512;
}  // namespace

std::shared_ptr<OrvaneUdpMatch> OrvaneUdpMatch::open(const QHostAddress& address, quint16 port) {
    std::shared_ptr<OrvaneUdpMatch> match(new OrvaneUdpMatch);
    if (!match->socket_.bind(address, port)) return nullptr;
    QObject::connect(&match->socket_, &QUdpSocket::readyRead, match.get(),
                     &OrvaneUdpMatch::readPending);
    return match;
}

void OrvaneUdpMatch::addPlayer(const QHostAddress& address, quint16 port) {
    if (!isPlayer(address, port)) players_.push_back({address, port});
}

bool OrvaneUdpMatch::isPlayer(const QHostAddress& address, quint16 port) const {
    return std::any_of(players_.begin(), players_.end(), [&](const Player& p) {
        // A dual-stack socket can report an IPv4 sender in IPv4-mapped IPv6 form, which a strict
        // comparison would treat as a different address.
        return p.port == port && p.address.isEqual(address, QHostAddress::TolerantConversion);
    });
}

bool OrvaneUdpMatch::sendDataToAllPlayersUnreliably(std::span<const std::uint8_t> data) {
    const QByteArray datagram(reinterpret_cast<const char*>(data.data()),
                              static_cast<qsizetype>(data.size()));
    bool allSent = true;
    for (const Player& p : players_) {
        // The write stands left of &&, so a failure for one player does not skip the rest. With no
        // players the result stays true.
        allSent = socket_.writeDatagram(datagram, p.address, p.port) == datagram.size() && allSent;
    }
    return allSent;
}

void OrvaneUdpMatch::readPending() {
    while (socket_.hasPendingDatagrams()) {
        // Received before the checks, because a datagram left in the queue would keep this loop
        // running forever.
        const QNetworkDatagram datagram = socket_.receiveDatagram(maxDatagramBytes);
        if (!datagram.isValid() || delegate_ == nullptr) continue;
        if (!isPlayer(datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()))) {
            continue;
        }
        // Owns the bytes behind the span, which is therefore valid only during the delegate's
        // call.
        const QByteArray data = datagram.data();
        delegate_->matchDidReceiveData(std::span(reinterpret_cast<const std::uint8_t*>(data.data()),
                                                 static_cast<std::size_t>(data.size())));
    }
}
