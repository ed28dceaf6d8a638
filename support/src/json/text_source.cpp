/*
 * Supplies the checks around a direct text read: UTF-8 validity over the whole text, and nothing
 * but white space after the value.
 */
#include <simdjson.h>

#include <fmt/format.h>

#include "json/value_source.h"
#include "support/codec/text.h"
#include "support/json/read.h"

namespace support::json::detail {

bool check_utf8(TextSource& s, std::string_view t) {
  if (simdjson::validate_utf8(t.data(), t.size())) return true;
  const auto at = codec::text::invalid_utf8_at(t);
  // Validation gives only yes or no, so a second scan finds the byte; without one the error goes
  // to the start.
  return s.fail_at(t.data() + (at == codec::text::npos ? 0 : at), "invalid UTF-8");
}

bool finish(TextSource& s) {
  s.ws();
  return s.at_end() || s.fail_at(s.pos(), "trailing characters");
}

Error error_of(const codec::Source& s) { return located_error(s); }

}  // namespace support::json::detail

namespace support::json {

Result<Value> read_value(std::string_view text, const ReadOptions& options) {
  return read<Value>(text, options);
}

}  // namespace support::json
