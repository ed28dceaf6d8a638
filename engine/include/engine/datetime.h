#pragma once
// A point in time in UTC to the nanosecond, written as RFC 3339 text: the form the online
// service gives its dates in, and the form they take in chart descriptions.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/error.h"

namespace quil {

struct DateTime {
  // Seconds since 1970-01-01T00:00:00Z, and the nanoseconds within that second. Dates are
  // kept within the years 0000 to 9999, the range RFC 3339 can write.
  std::int64_t unix_seconds = 0;
  std::uint32_t nanos = 0;

  static constexpr std::int64_t kMinSeconds = -62167219200;  // 0000-01-01T00:00:00Z
  static constexpr std::int64_t kMaxSeconds = 253402300799;  // 9999-12-31T23:59:59Z

  // "2024-03-01T12:00:00Z", "2024-03-01 12:00:00.5+08:00", ...: a full date, "T", "t" or a
  // space, a time with an optional fraction (digits past the ninth are dropped), and "Z",
  // "z" or an offset. The result is held in UTC.
  static support::Result<DateTime> from_text(std::string_view text);
  // "YYYY-MM-DDTHH:MM:SS[.fff[fff[fff]]]Z": the fraction only when it is not zero, in 3, 6
  // or 9 digits, as few as needed.
  std::string to_text() const;
  static constexpr std::string_view text_expected = "an RFC 3339 date-time";

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

}  // namespace quil
