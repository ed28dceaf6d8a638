// Strict one-pass JSON reading into records (see support/record.h for declaring them).
//
// Rules: keys match exactly; a declared key given twice is an error; unknown keys are
// skipped with their value (which must still be well-formed); integers are told from
// fractions by their text (12.0 is no integer) and checked against their type's range;
// strings must be valid UTF-8; arrays and objects read into values may nest `max_depth`
// levels (the outer value is level 1; skipped values count only with `count_skipped`); nothing but JSON
// white space may follow the value (a byte-order mark is not white space). Errors name
// the problem and the record and end with "at line L column C".
#pragma once

#include <memory>
#include <string_view>

#include "support/codec/codec.h"
#include "support/error.h"
#include "support/json/text_source.h"
#include "support/json/value.h"

namespace support::json {

struct ReadOptions {
  unsigned max_depth = 127;
  // Also count the levels of skipped values (unknown keys, buffered alternatives), so no
  // text nested deeper than max_depth is accepted at all.
  bool count_skipped = false;
};

namespace detail {

bool check_utf8(TextSource& s, std::string_view text);
bool finish(TextSource& s);  // only white space may follow the value
Error error_of(const codec::Source& s);
Result<void> read_from_value(const Value& v, codec::FnRef<bool(codec::Source&, codec::Cursor&)> fn);

}  // namespace detail

template <class T>
Result<T> read(std::string_view text, const ReadOptions& options = {}) {
  {
    T out{};
    detail::TextSource s(text, options.max_depth, options.count_skipped);
    codec::Cursor c;
    // A byte-order mark is not white space: it fails where the value was expected.
    if (!detail::check_utf8(s, text)) return std::unexpected(detail::error_of(s));
    s.ws();
    const bool ok = codec::read(s, c, out) && detail::finish(s);
    if (ok && s.direct_rest_within_budget()) return out;
    if (!s.used_direct_rest()) return std::unexpected(detail::error_of(s));
  }
  // Read again gathering every rest field's members, as a rest field that is not a record
  // always is: that reading decides what the text gives.
  T out{};
  detail::TextSource s(text, options.max_depth, options.count_skipped);
  s.no_direct_rest();
  codec::Cursor c;
  s.ws();
  if (!codec::read(s, c, out) || !detail::finish(s)) return std::unexpected(detail::error_of(s));
  return out;
}

// Any well-formed JSON text as a generic value.
Result<Value> read_value(std::string_view text, const ReadOptions& options = {});

// A record (or any readable type) from a value already held, by the same rules.
template <class T>
Result<T> read_from(const Value& v) {
  T out{};
  auto r = detail::read_from_value(
      v, [&](codec::Source& s, codec::Cursor& c) { return codec::read<T, codec::Source>(s, c, out); });
  if (!r) return std::unexpected(std::move(r).error());
  return out;
}

}  // namespace support::json
