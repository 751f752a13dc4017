#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>

namespace orvane::detail {

// True for addresses that can only belong to a device on the same local network: loopback,
// link-local (169.254.0.0/16, fe80::/10), private IPv4 (10/8, 172.16/12, 192.168/16), shared
// address space (100.64/10) and IPv6 unique-local (fc00::/7). IPv4-mapped IPv6 addresses are
// judged by their IPv4 address.
[[nodiscard]] bool isLocalNetworkAddress(const QHostAddress& address);

// Why a peer at `address` may not connect, or an empty text when it may: it may when
// isLocalNetworkAddress holds, or when it lies inside the prefix of one of `onLink` (the
// addresses of this host's own interfaces, so a LAN numbered with public IPv4 or global IPv6
// works). Entries without a prefix are ignored; IPv4-mapped IPv6 addresses are judged by their
// IPv4 address.
[[nodiscard]] QString peerRefusal(const QHostAddress& address,
                                  const QList<QNetworkAddressEntry>& onLink);

// The address entries of every interface of this host that is up.
[[nodiscard]] QList<QNetworkAddressEntry> hostAddressEntries();

}  // namespace orvane::detail
