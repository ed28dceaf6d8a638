#pragma once
// A strict URL reader for addresses that come from outside (deep links, downloads): the
// WHATWG forms the program meets, and nothing it would have to guess at. Tabs, line breaks
// and other control characters, backslashes, credentials and hosts that are neither ASCII
// names, dotted IPv4 nor bracketed IPv6 are refused rather than repaired.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/error.h"

namespace support {

struct Url {
  // Lower-case.
  std::string scheme;
  // Present with "//": lower-cased for http and https, kept as written otherwise; an IPv6
  // address keeps its brackets.
  std::optional<std::string> host;
  // Absent, or the scheme's default (80 for http, 443 for https) written out.
  std::optional<std::uint16_t> port;
  // Percent-encoded as serialised; "." and ".." segments resolved. "/" at least for http
  // and https.
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // The query's pairs in order, percent-decoded, "+" read as a space.
  std::vector<std::pair<std::string, std::string>> query_pairs() const;
  // The first value of `key` among query_pairs().
  std::optional<std::string> query_value(std::string_view key) const;

  // The serialised form; parse_url gives back the same Url from it.
  std::string to_string() const;

  bool operator==(const Url&) const = default;
};

Result<Url> parse_url(std::string_view text);

// Percent-decoding; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);
// Percent-encodes every byte but ASCII letters, digits and "-._~", for a query value.
std::string percent_encode_component(std::string_view text);

}  // namespace support
