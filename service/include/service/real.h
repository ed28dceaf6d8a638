#pragma once
// The 32-bit float of stored and service records. A JSON number beyond the float range
// would read as infinity, and the JSON writer refuses values that are not finite, so one
// such value would make every later save fail: readers refuse it (naming the key), and
// writers put 0 in its place (null for an optional value) and log a warning.

#include <cmath>
#include <optional>
#include <string_view>

#include "support/codec/codec.h"

namespace tarvo {

struct F32 {
  float value = 0.0f;
  F32() = default;
  F32(float v) : value(v) {}  // NOLINT: the same number
  operator float() const { return value; }
};

// The WARN line for a value that was not finite when its record was written.
void warn_not_finite(std::string_view field, std::string_view written);

}  // namespace tarvo

template <>
struct support::codec::Codec<tarvo::F32> {
  template <class S>
  static bool read(S& s, Cursor& c, tarvo::F32& out) {
    if (!s.read_f32(c, "f32", out.value)) return false;
    return std::isfinite(out.value) || s.fail("invalid value: number out of range, expected a finite f32");
  }
  static void write(Sink& k, tarvo::F32 v) {
    if (std::isfinite(v.value)) return k.f32(v.value);
    tarvo::warn_not_finite(k.field(), "0");
    k.f32(0.0f);
  }
};

template <>
struct support::codec::Codec<std::optional<tarvo::F32>> {
  template <class S>
  static bool read(S& s, Cursor& c, std::optional<tarvo::F32>& out) {
    bool was_null = false;
    if (!s.take_null(c, was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    out.emplace();
    return read_as<tarvo::F32>(s, c, *out);
  }
  static void write(Sink& k, const std::optional<tarvo::F32>& v) {
    if (v && std::isfinite(v->value)) return k.f32(v->value);
    if (v) tarvo::warn_not_finite(k.field(), "null");
    k.null();
  }
};
