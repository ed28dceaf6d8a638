/*
 * Converts between text, calendar fields and a UTC time held as whole seconds since 1970 plus
 * nanoseconds. Parsing walks the text once with a Scanner, range-checks the fields, turns them
 * into a day count and then takes off the zone offset; writing splits the seconds back into days
 * and time of day and reverses the day count. Nanoseconds count forwards even before 1970, so each
 * split of a negative value rounds down. Plain dates have their own, looser reader, which shares
 * the month lengths.
 */
#include "support/datetime.h"

#include <fmt/format.h>

#include "support/codec/text.h"

namespace support {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last: January and February belong to
  // the year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1, leaving yoe at 399 and so within 0 to
  // 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Months run from March = 0 to February = 11, and (153 * month + 2) / 5 is the number of days
  // before each. For 29 February that is 337 + 29 - 1 = 365, the last day of a leap year.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. 1970-01-01 gives era 4 and doe 135080, so 584388 + 135080
  // - 719468 = 0.
  return era * 146097 + std::int64_t(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes 146096
  // - 100 + 4 - 1 = 145999, which is still year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = std::int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year they were moved out of.
  y += m <= 2;
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; callers test it first.
unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

class Scanner {
 public:
  explicit Scanner(std::string_view t) : t_(t) {}
  bool digits(std::size_t n, unsigned& out) {
    // Too little text left counts as premature even if what is there holds a non-digit.
    if (i_ + n > t_.size()) return fail(premature);
    out = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const char c = t_[i_ + k];
      if (c < '0' || c > '9') return fail(invalid);
      out = out * 10 + unsigned(c - '0');
    }
    i_ += n;
    return true;
  }
  bool expect(char c) {
    if (i_ >= t_.size()) return fail(premature);
    if (t_[i_] != c) return fail(invalid);
    ++i_;
    return true;
  }
  bool at_end() const { return i_ >= t_.size(); }
  // The end reads as NUL, which a NUL in the text gives as well, so callers ask at_end() to pick
  // the right reason.
  char peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  void advance() { ++i_; }
  std::string_view rest() const { return t_.substr(i_); }
  void skip(std::size_t n) { i_ += n; }
  bool fail(const char* why) {
    // The first reason is kept.
    if (!why_) why_ = why;
    return false;
  }
  const char* why() const { return why_ ? why_ : invalid; }

  static constexpr const char* premature = "premature end of input";
  static constexpr const char* invalid = "input contains invalid characters";
  static constexpr const char* range = "input is out of range";
  static constexpr const char* trailing = "trailing input";

 private:
  std::string_view t_;
  std::size_t i_ = 0;
  const char* why_ = nullptr;
};

// With `service` set, "UTC" in either case, after at most one space, is taken where a Z or a
// numeric offset could stand.
Result<UtcTime> parse(std::string_view text, bool service) {
  Scanner s(text);
  unsigned year, month, day, hour, minute, second;
  auto bad = [&](const char* why) {
    return fail(fmt::format("invalid date-time `{}`: {}", escaped_excerpt(text), why),
                ErrorKind::InvalidData);
  };
  if (!s.digits(4, year) || !s.expect('-') || !s.digits(2, month) || !s.expect('-') || !s.digits(2, day))
    return bad(s.why());
  const char sep = s.peek();
  if (sep != 'T' && sep != 't' && sep != ' ') return bad(s.at_end() ? Scanner::premature : Scanner::invalid);
  s.advance();
  if (!s.digits(2, hour) || !s.expect(':') || !s.digits(2, minute) || !s.expect(':') || !s.digits(2, second))
    return bad(s.why());
  std::uint32_t nanos = 0;
  if (s.peek() == '.') {
    s.advance();
    int n = 0;
    while (s.peek() >= '0' && s.peek() <= '9') {
      // Digits past the ninth are read but dropped, so the fraction is cut off, not rounded.
      if (n < 9) nanos = nanos * 10 + std::uint32_t(s.peek() - '0');
      ++n;
      s.advance();
    }
    if (n == 0) return bad(s.at_end() ? Scanner::premature : Scanner::invalid);
    // Scales a short fraction up to nanoseconds: ".5" leaves 5 with n = 1, and eight steps make it
    // 500000000.
    for (int k = n; k < 9; ++k) nanos *= 10;
  }
  int offset = 0;  // seconds east of UTC
  const char o = s.peek();
  if (o == 'Z' || o == 'z') {
    s.advance();
  } else if (o == '+' || o == '-') {
    s.advance();
    unsigned oh, om;
    if (!s.digits(2, oh) || !s.expect(':') || !s.digits(2, om)) return bad(s.why());
    if (oh > 23 || om > 59) return bad(Scanner::range);
    offset = (o == '-' ? -1 : 1) * int(oh * 3600 + om * 60);
  } else if (service) {
    std::string_view rest = s.rest();
    if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (rest.size() < 3 || lower(rest[0]) != 'u' || lower(rest[1]) != 't' || lower(rest[2]) != 'c')
      return bad(s.at_end() ? Scanner::premature : Scanner::invalid);
    // Counts the optional space as well: for " UTC" this is 4 - 3 + 3 = 4.
    s.skip(s.rest().size() - rest.size() + 3);
  } else {
    return bad(s.at_end() ? Scanner::premature : Scanner::invalid);
  }
  if (!s.at_end()) return bad(Scanner::trailing);
  // The month is tested before days_in_month uses it as an index. A leap second, written as 60, is
  // refused.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return bad(Scanner::range);
  UtcTime t = UtcTime::from_civil(int(year), month, day, hour, minute, second, nanos);
  // Local time east of UTC is ahead of it, so 00:30 at +01:00 becomes 23:30 of the day before.
  // Offsets are whole seconds, so nanos stays as it is.
  t.seconds -= offset;
  return t;
}

}  // namespace

Result<UtcTime> UtcTime::parse_rfc3339(std::string_view text) { return parse(text, false); }
Result<UtcTime> UtcTime::parse_service(std::string_view text) { return parse(text, true); }

// The fields are taken as they come; range checks are the caller's part.
UtcTime UtcTime::from_civil(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second, std::uint32_t nanos) {
  return {days_from_civil(year, month, day) * 86400 + std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 +
              std::int64_t(second),
          nanos};
}

UtcTime UtcTime::now() {
  return from_sys(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

std::chrono::sys_time<std::chrono::nanoseconds> UtcTime::to_sys() const {
  return std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::seconds(seconds) +
                                                         std::chrono::nanoseconds(nanos));
}

UtcTime UtcTime::from_sys(std::chrono::sys_time<std::chrono::nanoseconds> t) {
  const auto ns = t.time_since_epoch().count();
  std::int64_t s = ns / 1'000'000'000;
  std::int64_t r = ns % 1'000'000'000;
  // Division truncates towards zero, so a negative remainder borrows a second: -1 ns becomes
  // second -1 with 999999999 ns.
  if (r < 0) {
    r += 1'000'000'000;
    --s;
  }
  return {s, std::uint32_t(r)};
}

namespace {

// `v` in decimal, zero-padded to at least `width` digits, at `p`; the end.
char* put_digits(char* p, std::uint64_t v, int width) {
  // Twenty digits hold the largest 64-bit value.
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n; i < width; ++i) *p++ = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

}  // namespace

// Written digit by digit into a buffer of its largest size: the data record holds a time
// per chart, and formatting each field through a format string dominated writing it.
std::string UtcTime::to_text() const {
  std::int64_t days = seconds / 86400;
  std::int64_t rem = seconds % 86400;
  // The same borrowing for days: second -1 becomes day -1 with 86399 left, which is
  // 1969-12-31T23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  // Sign, up to 19 year digits, "-MM-DDTHH:MM:SS", ".nnnnnnnnn" and "Z".
  char buffer[1 + 19 + 15 + 10 + 1];
  char* p = buffer;
  // Years outside four digits carry a sign, as in +10000 or -0001.
  if (y < 0 || y > 9999) *p++ = y < 0 ? '-' : '+';
  // Negated as unsigned, because the negative of the lowest signed value would overflow.
  p = put_digits(p, y < 0 ? 0 - static_cast<std::uint64_t>(y) : static_cast<std::uint64_t>(y), 4);
  const auto field = [&](char before, std::uint64_t v) {
    *p++ = before;
    p = put_digits(p, v, 2);
  };
  field('-', m);
  field('-', d);
  field('T', static_cast<std::uint64_t>(rem / 3600));
  field(':', static_cast<std::uint64_t>(rem / 60 % 60));
  field(':', static_cast<std::uint64_t>(rem % 60));
  if (nanos != 0) {
    *p++ = '.';
    // Uses the shortest of 3, 6 or 9 digits that loses nothing: 500000000 gives .500 and 1500000
    // gives .001500.
    if (nanos % 1'000'000 == 0)
      p = put_digits(p, nanos / 1'000'000, 3);
    else if (nanos % 1000 == 0)
      p = put_digits(p, nanos / 1000, 6);
    else
      p = put_digits(p, nanos, 9);
  }
  *p++ = 'Z';
  return std::string(buffer, p);
}

namespace {

bool civil_space(char c) { return c == ' ' || c == '\t'; }

// Digits of one part, with the spaces around it; false when there are none or too many.
bool civil_part(std::string_view& s, std::size_t max_digits, std::uint64_t& out) {
  while (!s.empty() && civil_space(s.front())) s.remove_prefix(1);
  std::size_t n = 0;
  out = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
    // One digit too many fails the part instead of being left for the next one.
    if (n == max_digits) return false;
    out = out * 10 + unsigned(s[n] - '0');
    ++n;
  }
  if (n == 0) return false;
  s.remove_prefix(n);
  while (!s.empty() && civil_space(s.front())) s.remove_prefix(1);
  return true;
}

bool civil_hyphen(std::string_view& s) {
  if (s.empty() || s.front() != '-') return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

// Spaces and tabs may surround each part and leading zeros may be missing, so " 2024 - 1 - 5 "
// reads as 2024-01-05.
Result<CivilDate> CivilDate::from_text(std::string_view text) {
  const auto bad = [&] {
    return fail(fmt::format("invalid date `{}`, expected YYYY-MM-DD", text), ErrorKind::InvalidData);
  };
  std::string_view s = text;
  while (!s.empty() && civil_space(s.front())) s.remove_prefix(1);
  bool negative = false, sign = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    sign = true;
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // A signed year may be longer than four digits; nine keep it within 32 bits.
  std::uint64_t y = 0, m = 0, d = 0;
  if (!civil_part(s, sign ? 9 : 4, y) || !civil_hyphen(s) || !civil_part(s, 2, m) || !civil_hyphen(s) ||
      !civil_part(s, 2, d) || !s.empty())
    return bad();
  const std::int64_t year = negative ? -std::int64_t(y) : std::int64_t(y);
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(year, unsigned(m))) return bad();
  return CivilDate{std::int32_t(year), std::uint8_t(m), std::uint8_t(d)};
}

std::string CivilDate::to_text() const {
  if (year >= 0 && year <= 9999) return fmt::format("{:04}-{:02}-{:02}", year, month, day);
  // Widened before negating, since the lowest 32-bit year has no positive counterpart in 32 bits.
  return fmt::format("{}{:04}-{:02}-{:02}", year < 0 ? '-' : '+', year < 0 ? -std::int64_t(year) : year,
                     month, day);
}

}  // namespace support
