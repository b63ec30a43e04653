/*
 * Hashes the text with SHA-256 and quotes the digest in Base64 as a CSP source.
 */
#include "web/platform/content_hash.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace web {

std::string CspHashSource(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  // 32 digest bytes make 4 * 11 = 44 characters; the extra byte holds the terminating NUL, which n
  // does not count.
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n)) + "'";
}

}  // namespace web
