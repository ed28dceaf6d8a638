// Small records declared with the same machinery the real records use.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/record.h"

namespace codec_test {

enum class Mode { Default, LowLatency, Balanced };
constexpr auto enum_spec(Mode) { return support::enum_names("Mode", "default", "lowLatency", "balanced"); }

struct Beat {
  std::int32_t bar = 0;
  std::uint32_t num = 0;
  std::uint32_t den = 0;
  bool operator==(const Beat&) const = default;
  static constexpr auto fields() {
    using S = Beat;
    return support::record("Beat", {.tuple = true}, support::field("bar", &S::bar),
                           support::field("num", &S::num), support::field("den", &S::den));
  }
};

// Every field kind: required scalars of each width, an optional text, a nested tuple
// record, then defaulted values (which alone may be left off the array form).
struct Sample {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  float f32 = 0;
  double f64 = 0;
  bool flag = false;
  std::string name;
  std::optional<std::string> note;
  Beat beat;
  std::vector<std::int32_t> list{1, 2};
  Mode mode = Mode::Default;
  std::optional<float> ratio;
  std::map<std::string, std::string> tags;
  bool operator==(const Sample&) const = default;

  static constexpr auto fields() {
    using S = Sample;
    return support::record("Sample", support::required("u8", &S::u8), support::required("u16", &S::u16),
                           support::required("i32", &S::i32), support::required("u32", &S::u32),
                           support::required("i64", &S::i64), support::required("f32", &S::f32),
                           support::required("f64", &S::f64), support::required("flag", &S::flag),
                           support::required("name", &S::name), support::optional("note", &S::note),
                           support::required("beat", &S::beat), support::defaulted("list", &S::list),
                           support::defaulted("mode", &S::mode), support::defaulted("ratio", &S::ratio),
                           support::defaulted("tags", &S::tags));
  }
};

// A record where nothing is required.
struct Settings {
  bool fxaa = false;
  float speed = 1.0f;
  std::optional<std::uint32_t> sample_rate;
  Mode mode = Mode::Default;
  std::string player = "player";
  bool operator==(const Settings&) const = default;
  static constexpr auto fields() {
    using S = Settings;
    return support::record("Settings", {.fields = support::Presence::defaulted},
                           support::field("fxaa", &S::fxaa), support::field("speed", &S::speed),
                           support::field("sampleRate", &S::sample_rate), support::field("mode", &S::mode),
                           support::field("playerName", &S::player));
  }
};

// Keeps every undeclared key as a number.
struct Point {
  std::uint8_t easing = 0;
  double x = 0;
  std::map<std::string, float> values;
  static constexpr auto fields() {
    using S = Point;
    return support::record("Point", support::required("easing", &S::easing), support::required("x", &S::x),
                           support::rest("values", &S::values));
  }
};

// Nests as deep as the text does: objects and arrays in turn.
struct Nest {
  std::vector<Nest> k;
  static constexpr auto fields() { return support::record("Nest", support::defaulted("k", &Nest::k)); }
};

}  // namespace codec_test
