/*
 * Converts between the text fields for a chart's preview, aspect ratio and offset and the numbers
 * kept in chart::ChartInfo. The apply functions share one pattern: split and parse the text, check
 * the numbers, and write to the record only once every check has passed, so rejected text leaves
 * it untouched. They return nullopt on success and a short message key on failure. Aspect and
 * offset go through parse_f32, while the preview times go through engine::parse_time.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "engine/ext/time_text.h"
#include "ui/chart_info_edit.h"
#include "support/saturate.h"
#include "support/utf8.h"

namespace ui {

namespace {

constexpr std::string_view kEmDash = "\u2014";
constexpr std::string_view kFullWidthColon = "\uFF1A";

// The first of two separators in `text`: its position and length, or npos.
std::pair<std::size_t, std::size_t> find_first_of(std::string_view text, std::string_view a,
                                                  std::string_view b) {
  const std::size_t i = text.find(a), j = text.find(b);
  if (i == std::string_view::npos && j == std::string_view::npos) return {std::string_view::npos, 0};
  // The earlier separator wins. Its length is returned with the position because the separators
  // differ in byte size, and the caller must skip the whole separator to reach the second half.
  if (j == std::string_view::npos || (i != std::string_view::npos && i < j)) return {i, a.size()};
  return {j, b.size()};
}

// Whether a number that overflowed or underflowed the float range was large: the decimal
// exponent of its first significant digit is positive.
bool is_large(std::string_view digits_and_exponent) {
  std::string_view t = digits_and_exponent;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  const std::size_t e = t.find_first_of("eE");
  const std::string_view mantissa = t.substr(0, e);
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view x = t.substr(e + 1);
    const bool negative = !x.empty() && x[0] == '-';
    if (!x.empty() && (x[0] == '-' || x[0] == '+')) x.remove_prefix(1);
    for (const char c : x) {
      // The cap keeps a very long exponent from overflowing: at most 2^40 is multiplied by ten,
      // which fits easily in 64 bits. The text has already been matched in full by from_chars, so
      // these characters are digits.
      exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), std::int64_t(1) << 40);
    }
    if (negative) exponent = -exponent;
  }
  const std::size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const std::size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) {
    // For "12e40" the first digit stands at power 1, so 2 - 0 - 1 + 40 = 41 and the number is
    // large.
    return static_cast<std::int64_t>(whole.size() - first) - 1 + exponent > 0;
  }
  const std::string_view fraction = point == std::string_view::npos ? "" : mantissa.substr(point + 1);
  const std::size_t nz = fraction.find_first_not_of('0');
  // With no non-zero whole digit, the zeros after the point count downwards: "0.001e50" gives -2 -
  // 1 + 50 = 47.
  return -static_cast<std::int64_t>(nz == std::string_view::npos ? 0 : nz) - 1 + exponent > 0;
}

}  // namespace

std::optional<float> parse_f32(std::string_view text) {
  std::string_view t = text;
  // from_chars knows no plus sign.
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  float v = 0;
  const char* end = t.data() + t.size();
  const auto [p, ec] = std::from_chars(t.data(), end, v, std::chars_format::general);
  // Trailing characters make the whole text invalid, so "1.5x" is refused rather than read as 1.5.
  if (p != end) return std::nullopt;
  if (ec == std::errc()) return v;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  const float sign = t[0] == '-' ? -1.0f : 1.0f;
  // Out-of-range text still gives a value: "1e99" becomes infinity and "-1e-99" becomes negative
  // zero. Callers that need a finite number must check for it.
  return sign * (is_large(t) ? std::numeric_limits<float>::infinity() : 0.0f);
}

std::string preview_time_text(float t) {
  const auto whole = support::saturating_cast<std::uint32_t>(std::floor(t));
  // For 3725.25 the parts are 1, 62 % 60 = 2 and 5.25, giving "01:02:05.25".
  return fmt::format("{:02}:{:02}:{:05.2f}", whole / 3600, (whole / 60) % 60, std::fmod(t, 60.0f));
}

std::string preview_text(const chart::ChartInfo& info) {
  return preview_time_text(info.preview_start) + " - " +
         preview_time_text(info.preview_end.value_or(info.preview_start + 15));
}

std::optional<std::string_view> apply_preview_text(chart::ChartInfo& info, std::string_view text) {
  const auto [at, length] = find_first_of(text, "-", kEmDash);
  if (at == std::string_view::npos) return "illegal-input";
  const std::optional<double> start = engine::parse_time(support::trim_white_space(text.substr(0, at)));
  const std::optional<double> end = engine::parse_time(support::trim_white_space(text.substr(at + length)));
  if (!start || !end) return "invalid-time";
  // Both limits are inclusive: a start of 10 accepts ends from 11 to 30. An end before the start
  // also fails here.
  if (*start + 1 > *end) return "preview-too-short";
  if (*end > *start + 20) return "preview-too-long";
  const auto s = static_cast<float>(*start), e = static_cast<float>(*end);
  // Within 20 s of each other both are far below the float range; kept as a guard.
  if (!std::isfinite(s) || !std::isfinite(e)) return "illegal-input";
  info.preview_start = s;
  info.preview_end = e;
  return std::nullopt;
}

std::optional<std::string_view> apply_aspect_text(chart::ChartInfo& info, std::string_view text) {
  const auto [at, length] = find_first_of(text, ":", kFullWidthColon);
  std::optional<float> ratio;
  if (at == std::string_view::npos) {
    ratio = parse_f32(text);
  } else {
    const auto w = parse_f32(support::trim_white_space(text.substr(0, at)));
    const auto h = parse_f32(support::trim_white_space(text.substr(at + length)));
    if (w && h) ratio = *w / *h;
  }
  // "16:9" gives about 1.78. A zero height yields infinity or NaN, and the negated comparison
  // catches NaN as well as zero and negatives.
  if (!ratio || !(*ratio > 0) || !std::isfinite(*ratio)) return "illegal-input";
  info.aspect_ratio = *ratio;
  return std::nullopt;
}

std::optional<std::string_view> apply_offset_text(chart::ChartInfo& info, std::string_view text) {
  // A non-finite offset would stop the chart from loading again once saved.
  const std::optional<float> offset = parse_f32(text);
  if (!offset || !std::isfinite(*offset)) return "illegal-input";
  info.offset = *offset;
  return std::nullopt;
}

}  // namespace ui
