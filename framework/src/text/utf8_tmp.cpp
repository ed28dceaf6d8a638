#include "framework/utf8.h"
namespace framework {
std::vector<char32_t> decode_utf8(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    char32_t v = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = n != 9 && i + n < s.size();
    for (std::size_t k = 1; ok && k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      ok = (d >> 6) == 2;
      v = (v << 6) | (d & 0x3F);
    }
    if (!ok || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(v);
      i += n + 1;
    }
  }
  return out;
}
}  // namespace framework
