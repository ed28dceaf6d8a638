/*
 * Holds the reading helpers for RPE charts. read_rpe_chart hands the text to the JSON reader,
 * reduce_rpe_version turns a version of whatever JSON type into an i32 or the default, and
 * held_value_fault walks a JSON value for numbers or nesting that can't be accepted.
 */
#include "chart/parse/rpe/records.h"

#include <algorithm>
#include <limits>

#include "support/codec/text.h"
#include "support/json/read.h"

namespace chart::parse {

namespace {

constexpr std::int32_t kDefaultVersion = 160;

// A decimal i32 written out completely: an optional sign, then digits only.
std::optional<std::int32_t> decimal_i32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
    // Stopping here keeps long digit strings from overflowing v. 2147483648 itself still passes,
    // because with a minus sign it is the smallest i32; without one the range check below refuses
    // it.
    if (v > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t reduce_rpe_version(const support::json::Value& value) {
  using Type = support::json::Value::Type;
  if (value.type() == Type::string) return decimal_i32(value.as_string()).value_or(kDefaultVersion);
  if (value.type() != Type::number) return kDefaultVersion;
  const std::string& text = value.number_text();
  if (text.find_first_of(".eE") != std::string::npos) return kDefaultVersion;
  support::codec::Integer i;
  if (!support::codec::text::parse_integer(text, i)) return kDefaultVersion;
  constexpr std::uint64_t kMaxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  // A negative i64 reaches one further than a positive one, hence the extra 1.
  if (i.magnitude > kMaxPositive + (i.negative ? 1 : 0)) return kDefaultVersion;
  // Two's complement: the low 32 bits of the signed value, whichever its sign.
  const std::uint64_t bits = i.negative ? std::uint64_t(0) - i.magnitude : i.magnitude;
  // Larger values wrap instead of falling back to the default: 4294967297 becomes 1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

const char* held_value_fault(const support::json::Value& value, unsigned max_depth) {
  if (value.is_number()) {
    double d = 0;
    return support::codec::text::parse_f64(value.number_text(), d) ? nullptr : "number out of range";
  }
  if (!value.is_array() && !value.is_object()) return nullptr;
  // Only containers use up depth: with max_depth 1, [1] passes and [[1]] fails, even if the inner
  // array is empty.
  if (max_depth == 0) return "recursion limit exceeded";
  if (value.is_array()) {
    for (const auto& e : value.as_array())
      if (const char* f = held_value_fault(e, max_depth - 1)) return f;
  } else {
    for (const auto& m : value.as_object())
      if (const char* f = held_value_fault(m.value, max_depth - 1)) return f;
  }
  return nullptr;
}

support::Result<RPEChart> read_rpe_chart(std::string_view text) {
  return support::json::read<RPEChart>(text);
}

}  // namespace chart::parse
