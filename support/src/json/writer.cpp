/*
 * Appends JSON text to one output string as calls arrive, and replays a stored Value as such
 * calls. Callers send only values, keys and container ends; commas and colons come from first_, a
 * stack with one flag per open container that stays true until something is written in it. Values
 * that can be refused are checked before any punctuation is added, so a refused one leaves the
 * output as it was. Begin and end calls must pair up, and inside an object each value must follow
 * its key.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "support/codec/text.h"
#include "support/json/write.h"

namespace support::json {

using codec::text::append_float;

void JsonSink::before_value() {
  if (first_.empty()) return;
  // In an object key() has already written the comma, and the colon at the end of the output shows
  // that a member's value comes next. In `[1,2]` the flag is true for 1 and false for 2, so only 2
  // gets a comma.
  if (!first_.back() && out_.back() != ':') out_ += ',';
  first_.back() = false;
}

void JsonSink::null() {
  before_value();
  out_ += "null";
}
void JsonSink::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}
void JsonSink::integer(std::int64_t i) {
  before_value();
  const fmt::format_int text(i);
  out_.append(text.data(), text.size());
}
void JsonSink::uinteger(std::uint64_t u) {
  before_value();
  const fmt::format_int text(u);
  out_.append(text.data(), text.size());
}
void JsonSink::f32(float f) {
  if (!std::isfinite(f)) return fail(fmt::format("cannot write the non-finite float {}", f));
  before_value();
  append_float(out_, f, true);
}
void JsonSink::f64(double d) {
  if (!std::isfinite(d)) return fail(fmt::format("cannot write the non-finite float {}", d));
  before_value();
  append_float(out_, d, false);
}
void JsonSink::number_text(std::string_view text) {
  const auto t = codec::text::scan_json_number(text);
  if (!t.ok || t.length != text.size()) return fail(fmt::format("`{}` is not a JSON number", text));
  before_value();
  out_ += text;
}
// Text that needs neither escapes nor a UTF-8 check (nearly all of it) is copied as it is.
void JsonSink::string(std::string_view s) {
  if (codec::text::plain_json_prefix(s) == s.size()) {
    before_value();
    const std::size_t at = out_.size();
    // Room for the text and its two quotes, so the whole string is added with one resize.
    out_.resize(at + s.size() + 2);
    char* p = out_.data() + at;
    *p++ = '"';
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '"';
    return;
  }
  if (codec::text::invalid_utf8_at(s) != codec::text::npos)
    return fail("cannot write a string that is not valid UTF-8");
  before_value();
  codec::text::append_json_string(out_, s);
}
void JsonSink::begin_object(std::size_t) {
  before_value();
  out_ += '{';
  // Pushed after before_value(), which must still see the parent's flag.
  first_.push_back(true);
}
void JsonSink::key(std::string_view k) {
  if (codec::text::plain_json_prefix(k) == k.size()) return plain_key(k);
  if (codec::text::invalid_utf8_at(k) != codec::text::npos)
    return fail("cannot write a key that is not valid UTF-8");
  if (!first_.back()) out_ += ',';
  first_.back() = false;
  codec::text::append_json_string(out_, k);
  out_ += ':';
}
// `,"key":` grown and copied in one step.
void JsonSink::plain_key(std::string_view k) {
  const bool comma = !first_.back();
  first_.back() = false;
  const std::size_t at = out_.size();
  // Three extra bytes for two quotes and the colon, plus one if there is a comma: `,"ab":` takes 1
  // + 2 + 3 = 6.
  out_.resize(at + comma + k.size() + 3);
  char* p = out_.data() + at;
  if (comma) *p++ = ',';
  *p++ = '"';
  std::memcpy(p, k.data(), k.size());
  p += k.size();
  p[0] = '"';
  p[1] = ':';
}
void JsonSink::end_object() {
  // The parent's flag was already cleared when this container began, so the next sibling gets its
  // comma.
  first_.pop_back();
  out_ += '}';
}
void JsonSink::begin_array(std::size_t) {
  before_value();
  out_ += '[';
  first_.push_back(true);
}
void JsonSink::end_array() {
  first_.pop_back();
  out_ += ']';
}

}  // namespace support::json

namespace support::codec {

// Recurses once per nesting level, so the stack used grows with the depth of the value.
void write_value(Sink& k, const json::Value& v) {
  using T = json::Value::Type;
  switch (v.type()) {
    case T::null:
      return k.null();
    case T::boolean:
      return k.boolean(v.as_bool());
    case T::number:
      return k.number_text(v.number_text());
    case T::string:
      return k.string(v.as_string());
    case T::array:
      k.begin_array(v.as_array().size());
      for (const auto& e : v.as_array()) write_value(k, e);
      return k.end_array();
    case T::object: {
      const auto& members = v.as_object();
      k.begin_object(members.size());
      if (k.sorted_keys()) {
        // Sorts pointers into the value's own members, so neither keys nor subtrees are copied and
        // the value keeps its order.
        std::vector<const json::Member*> sorted;
        for (const auto& m : members) sorted.push_back(&m);
        // Members with the same key keep their order: the pointers rise with it.
        std::sort(sorted.begin(), sorted.end(),
                  [](auto* a, auto* b) { return a->key < b->key || (a->key == b->key && a < b); });
        for (auto* m : sorted) {
          k.key(m->key);
          write_value(k, m->value);
        }
      } else {
        for (const auto& m : members) {
          k.key(m.key);
          write_value(k, m.value);
        }
      }
      return k.end_object();
    }
  }
}

}  // namespace support::codec
