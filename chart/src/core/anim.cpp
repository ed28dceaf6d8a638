#include "chart/core/anim.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "support/saturate.h"
#include "support/utf8.h"

namespace chart::core {

template class Anim<float>;
template class Anim<Vector>;
template class Anim<Color>;
template class Anim<std::string>;

namespace {

constexpr std::string_view NUMBER_MARK = "%P%";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset k characters after pos (or the end of s).
std::size_t advance_chars(std::string_view s, std::size_t pos, std::size_t k) {
  for (; k > 0 && pos < s.size(); --k) {
    ++pos;
    while (pos < s.size() && is_continuation(s[pos])) ++pos;
  }
  return pos;
}

bool has_mark(std::string_view s) { return s.find(NUMBER_MARK) != std::string_view::npos; }

std::string without_marks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (std::size_t at; (at = s.find(NUMBER_MARK, pos)) != std::string_view::npos;) {
    out.append(s.substr(pos, at - pos));
    pos = at + NUMBER_MARK.size();
  }
  out.append(s.substr(pos));
  return out;
}

// The whole text as a decimal number, or 0 when it is not one.
float parse_number(std::string_view s) {
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  const char* end = s.data() + s.size();
  float f = 0.0f;
  auto [p, ec] = std::from_chars(s.data(), end, f);
  if (p != end) return 0.0f;
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: read it wider and narrow, giving an
    // infinity or zero as a float parse would.
    double d = 0.0;
    auto [pd, ecd] = std::from_chars(s.data(), end, d);
    return (pd == end && ecd == std::errc{}) ? static_cast<float>(d) : 0.0f;
  }
  return ec == std::errc{} ? f : 0.0f;
}

// The first k characters of s, k = round(e * length), halves away from zero, clamped to
// the length; a negative or NaN count is 0.
std::string grown_prefix(std::string_view s, float e) {
  const std::size_t len = support::utf8_char_count(s);
  const std::size_t k =
      std::min(len, support::saturating_cast<std::size_t>(std::round(e * static_cast<float>(len))));
  return std::string(s.substr(0, advance_chars(s, 0, k)));
}

}  // namespace

std::string tween_text(std::string_view a, std::string_view b, float e) {
  if (has_mark(a) && has_mark(b)) {
    std::string a2 = without_marks(a);
    std::string b2 = without_marks(b);
    if (e >= 1.0f) return b2;
    if (e <= 0.0f) return a2;
    const float p = parse_number(a2);
    const float q = parse_number(b2);
    const float v = p + e * (q - p);
    const bool fractional =
        p != std::trunc(p) || q != std::trunc(q) || !std::isfinite(p) || !std::isfinite(q);
    return fractional ? fmt::format("{:.3f}", v) : fmt::format("{:.0f}", v);
  }
  if (a.empty()) {
    if (b.empty()) return {};
    return grown_prefix(b, e);
  }
  if (b.empty()) {
    std::string a2 = has_mark(a) ? without_marks(a) : std::string(a);
    return grown_prefix(a2, 1.0f - e);
  }
  if (b.starts_with(a)) {
    // Growing shows a character only once it is fully reached: floor.
    const std::size_t extra = support::utf8_char_count(b) - support::utf8_char_count(a);
    const float kf = std::floor(e * static_cast<float>(extra));
    const std::size_t k = support::saturating_cast<std::size_t>(kf);
    return std::string(b.substr(0, advance_chars(b, a.size(), k)));
  }
  if (a.starts_with(b)) {
    // Shrinking drops a character once it is half gone: nearest, halves away.
    const std::size_t extra = support::utf8_char_count(a) - support::utf8_char_count(b);
    const float kf = std::round((1.0f - e) * static_cast<float>(extra));
    const std::size_t k = support::saturating_cast<std::size_t>(kf);
    return std::string(a.substr(0, advance_chars(a, b.size(), k)));
  }
  return has_mark(a) ? without_marks(a) : std::string(a);
}

}  // namespace chart::core
