/*
 * Converts between date-time text and a DateTime of UTC seconds since 1970 plus nanoseconds.
 * Parsing moves one cursor through the text, checks the calendar ranges and subtracts the offset.
 * Formatting writes UTC with a Z, so the offset of the input is not kept.
 */
#include "engine/datetime.h"

#include <chrono>

#include <fmt/format.h>

namespace quil {

namespace {

using support::ErrorKind;
namespace chr = std::chrono;

// Reads exactly `n` ASCII digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, std::size_t n, int& out) {
  // The cursor moves only when all n digits are there; on failure it stays, though out may hold a
  // partial value.
  if (pos + n > s.size()) return false;
  out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += n;
  return true;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

support::Result<DateTime> DateTime::from_text(std::string_view s) {
  auto invalid = [&] { return support::failf(ErrorKind::InvalidData, "invalid date-time `{}`", s); };
  std::size_t p = 0;
  int year, month, day, hour, minute, second;
  // The chain stops at the first mismatch, so each field is read only from its proper place.
  if (!digits(s, p, 4, year) || !expect(s, p, '-') || !digits(s, p, 2, month) || !expect(s, p, '-') ||
      !digits(s, p, 2, day))
    return invalid();
  if (p >= s.size() || (s[p] != 'T' && s[p] != 't' && s[p] != ' ')) return invalid();
  ++p;
  if (!digits(s, p, 2, hour) || !expect(s, p, ':') || !digits(s, p, 2, minute) || !expect(s, p, ':') ||
      !digits(s, p, 2, second))
    return invalid();
  std::uint32_t nanos = 0;
  if (p < s.size() && s[p] == '.') {
    ++p;
    const std::size_t from = p;
    std::uint32_t scale = 100'000'000;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
      // The first digit counts 100,000,000 ns, so ".25" gives 250,000,000. After nine digits scale
      // is 0, and further digits are accepted but dropped without rounding.
      nanos += std::uint32_t(s[p] - '0') * scale;
      scale /= 10;
      ++p;
    }
    if (p == from) return invalid();
  }
  int offset_minutes = 0;
  if (p < s.size() && (s[p] == 'Z' || s[p] == 'z')) {
    ++p;
  } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    const int sign = s[p] == '-' ? -1 : 1;
    ++p;
    int oh, om;
    if (!digits(s, p, 2, oh) || !expect(s, p, ':') || !digits(s, p, 2, om) || oh > 23 || om > 59) return invalid();
    // The sign covers hours and minutes together: "-05:30" gives -330.
    offset_minutes = sign * (oh * 60 + om);
  } else {
    return invalid();
  }
  if (p != s.size()) return invalid();

  const chr::year_month_day date{chr::year(year), chr::month(unsigned(month)), chr::day(unsigned(day))};
  // A leap second (second 60) has no place in this representation.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return invalid();
  const std::int64_t local = std::int64_t(chr::sys_days(date).time_since_epoch().count()) * 86400 +
                             hour * 3600 + minute * 60 + second;
  // Local time is ahead of UTC for a positive offset: 12:00 at +02:00 is 10:00 UTC.
  const std::int64_t utc = local - std::int64_t(offset_minutes) * 60;
  // Tested after the offset is applied, since midnight on 0000-01-01 at +01:00 is a valid date
  // that falls before year 0000 in UTC.
  if (utc < kMinSeconds || utc > kMaxSeconds)
    return support::failf(ErrorKind::InvalidData, "date-time `{}` is outside the years 0000 to 9999 in UTC", s);
  return DateTime{utc, nanos};
}

std::string DateTime::to_text() const {
  // Floor division keeps times before 1970 on the right day.
  std::int64_t days = unix_seconds / 86400;
  // For -1 the remainder is -1, which becomes 86399 on day -1: 1969-12-31T23:59:59.
  std::int64_t rest = unix_seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const chr::year_month_day date{chr::sys_days(chr::days(days))};
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", int(date.year()), unsigned(date.month()),
                                unsigned(date.day()), rest / 3600, rest / 60 % 60, rest % 60);
  // Uses the shortest of 3, 6 or 9 digits that loses nothing: 250,000,000 prints ".250" and 1,500
  // prints ".000001500".
  if (nanos != 0) {
    if (nanos % 1'000'000 == 0)
      out += fmt::format(".{:03}", nanos / 1'000'000);
    else if (nanos % 1'000 == 0)
      out += fmt::format(".{:06}", nanos / 1'000);
    else
      out += fmt::format(".{:09}", nanos);
  }
  out += 'Z';
  return out;
}

}  // namespace quil
