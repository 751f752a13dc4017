#pragma once

#include <QHostAddress>

namespace orvane::detail {

// True for addresses that can only belong to a device on the same local network: loopback,
// link-local (169.254.0.0/16, fe80::/10), private IPv4 (10/8, 172.16/12, 192.168/16), shared
// address space (100.64/10) and IPv6 unique-local (fc00::/7). IPv4-mapped IPv6 addresses are
// judged by their IPv4 address.
[[nodiscard]] bool isLocalNetworkAddress(const QHostAddress& address);

}  // namespace orvane::detail
