/*
 * Reads, prints and generates UUIDs held as 16 bytes in the order of their text digits. Parsing
 * strips an optional wrapper, picks the plain or hyphenated form by length alone and then fills
 * the bytes digit by digit. Printing gives the lowercase hyphenated form, which parsing accepts.
 */
#include "support/uuid.h"

#include <sys/random.h>

#include <cerrno>

#include <fmt/format.h>

#include "support/codec/text.h"
#include "support/panic.h"

namespace support {

Result<Uuid> Uuid::from_text(std::string_view text) {
  std::string_view t = text;
  if (t.starts_with("urn:uuid:")) {
    t.remove_prefix(9);
  } else if (t.size() == 38 && t.front() == '{' && t.back() == '}') {
    // Braces are removed only around 36 characters, so braced text without hyphens fails the
    // length check.
    t = t.substr(1, 36);
  }
  const bool hyphenated = t.size() == 36;
  if (!hyphenated && t.size() != 32)
    return fail(fmt::format("invalid UUID `{}`: expected 32 hexadecimal digits, hyphenated 8-4-4-4-12",
                            escaped_excerpt(text)),
                ErrorKind::InvalidData);
  Uuid u;
  std::size_t digit = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (t[i] != '-')
        return fail(fmt::format("invalid UUID `{}`: misplaced group separator", escaped_excerpt(text)),
                    ErrorKind::InvalidData);
      continue;
    }
    const int v = codec::text::hex_digit(t[i]);
    if (v < 0)
      return fail(fmt::format("invalid UUID `{}`: invalid character", escaped_excerpt(text)),
                  ErrorKind::InvalidData);
    // The first digit of a pair fills the high half: `1f` stores 0x10, then ORs in 0x0f. The byte
    // must start at zero for this.
    u.bytes[digit / 2] = std::uint8_t(u.bytes[digit / 2] | (digit % 2 ? v : v << 4));
    ++digit;
  }
  return u;
}

std::string Uuid::to_text() const {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

Uuid Uuid::new_v4() {
  Uuid u;
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from what it already has.
  while (got < u.bytes.size()) {
    const ssize_t n = getrandom(u.bytes.data() + got, u.bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      PANIC("the system random source failed: errno {}", errno);
    }
    got += std::size_t(n);
  }
  // Sets version 4 in the high half of byte 6 and the variant bits 10 at the top of byte 8: 0xFF
  // becomes 0x4F and 0xBF. The other 122 bits stay random.
  u.bytes[6] = std::uint8_t((u.bytes[6] & 0x0F) | 0x40);
  u.bytes[8] = std::uint8_t((u.bytes[8] & 0x3F) | 0x80);
  return u;
}

}  // namespace support
