/*
 * Hashes bytes with OpenSSL's one-shot digest call and spells the result as 64 lowercase hex
 * digits; the text overload only reinterprets its bytes.
 */
#include "support/sha256.h"

#include <openssl/evp.h>

#include "support/panic.h"

namespace support {

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Failure panics instead of reaching the caller as an error.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1 || size != 32)
    panic("SHA-256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (unsigned i = 0; i < size; ++i) {
    // High nibble first: 0xAF becomes "af".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  return sha256_hex(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace support
