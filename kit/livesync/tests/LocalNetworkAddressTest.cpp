/*
 * Checks isLocalNetworkAddress on a table of IPv4, IPv6 and IPv4-mapped addresses, judged by the
 * address alone without looking at any interface.
 */
#include "livesync/LocalNetworkAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* address;
    bool local;
    friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.address; }
};

class LocalNetworkAddressCases : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LocalNetworkAddressCases, AcceptsOnlyAddressesOfTheLocalNetwork) {
    const QHostAddress address(QString::fromLatin1(GetParam().address));
    // A mistyped table entry parses to a null address; stopping here keeps it from passing as a
    // correctly rejected one.
    ASSERT_FALSE(address.isNull()) << GetParam().address;
    EXPECT_EQ(orvane::detail::isLocalNetworkAddress(address), GetParam().local)
        << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LocalNetworkAddressCases,
    ::testing::Values(AddressCase{"127.0.0.1", true}, AddressCase{"127.255.0.9", true},
                      AddressCase{"10.1.2.3", true}, AddressCase{"172.16.0.1", true},
                      AddressCase{"172.31.255.255", true}, AddressCase{"172.32.0.1", false},
                      AddressCase{"172.15.255.255", false}, AddressCase{"192.168.1.20", true},
                      AddressCase{"192.169.0.1", false}, AddressCase{"169.254.7.7", true},
                      AddressCase{"100.64.0.1", true}, AddressCase{"100.127.255.254", true},
                      AddressCase{"100.128.0.1", false}, AddressCase{"8.8.8.8", false},
                      AddressCase{"0.0.0.0", false}, AddressCase{"224.0.0.251", false},
                      AddressCase{"::1", true}, AddressCase{"fe80::1", true},
                      AddressCase{"fd12:3456::1", true}, AddressCase{"fc00::1", true},
                      AddressCase{"fe00::1", false}, AddressCase{"2001:db8::1", false},
                      AddressCase{"::ffff:192.168.0.5", true},
                      AddressCase{"::ffff:127.0.0.1", true},
                      AddressCase{"::ffff:203.0.113.9", false}));

}  // namespace
