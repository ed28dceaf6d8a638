/*
 * Answers a record reader's requests from a Value tree in memory, with no text to parse. A cursor
 * holds a pointer to one node, and at() both fetches that node and remembers it in cur_, from
 * which fail() takes the line and column. Containers call back with a cursor for each child and
 * then point cur_ at themselves again. The functions at the end wrap a temporary source around a
 * value and differ in what happens to its error.
 */
#include "json/value_source.h"

#include <fmt/format.h>

#include "support/codec/text.h"
#include "support/json/read.h"

namespace support::json {

using codec::Cursor;
using codec::Kind;
namespace text = codec::text;

bool ValueSource::kind(Cursor& c, Kind& out) {
  // The cast relies on Kind and Value::Type listing their kinds with the same numbers; a change to
  // one must be made in the other.
  out = static_cast<Kind>(at(c).type());
  return true;
}

bool ValueSource::take_null(Cursor& c, bool& was_null) {
  was_null = at(c).is_null();
  return true;
}

bool ValueSource::read_bool(Cursor& c, std::string_view expected, bool& out) {
  const Value& v = at(c);
  if (!v.is_bool()) return type_error(c, expected);
  out = v.as_bool();
  return true;
}

bool ValueSource::read_integer(Cursor& c, std::string_view expected, codec::Integer& out) {
  const Value& v = at(c);
  if (!v.is_number()) return type_error(c, expected);
  const auto& lit = v.number_text();
  const auto t = text::scan_json_number(lit);
  // A Value's number is kept as text, so it is checked again here, and the scan must cover the
  // whole of it.
  if (!t.ok || t.length != lit.size()) return fail(fmt::format("invalid number `{}`", escaped_excerpt(lit)));
  if (!t.integer) return type_error(c, expected);
  if (!text::parse_integer(lit, out)) {
    // Separates two causes: an integer too large even for a double is out of range, while one that
    // a double can hold but parse_integer rejects is an invalid value for the expected type.
    double d;
    if (!text::parse_f64(lit, d)) return fail("number out of range");
    return fail(fmt::format("invalid value: integer `{}`, expected {}", escaped_excerpt(lit), expected));
  }
  return true;
}

bool ValueSource::read_f64(Cursor& c, std::string_view expected, double& out) {
  const Value& v = at(c);
  if (!v.is_number()) return type_error(c, expected);
  const auto& lit = v.number_text();
  const auto t = text::scan_json_number(lit);
  if (!t.ok || t.length != lit.size()) return fail(fmt::format("invalid number `{}`", escaped_excerpt(lit)));
  if (!text::parse_f64(lit, out)) return fail("number out of range");
  return true;
}

bool ValueSource::read_f32(Cursor& c, std::string_view expected, float& out) {
  const Value& v = at(c);
  if (!v.is_number()) return type_error(c, expected);
  const auto& lit = v.number_text();
  const auto t = text::scan_json_number(lit);
  if (!t.ok || t.length != lit.size()) return fail(fmt::format("invalid number `{}`", escaped_excerpt(lit)));
  if (!text::parse_f32(lit, out)) return fail("number out of range");
  return true;
}

bool ValueSource::read_string(Cursor& c, std::string_view expected, std::string_view& out) {
  const Value& v = at(c);
  if (!v.is_string()) return type_error(c, expected);
  out = v.as_string();
  return true;
}

bool ValueSource::read_object(Cursor& c, std::string_view expected,
                              codec::FnRef<bool(std::string_view, Cursor&)> fn) {
  const Value& v = at(c);
  if (!v.is_object()) return type_error(c, expected);
  // With max_depth_ 127 the 127th nested container is entered (126 + 1) and the 128th is refused.
  if (depth_ + 1 > max_depth_) return fail("recursion limit exceeded");
  ++depth_;
  for (const auto& m : v.as_object()) {
    Cursor mc;
    point(mc, m.value);
    if (!fn(m.key, mc)) return false;
  }
  --depth_;
  // The children moved cur_ to themselves; setting it back makes an error raised after the loop,
  // such as one about the object as a whole, point at the container.
  cur_ = &v;
  return true;
}

bool ValueSource::read_array(Cursor& c, std::string_view expected, codec::FnRef<bool(Cursor&)> fn) {
  const Value& v = at(c);
  if (!v.is_array()) return type_error(c, expected);
  if (depth_ + 1 > max_depth_) return fail("recursion limit exceeded");
  ++depth_;
  for (const auto& e : v.as_array()) {
    Cursor ec;
    point(ec, e);
    if (!fn(ec)) return false;
  }
  --depth_;
  cur_ = &v;
  return true;
}

bool ValueSource::skip(Cursor& c) {
  // Nothing needs checking in a stored value, but the call still moves cur_ for later errors.
  at(c);
  return true;
}

bool ValueSource::capture(Cursor& c, Value& out) {
  // Copies the whole subtree, line and column included, so the result does not depend on the
  // source's value.
  out = at(c);
  return true;
}

bool ValueSource::type_error(Cursor& c, std::string_view expected) {
  const Value& v = at(c);
  std::string what;
  switch (v.type()) {
    case Value::Type::null:
      what = "null";
      break;
    case Value::Type::boolean:
      what = fmt::format("boolean `{}`", v.as_bool());
      break;
    case Value::Type::number: {
      // A number no 64-bit float can hold is out of range, whatever was expected.
      double d;
      if (!text::parse_f64(v.number_text(), d)) return fail("number out of range");
      what = text::describe_number(v.number_text());
      break;
    }
    case Value::Type::string:
      what = text::describe_string(v.as_string());
      break;
    case Value::Type::array:
      what = "sequence";
      break;
    case Value::Type::object:
      what = "map";
      break;
  }
  return fail(fmt::format("invalid type: {}, expected {}", what, expected));
}

bool ValueSource::fail(std::string message) {
  return set_error(std::move(message), cur_ ? cur_->line : 0, cur_ ? cur_->column : 0);
}

Error located_error(const codec::Source& s) {
  if (s.error_line() == 0) return Error(s.error_message(), ErrorKind::InvalidData);
  return Error(fmt::format("{} at line {} column {}", s.error_message(), s.error_line(), s.error_column()),
               ErrorKind::InvalidData);
}

namespace detail {

Result<void> read_from_value(const Value& v, codec::FnRef<bool(codec::Source&, codec::Cursor&)> fn) {
  ValueSource s;
  Cursor c;
  ValueSource::point(c, v);
  if (!fn(s, c)) return std::unexpected(located_error(s));
  return {};
}

}  // namespace detail
}  // namespace support::json

namespace support::codec {

// The error is dropped along with the local source, so the caller learns only whether the value
// fitted and may try another reading of the same value.
bool try_buffered(const json::Value& v, FnRef<bool(Source&, Cursor&)> fn) {
  json::ValueSource s;
  Cursor c;
  json::ValueSource::point(c, v);
  return fn(s, c);
}

// Unlike try_buffered(), a failure is passed on to `outer` while the inner source still exists.
bool read_buffered(Source& outer, const json::Value& v, FnRef<bool(Source&, Cursor&)> fn) {
  json::ValueSource s;
  Cursor c;
  json::ValueSource::point(c, v);
  if (!fn(s, c)) return outer.adopt(s);
  return true;
}

}  // namespace support::codec
