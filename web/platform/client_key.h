#pragma once
// What counts as one client for the per-address limits (sessions, connections): an IPv4 address,
// or the prefix of an IPv6 address, since an IPv6 line or server holds a whole /64 and picks its
// source addresses from it freely.

#include <string>
#include <string_view>

namespace web {

inline constexpr int DefaultIpv6PrefixLength = 64;
inline constexpr int MinIpv6PrefixLength = 32;
inline constexpr int MaxIpv6PrefixLength = 128;

// The key under which the address is counted: an IPv4 address in its dotted form, an IPv4-mapped
// IPv6 address as its IPv4 address, any other IPv6 address (a zone suffix "%eth0" dropped) as its
// first ipv6PrefixLength bits, "2001:db8:1:2::/64" (0..128, clamped). Text that is not an
// address stands for itself.
std::string ClientKey(std::string_view address, int ipv6PrefixLength = DefaultIpv6PrefixLength);

}  // namespace web
