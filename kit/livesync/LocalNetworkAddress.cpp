/*
 * Decides whether a peer's address is near enough to connect, first by fixed local ranges and then
 * by the network prefixes the caller supplies, which hostAddressEntries can gather.
 */
#include "livesync/LocalNetworkAddress.h"

#include <QNetworkInterface>

#include <array>
#include <utility>

namespace orvane::detail {

bool isLocalNetworkAddress(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) {
        // Rebuilding the address from its 32 bits turns an IPv4-mapped IPv6 address into plain
        // IPv4, which the IPv4 ranges below can match.
        const QHostAddress plain(ipv4);
        if (plain.isLoopback() || plain.isLinkLocal()) return true;
        static const std::array<std::pair<QHostAddress, int>, 4> privateRanges{{
            {QHostAddress(QStringLiteral("10.0.0.0")), 8},
            {QHostAddress(QStringLiteral("172.16.0.0")), 12},
            {QHostAddress(QStringLiteral("192.168.0.0")), 16},
            {QHostAddress(QStringLiteral("100.64.0.0")), 10},
        }};
        for (const auto& range : privateRanges) {
            if (plain.isInSubnet(range)) return true;
        }
        return false;
    }
    // A null address has no protocol and is answered here as not local.
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    if (address.isLoopback() || address.isLinkLocal()) return true;
    // Seven bits leave the eighth free, so addresses starting with fd match as well as those
    // starting with fc.
    return address.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7);
}

QString peerRefusal(const QHostAddress& address, const QList<QNetworkAddressEntry>& onLink) {
    if (isLocalNetworkAddress(address)) return {};
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    const QHostAddress plain = isIPv4 ? QHostAddress(ipv4) : address;
    for (const QNetworkAddressEntry& entry : onLink) {
        // A prefix of 0 would take in the whole internet.
        if (entry.prefixLength() <= 0) continue;
        if (plain.isInSubnet(entry.ip(), entry.prefixLength())) return {};
    }
    return QStringLiteral(
        "not a loopback, link-local or private address, nor on a network of this host's "
        "interfaces");
}

QList<QNetworkAddressEntry> hostAddressEntries() {
    QList<QNetworkAddressEntry> entries;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp)) continue;
        entries.append(interface.addressEntries());
    }
    return entries;
}

}  // namespace orvane::detail
