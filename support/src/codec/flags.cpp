/*
 * Turns a bit mask into text such as `A | B | 0x10` and back. Both widths share one writer and one
 * parser; the 32-bit entry points pass a smaller width to the parser and narrow its result. Bits
 * that no name covers are written as one hex number, so the text accounts for the whole mask. A
 * zero mask gives empty text, and blank text reads as zero.
 */
#include "support/flags.h"

#include <fmt/format.h>

#include "support/codec/text.h"

namespace support {

namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view ws = " \t\n\r\f\v";
  const auto a = s.find_first_not_of(ws);
  if (a == std::string_view::npos) return {};
  // A non-blank character exists by now, so the backward search cannot return npos.
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// `width` is 32 or 64: the digits must fit it, and a minus sign gives its two's complement.
bool parse_hex(std::string_view s, unsigned width, std::uint64_t& out) {
  const std::uint64_t max = width == 64 ? ~std::uint64_t(0) : 0xFFFFFFFFull;
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    const int d = codec::text::hex_digit(c);
    if (d < 0) return false;
    // Tests before multiplying, since a wrapped v would look valid. For width 32, 0x0FFFFFFF still
    // takes another digit, while 0x10000000 does not.
    if (v > (max - std::uint64_t(d)) / 16) return false;
    v = v * 16 + std::uint64_t(d);
  }
  if (neg) {
    // A negative value may reach the lowest signed number: for width 32, -80000000 passes and
    // gives 0x80000000, while -80000001 fails.
    if (v > max / 2 + 1) return false;
    out = (std::uint64_t(0) - v) & max;
  } else {
    out = v;
  }
  return true;
}

std::string to_text(std::uint64_t bits, std::span<const FlagName> names) {
  std::string out;
  std::uint64_t left = bits;
  for (const auto& f : names) {
    if (left == 0) break;
    // A name needs all its bits in the full mask but only one still unwritten, so overlapping
    // names can both appear. With A=1 then AB=3, mask 3 gives `A | AB`; with AB first it gives
    // `AB` alone.
    if (f.bits != 0 && (bits & f.bits) == f.bits && (left & f.bits) != 0) {
      if (!out.empty()) out += " | ";
      out += f.name;
      left &= ~f.bits;
    }
  }
  if (left != 0) {
    if (!out.empty()) out += " | ";
    out += fmt::format("0x{:x}", left);
  }
  return out;
}

Result<std::uint64_t> from_text(std::string_view text, std::span<const FlagName> names, unsigned width) {
  text = trim(text);
  std::uint64_t bits = 0;
  if (text.empty()) return bits;
  std::size_t start = 0;
  for (;;) {
    const auto bar = text.find('|', start);
    const auto part =
        trim(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    // Wholly blank text was accepted above, but a gap next to a bar, as in `A |`, is an error.
    if (part.empty()) return fail("encountered empty flag", ErrorKind::InvalidData);
    if (part.starts_with("0x")) {
      std::uint64_t v;
      if (!parse_hex(part.substr(2), width, v)) return fail("invalid hex flag", ErrorKind::InvalidData);
      bits |= v;
    } else {
      bool found = false;
      for (const auto& f : names)
        if (f.name == part) {
          bits |= f.bits;
          found = true;
          break;
        }
      if (!found) return fail("unrecognized named flag", ErrorKind::InvalidData);
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return bits;
}

}  // namespace

std::string flags_to_text(std::uint32_t bits, std::span<const FlagName> names) {
  return to_text(bits, names);
}

Result<std::uint32_t> flags_from_text(std::string_view text, std::span<const FlagName> names) {
  auto r = from_text(text, names, 32);
  if (!r) return std::unexpected(std::move(r).error());
  // Width 32 already bounds the hex parts; named masks must fit 32 bits too.
  return std::uint32_t(*r);
}

std::string flags_to_text64(std::uint64_t bits, std::span<const FlagName> names) {
  return to_text(bits, names);
}

Result<std::uint64_t> flags_from_text64(std::string_view text, std::span<const FlagName> names) {
  return from_text(text, names, 64);
}

}  // namespace support
