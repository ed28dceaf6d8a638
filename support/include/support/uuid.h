// UUIDs: written as 36 lowercase hyphenated characters; read from the hyphenated form, the
// simple form of 32 hexadecimal digits, the braced form {...} and the urn:uuid: form, with
// digits of either case.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/error.h"

namespace support {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  static Result<Uuid> from_text(std::string_view text);
  std::string to_text() const;
  static constexpr std::string_view text_expected = "a UUID string";

  // A random (version 4) UUID from the system's random source.
  static Uuid new_v4();
  bool is_nil() const { return bytes == std::array<std::uint8_t, 16>{}; }

  friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace support

template <>
struct std::hash<support::Uuid> {
  std::size_t operator()(const support::Uuid& u) const noexcept {
    std::uint64_t a = 0, b = 0;
    for (int i = 0; i < 8; ++i) a = (a << 8) | u.bytes[std::size_t(i)];
    for (int i = 8; i < 16; ++i) b = (b << 8) | u.bytes[std::size_t(i)];
    return std::size_t(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};
