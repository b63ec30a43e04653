// What counts as one client for the per-address limits.

#include <gtest/gtest.h>

#include <string>

#include "web/platform/client_key.h"

namespace web {
namespace {

TEST(ClientKey, IPv4StandsForItselfAndIPv6ForItsPrefix) {
  struct Case {
    const char* address;
    int prefix;
    const char* key;
  };
  const Case cases[] = {
      {"203.0.113.7", 64, "203.0.113.7"},
      {"::ffff:203.0.113.7", 64, "203.0.113.7"},
      {"::FFFF:cb00:7107", 128, "203.0.113.7"},
      {"2001:db8:1:2::64", 64, "2001:db8:1:2::/64"},
      {"2001:0db8:0001:0002:ffff:ffff:ffff:ffff", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:3::64", 64, "2001:db8:1:3::/64"},
      {"2001:db8:1:3::64", 48, "2001:db8:1::/48"},
      {"2001:db8:1:2f::1", 60, "2001:db8:1:20::/60"},
      {"2001:db8:ffff:ffff::1", 32, "2001:db8::/32"},
      {"2001:db8::1", 128, "2001:db8::1/128"},
      {"2001:db8::1", 200, "2001:db8::1/128"},
      {"::1", 64, "::/64"},
      {"fe80::1:2:3:4%eth0", 64, "fe80::/64"},
      {"not-an-address", 64, "not-an-address"},
      {"203.0.113.7:80", 64, "203.0.113.7:80"},
      {"", 64, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClientKey(c.address, c.prefix), c.key) << c.address << " /" << c.prefix;
}

TEST(ClientKey, AddressesShareAKeyExactlyWhenTheyShareThePrefix) {
  // Eight addresses of one /64 and the /64s of one /48, with the default prefix.
  const std::string first = ClientKey("2001:db8:1:2::64");
  for (const char* same : {"2001:db8:1:2::65", "2001:db8:1:2::6b", "2001:db8:1:2:8000::", "2001:db8:1:2:ffff:ffff:ffff:ffff"})
    EXPECT_EQ(ClientKey(same), first) << same;
  for (const char* other : {"2001:db8:1:3::64", "2001:db8:1:1::64", "2001:db8:1:8002::64", "2001:db8:2:2::64"})
    EXPECT_NE(ClientKey(other), first) << other;
  EXPECT_EQ(ClientKey("2001:db8:1:3::64", 48), ClientKey("2001:db8:1:2::64", 48));
  EXPECT_NE(ClientKey("2001:db8:1:2::64", 128), ClientKey("2001:db8:1:2::65", 128));
  // IPv4 never shares with its neighbours, nor with the IPv6 address that spells it differently.
  EXPECT_NE(ClientKey("203.0.113.7"), ClientKey("203.0.113.8"));
  EXPECT_NE(ClientKey("::203.0.113.7"), ClientKey("203.0.113.7"));
}

}  // namespace
}  // namespace web
