#include "livesync/LocalNetworkAddress.h"

#include <array>
#include <utility>

namespace orvane::detail {

bool isLocalNetworkAddress(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) {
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
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    if (address.isLoopback() || address.isLinkLocal()) return true;
    return address.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7);
}

}  // namespace orvane::detail
