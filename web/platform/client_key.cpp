/*
 * Parses the address and prints it back in the system's canonical spelling, so different spellings
 * of one address share a key; an IPv6 address is masked to its prefix in between.
 */
#include "web/platform/client_key.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>

namespace web {

std::string ClientKey(std::string_view address, int ipv6PrefixLength) {
  const std::string text(address.substr(0, address.find('%')));
  char out[INET6_ADDRSTRLEN + 4];
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return std::string(address);
  if (IN6_IS_ADDR_V4MAPPED(&v6)) return inet_ntop(AF_INET, v6.s6_addr + 12, out, sizeof out);
  const int bits = std::clamp(ipv6PrefixLength, 0, 128);
  // With 60 bits, bytes 0 to 6 keep all 8 bits, byte 7 keeps 4 (0xFF00 >> 4 cast to a byte is
  // 0xF0), and the rest become 0.
  for (int i = 0; i < 16; ++i) {
    const int kept = std::clamp(bits - 8 * i, 0, 8);
    v6.s6_addr[i] &= static_cast<uint8_t>(0xFF00u >> kept);
  }
  std::string key = inet_ntop(AF_INET6, &v6, out, sizeof out);
  key += '/';
  key += std::to_string(bits);
  return key;
}

}  // namespace web
