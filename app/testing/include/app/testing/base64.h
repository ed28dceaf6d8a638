#pragma once
// Standard Base64 with padding back to its bytes, for tests that read what an upload sent.

#include <openssl/evp.h>

#include <string>

namespace tarvo::testing {

// The bytes of `text`; "<not base64>" when it is not Base64.
inline std::string unbase64(const std::string& text) {
  std::string out(text.size() / 4 * 3, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return "<not base64>";
  // The block decoder counts the padding as zero bytes.
  std::size_t padding = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

}  // namespace tarvo::testing
