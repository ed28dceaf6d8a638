// The older text forms of the chart description: info.txt ("Key: Value" lines under a
// "#" line) and info.csv (a key record and a value record), which share one key table.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "chart/info.h"
#include "log/log.h"
#include "info/csv.h"
#include "support/utf8.h"

namespace chart {

using support::Error;
using support::ErrorKind;

namespace {

constexpr std::string_view kTarget = "quil::fs";

// A decimal floating-point literal: sign, digits with an optional fraction (or a fraction
// alone), optional exponent. Nothing else, no white space.
bool is_decimal_literal(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from;
  };
  // One side of the point may be empty, but not both: "5." and ".5" pass, "." fails.
  const bool whole = digits();
  bool fraction = false;
  if (i < n && s[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (!whole && !fraction) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n;
}

// Whether a literal that no float can hold is too small rather than too large.
bool below_one(std::string_view s) {
  // Compares orders of magnitude without computing the number: the place of the first non-zero
  // digit plus the exponent. "0.001e-50" gives -3 - 50 = -53, so it is below one; "12e39" gives 1
  // + 39 = 40, so it is not.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  const std::size_t e = s.find_first_of("eE");
  std::string_view mant = s.substr(0, e);
  std::int64_t exp = 0;
  if (e != std::string_view::npos) {
    std::string_view t = s.substr(e + 1);
    const bool neg = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    // Capping at 2^40 after each digit keeps a very long exponent from overflowing the 64-bit
    // integer.
    for (char c : t) exp = std::min<std::int64_t>(exp * 10 + (c - '0'), std::int64_t(1) << 40);
    if (neg) exp = -exp;
  }
  // Position of the first significant digit relative to the decimal point.
  const std::size_t point = std::min(mant.find('.'), mant.size());
  std::int64_t first = 0;
  bool found = false;
  for (std::size_t i = 0; i < mant.size(); ++i) {
    if (mant[i] == '.' || mant[i] == '0') continue;
    first = i < point ? std::int64_t(point - i) - 1 : -std::int64_t(i - point);
    found = true;
    break;
  }
  // A mantissa of zeros alone counts as below one whatever its exponent.
  return !found || first + exp < 0;
}

// The text forms' float: the whole value a decimal number, finite as a 32-bit float.
Result<float> parse_info_float(std::string_view value) {
  if (!is_decimal_literal(value)) return support::fail("invalid float literal", ErrorKind::InvalidData);
  std::string_view digits = value;
  // from_chars takes a leading minus but no plus. The literal test has made sure there is a first
  // character.
  if (digits[0] == '+') digits.remove_prefix(1);
  float out = 0.0f;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && std::isfinite(out)) return out;
  // from_chars reports too large and too small alike, so below_one tells them apart. Tiny numbers
  // are read again as a double and narrowed, or become 0 when even a double fails: "1e-400" gives
  // 0, while "1e39" goes on to the error below.
  if (below_one(digits)) {
    double d = 0.0;
    const auto rd = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    out = rd.ec == std::errc() ? float(d) : 0.0f;
    return digits[0] == '-' ? -std::fabs(out) : std::fabs(out);
  }
  return support::fail("number out of range for a 32-bit float", ErrorKind::InvalidData);
}

}  // namespace

// Splits at the first ": ", so "Name: A: B" gives the key "Name" and the value "A: B". The key is
// a view into the line's text and lives no longer than it; the value is a copy.
Result<std::pair<std::string_view, std::string>> parse_key_value_line(std::string_view line) {
  const std::size_t at = line.find(": ");
  if (at == std::string_view::npos) return support::fail("expected \"Key: Value\"", ErrorKind::InvalidData);
  return std::pair<std::string_view, std::string>(line.substr(0, at), std::string(line.substr(at + 2)));
}

// Takes the digits at the end of the level: "IN Lv.15" sets 15. With no digit at the end, or a
// number above the 32-bit range, difficulty keeps its earlier value.
void difficulty_from_level(ChartInfo& info, std::string_view level) {
  std::size_t start = level.size();
  while (start > 0 && level[start - 1] >= '0' && level[start - 1] <= '9') --start;
  std::uint64_t value = 0;
  for (std::size_t i = start; i < level.size(); ++i) {
    value = value * 10 + std::uint64_t(level[i] - '0');
    // Testing after each digit also keeps the 64-bit sum from overflowing.
    if (value > std::numeric_limits<std::uint32_t>::max()) return;
  }
  if (start < level.size()) info.difficulty = float(value);
}

// Both text forms end up here. The key is trimmed but the value is not; several keys can share a
// field, and a later one replaces the earlier value.
Result<void> set_info_field(ChartInfo& info, std::string_view raw_key, std::string value) {
  const std::string_view key = support::trim_white_space(raw_key);
  // File names end at a NUL byte when opened, so one would name another file.
  const bool names_a_file =
      key == "Song" || key == "Music" || key == "Chart" || key == "Image" || key == "Picture";
  if (names_a_file && value.find('\0') != std::string::npos)
    return support::failf(ErrorKind::InvalidData, "invalid value: `{}` holds a NUL byte", key);
  if (key == "Name") {
    info.name = std::move(value);
  } else if (key == "Song" || key == "Music") {
    info.music = std::move(value);
  } else if (key == "Chart") {
    info.chart = std::move(value);
  } else if (key == "Image" || key == "Picture") {
    info.illustration = std::move(value);
  } else if (key == "Level") {
    // The difficulty must be taken before the move below gives the level text away.
    difficulty_from_level(info, value);
    info.level = std::move(value);
  } else if (key == "Composer" || key == "Musician" || key == "Artist") {
    info.composer = std::move(value);
  } else if (key == "Charter" || key == "Designer") {
    info.charter = std::move(value);
  } else if (key == "Illustrator") {
    info.illustrator = std::move(value);
  } else if (key == "AspectRatio") {
    auto ratio = parse_info_float(value);
    // A positive literal too small for a float arrives here as 0 and is refused too.
    if (ratio && !(*ratio > 0.0f))
      ratio = support::fail("the aspect ratio must be above 0", ErrorKind::InvalidData);
    if (!ratio) return std::unexpected(std::move(ratio).error().context("invalid aspect ratio"));
    info.aspect_ratio = *ratio;
  } else if (key == "BackgroundDim") {
    auto dim = parse_info_float(value);
    if (!dim) return std::unexpected(std::move(dim).error().context("invalid background dim"));
    info.background_dim = *dim;
  } else if (key == "NoteScale" || key == "ScaleRatio") {
    // The value is not parsed, so even a bad number passes with just a warning.
    QUIL_WARN(kTarget, "note scale is ignored");
  } else if (key == "GlobalAlpha") {
    QUIL_WARN(kTarget, "global alpha is ignored");
  }
  // "Path" and every other key: the value is dropped.
  return {};
}

Result<ChartInfo> parse_info_txt(std::string_view text) {
  ChartInfo info;
  bool first = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Goes past the newline; after a last line without one, pos is size + 1 and the loop ends.
    pos = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blank lines are skipped before the header test, so they may stand above the "#".
    if (line.empty()) continue;
    if (first) {
      if (line != "#" && line != "\xEF\xBB\xBF#")
        return support::fail("expected the first line to be #", ErrorKind::InvalidData);
      first = false;
      continue;
    }
    auto [key, value] = TRY(parse_key_value_line(line));
    TRY(set_info_field(info, key, std::move(value)));
  }
  if (first) return support::fail("expected the first line to be #", ErrorKind::InvalidData);
  return info;
}

// Pairs the first record's cells with the second's by position; surplus cells on either side, and
// later records, are ignored.
Result<ChartInfo> parse_info_csv(std::string_view text) {
  info::CsvReader reader(text);
  auto keys = TRY(reader.next());
  auto values = keys ? TRY(reader.next()) : std::nullopt;
  if (!values) return support::fail("expected csv records", ErrorKind::InvalidData);
  ChartInfo info;
  const std::size_t n = std::min(keys->size(), values->size());
  for (std::size_t i = 0; i < n; ++i) {
    std::string& cell = (*values)[i];
    // A blank cell leaves the field as it is, whereas "Name: " in info.txt sets an empty name.
    if (support::trim_white_space(cell).empty()) continue;
    TRY(set_info_field(info, (*keys)[i], std::move(cell)));
  }
  return info;
}

}  // namespace chart
