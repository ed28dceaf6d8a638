// UTC instants with nanoseconds, in the two text forms records use.
//
// Both write UTC with the letter Z, the seconds always, and a fraction only when it is not
// zero: 3 digits for whole milliseconds, else 6 for whole microseconds, else 9. A year
// outside 0 to 9999 is written with a sign. They differ in what they read:
//   UtcTime      RFC 3339: 2024-03-01T12:00:00Z, 2024-03-01 12:00:00.5+08:00 (T, t or a space;
//                Z, z or a numeric offset), converted to UTC.
//   ServiceTime  the service's form: the same, and also the word UTC (any case) as offset.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/error.h"

namespace support {

struct UtcTime {
  std::int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
  std::uint32_t nanos = 0;   // 0 to 999,999,999

  static Result<UtcTime> parse_rfc3339(std::string_view text);
  static Result<UtcTime> parse_service(std::string_view text);
  static UtcTime from_civil(int year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0,
                            unsigned second = 0, std::uint32_t nanos = 0);
  static UtcTime now();

  std::string to_text() const;
  std::chrono::sys_time<std::chrono::nanoseconds> to_sys() const;
  static UtcTime from_sys(std::chrono::sys_time<std::chrono::nanoseconds> t);

  // Record codec form: RFC 3339.
  static Result<UtcTime> from_text(std::string_view text) { return parse_rfc3339(text); }
  static constexpr std::string_view text_expected = "an RFC 3339 date-time string";

  friend auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

struct ServiceTime : UtcTime {
  ServiceTime() = default;
  ServiceTime(UtcTime t) : UtcTime(t) {}  // NOLINT: the same instant
  static Result<ServiceTime> from_text(std::string_view text) {
    auto t = parse_service(text);
    if (!t) return std::unexpected(std::move(t).error());
    return ServiceTime(*t);
  }
  static constexpr std::string_view text_expected = "a date-time string";
};

// A calendar date without a time, written YYYY-MM-DD. Reading takes the year of up to four
// digits (longer only with an explicit sign), month and day of one or two digits, each part
// with optional spaces or tabs around it; the date must exist in the proleptic Gregorian
// calendar, and nothing may follow the day (a time part fails). A year outside 0 to 9999 is
// written with a sign.
struct CivilDate {
  std::int32_t year = 1970;
  std::uint8_t month = 1;
  std::uint8_t day = 1;

  static Result<CivilDate> from_text(std::string_view text);
  std::string to_text() const;
  static constexpr std::string_view text_expected = "a date string YYYY-MM-DD";

  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

}  // namespace support
