// Semantic versions (Semantic Versioning 2.0.0): major.minor.patch, an optional pre-release
// after "-" and optional build metadata after "+".
//
// Ordering: major, minor, patch numerically; then the pre-release (a version without one
// ranks above the same numbers with one; dot-separated identifiers compare numerically when
// both are numeric, as text otherwise, numeric below text, and a shorter list of equal
// leading identifiers ranks lower); then the build metadata the same way, as a final
// tie-break (no build metadata ranks lowest).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/error.h"

namespace support {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // dot-separated identifiers, empty when none
  std::string build;  // dot-separated identifiers, empty when none

  static Result<SemVer> from_text(std::string_view text);
  std::string to_text() const;
  static constexpr std::string_view text_expected = "a semantic version string";

  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
  friend bool operator==(const SemVer& a, const SemVer& b) = default;
};

}  // namespace support
