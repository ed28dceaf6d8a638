// Flag sets kept as 32-bit (or 64-bit) integers, with a shared text form: the named flags whose bits
// are all set, in table order, joined by " | ", then any bits left over as "0x" and
// lowercase hexadecimal. A name whose bits were all written already (a combination such as
// a name for two flags together) is not written again.
//
//   inline constexpr std::array<support::FlagName, 2> kModNames{{{"AUTOPLAY", 0x1}, {"FLIP_X", 0x2}}};
//   using Mods = support::FlagSet<kModNames>;   // travels as its text in records
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/error.h"

namespace support {

struct FlagName {
  std::string_view name;
  std::uint64_t bits;
};

std::string flags_to_text(std::uint32_t bits, std::span<const FlagName> names);

// Trims the text, splits it at "|" and trims each part. Fails with "encountered empty flag",
// "invalid hex flag" (a "0x" part that is not a 32-bit hexadecimal number, with an optional
// sign) or "unrecognized named flag" (names match exactly, case included).
Result<std::uint32_t> flags_from_text(std::string_view text, std::span<const FlagName> names);

// The same for 64-bit sets: a "0x" part may use all 64 bits (down to -8000000000000000
// with a sign), and the sign bit alone is written with sixteen digits.
std::string flags_to_text64(std::uint64_t bits, std::span<const FlagName> names);
Result<std::uint64_t> flags_from_text64(std::string_view text, std::span<const FlagName> names);

template <const auto& Names>
struct FlagSet {
  std::int32_t bits = 0;

  static Result<FlagSet> from_text(std::string_view text) {
    auto b = flags_from_text(text, Names);
    if (!b) return std::unexpected(std::move(b).error());
    return FlagSet{static_cast<std::int32_t>(*b)};
  }
  std::string to_text() const { return flags_to_text(static_cast<std::uint32_t>(bits), Names); }
  static constexpr std::string_view text_expected = "a string value of `|` separated flags";

  // The bits of the flag of exactly this name.
  static std::optional<std::int32_t> from_name(std::string_view name) {
    for (const auto& f : Names)
      if (f.name == name) return static_cast<std::int32_t>(f.bits);
    return std::nullopt;
  }
  bool contains(std::int32_t b) const { return (bits & b) == b; }
  bool intersects(std::int32_t b) const { return (bits & b) != 0; }
  friend bool operator==(const FlagSet&, const FlagSet&) = default;
};

}  // namespace support
