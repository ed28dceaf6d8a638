/*
 * Turns time text of one to three colon-separated fields into seconds. The text is split first and
 * then read from the right, so the last field is the seconds whatever the count. A field that does
 * not parse to its very end makes the whole text invalid.
 */
#include "engine/ext/time_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

namespace {

std::optional<std::uint32_t> parse_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  // A value above 4294967295 sets an error code instead of wrapping round.
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> parse_seconds(std::string_view s) {
  std::string_view digits = s;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.starts_with('+')) return std::nullopt;
  double v = 0;
  const auto [p, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
  // Text such as "1e999" is out of range for a double and fails here.
  if (ec != std::errc{} || p != digits.data() + digits.size()) return std::nullopt;
  // "inf" and "nan" read as numbers but are no time.
  if (!std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> parse_time(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    // substr takes npos as "to the end", which covers the last field; empty text gives one empty
    // field, which fails as seconds.
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
    if (parts.size() > 3) return std::nullopt;
  }
  if (parts.size() > 3) return std::nullopt;
  const auto seconds = parse_seconds(parts.back());
  if (!seconds) return std::nullopt;
  double total = *seconds;
  if (parts.size() >= 2) {
    // For "2:05:10" this is "05", so the total is 10 + 300 + 7200 = 7510.
    const auto minutes = parse_u32(parts[parts.size() - 2]);
    if (!minutes) return std::nullopt;
    total += static_cast<double>(*minutes) * 60.0;
  }
  if (parts.size() == 3) {
    const auto hours = parse_u32(parts[0]);
    if (!hours) return std::nullopt;
    total += static_cast<double>(*hours) * 3600.0;
  }
  return total;
}

}  // namespace engine
