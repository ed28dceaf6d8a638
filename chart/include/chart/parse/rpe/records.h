#pragma once
// The records of an RPE chart as the file holds them, read in one pass by the strict
// record reader (support/json/read.h): beats as [bar, numerator, denominator], positions
// on a 1350 x 900 canvas, opacities and colours 0 to 255. Every record but a control point
// also reads as an array of its values in key order; values may be left off the end only
// where a key has a default.
//
// The conversion into the chart model is rpe/convert.h; the numeric builders take these
// records too.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/codec/codec.h"
#include "support/error.h"
#include "support/record.h"

#include "chart/core/bpm.h"
#include "chart/core/line.h"
#include "chart/parse/rpe/beats.h"

namespace chart::core {

// The names of the interface elements as RPE charts write them, in the enum's order.
constexpr auto enum_spec(UIElement) {
  return support::enum_names("UIElement", "pause", "combonumber", "combo", "score", "bar", "name", "level");
}

}  // namespace chart::core

namespace chart::parse {

// A 32-bit float of the chart. A number beyond the float range would read as infinity, from
// which no position, time or height can be built, so it is refused as out of range like a
// number beyond the 64-bit range.
struct RpeF32 {
  float value = 0.0f;
  constexpr RpeF32() = default;
  constexpr RpeF32(float v) : value(v) {}  // NOLINT: the same number
  constexpr operator float() const { return value; }
  friend constexpr bool operator==(RpeF32 a, RpeF32 b) { return a.value == b.value; }
};

// META's format version, read as any JSON value and reduced to an i32 (see read.cpp);
// it never fails on its own account.
struct RpeVersion {
  std::int32_t value = 160;
  friend constexpr bool operator==(RpeVersion a, RpeVersion b) { return a.value == b.value; }
};

// The version a value of RPEVersion stands for: an integer literal of the 64-bit range
// gives its low 32 bits as a signed number, a string of a decimal i32 that number, any
// other value 160.
std::int32_t reduce_rpe_version(const support::json::Value& value);

// RPEVersion sits two levels down in the chart (the chart object, then META), and is read
// into a value, so its own levels count towards the reader's 127.
inline constexpr unsigned kMaxVersionDepth = 125;

// What the reader refuses in a value it holds, as its message: levels beyond `max_depth`,
// a number no 64-bit float holds. Null when there is nothing.
const char* held_value_fault(const support::json::Value& value, unsigned max_depth);

// The four control points (x1, y1, x2, y2) of an event's bezier curve, read as floats of
// the chart.
struct RpeBezierPoints : std::array<float, 4> {};

struct RGBColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const RGBColor&, const RGBColor&) = default;

  static constexpr auto fields() {
    using S = RGBColor;
    return support::record("RGBColor", support::RecordOptions{.positional = true, .tuple = true},
                           support::required("r", &S::r), support::required("g", &S::g),
                           support::required("b", &S::b));
  }
};

struct RPEMetadata {
  std::int32_t offset = 0;  // milliseconds
  RpeVersion rpe_version;

  static constexpr auto fields() {
    using S = RPEMetadata;
    return support::record("RPEMetadata", support::required("offset", &S::offset),
                           support::defaulted("RPEVersion", &S::rpe_version));
  }
};

struct RPEBpmItem {
  double bpm = 0.0;
  core::Triple start_time;

  static constexpr auto fields() {
    using S = RPEBpmItem;
    return support::record("RPEBpmItem", support::required("bpm", &S::bpm),
                           support::required("startTime", &S::start_time));
  }
};

// One keyframe segment of a value: float, colour or text.
template <class V>
struct RPEEvent {
  RpeF32 easing_left = 0.0f;
  RpeF32 easing_right = 1.0f;
  std::uint8_t bezier = 0;  // not 0: the segment follows its bezier curve
  RpeBezierPoints bezier_points{};
  std::int32_t easing_type = 1;
  V start{};
  V end{};
  core::Triple start_time;
  core::Triple end_time;

  static constexpr auto fields() {
    using S = RPEEvent;
    return support::record(
        "RPEEvent", support::defaulted("easingLeft", &S::easing_left),
        support::defaulted("easingRight", &S::easing_right), support::defaulted("bezier", &S::bezier),
        support::defaulted("bezierPoints", &S::bezier_points),
        support::defaulted("easingType", &S::easing_type), support::required("start", &S::start),
        support::required("end", &S::end), support::required("startTime", &S::start_time),
        support::required("endTime", &S::end_time));
  }
};

using RPEFloatEvent = RPEEvent<RpeF32>;
using RPEColorEvent = RPEEvent<RGBColor>;
using RPETextEvent = RPEEvent<std::string>;

// Lists are present when their key is given, even as an empty array.
struct RPEEventLayer {
  std::optional<std::vector<RPEFloatEvent>> alpha_events;
  std::optional<std::vector<RPEFloatEvent>> move_x_events;
  std::optional<std::vector<RPEFloatEvent>> move_y_events;
  std::optional<std::vector<RPEFloatEvent>> rotate_events;
  std::optional<std::vector<RPEFloatEvent>> speed_events;

  static constexpr auto fields() {
    using S = RPEEventLayer;
    return support::record("RPEEventLayer", support::optional("alphaEvents", &S::alpha_events),
                           support::optional("moveXEvents", &S::move_x_events),
                           support::optional("moveYEvents", &S::move_y_events),
                           support::optional("rotateEvents", &S::rotate_events),
                           support::optional("speedEvents", &S::speed_events));
  }
};

struct RPEExtendedEvents {
  std::optional<std::vector<RPEColorEvent>> color_events;
  std::optional<std::vector<RPETextEvent>> text_events;
  std::optional<std::vector<RPEFloatEvent>> scale_x_events;
  std::optional<std::vector<RPEFloatEvent>> scale_y_events;
  std::optional<std::vector<RPEFloatEvent>> incline_events;
  std::optional<std::vector<RPEFloatEvent>> paint_events;
  std::optional<std::vector<RPEFloatEvent>> gif_events;

  static constexpr auto fields() {
    using S = RPEExtendedEvents;
    return support::record("RPEExtendedEvents", support::optional("colorEvents", &S::color_events),
                           support::optional("textEvents", &S::text_events),
                           support::optional("scaleXEvents", &S::scale_x_events),
                           support::optional("scaleYEvents", &S::scale_y_events),
                           support::optional("inclineEvents", &S::incline_events),
                           support::optional("paintEvents", &S::paint_events),
                           support::optional("gifEvents", &S::gif_events));
  }
};

struct RPENote {
  std::uint8_t type = 0;   // 1 Click, 2 Hold, 3 Flick, 4 Drag
  std::uint8_t above = 0;  // 1: above the line
  core::Triple start_time;
  core::Triple end_time;
  RpeF32 position_x = 0.0f;
  RpeF32 y_offset = 0.0f;
  std::uint16_t alpha = 0;  // 0 to 255 used; larger values read as they are
  std::optional<std::string> hitsound;
  RpeF32 size = 0.0f;
  RpeF32 speed = 0.0f;
  std::uint8_t is_fake = 0;
  double visible_time = 0.0;
  std::optional<RGBColor> tint;
  std::optional<RGBColor> tint_hit_effects;
  std::optional<RpeF32> judge_area;

  static constexpr auto fields() {
    using S = RPENote;
    return support::record(
        "RPENote", support::required("type", &S::type), support::required("above", &S::above),
        support::required("startTime", &S::start_time), support::required("endTime", &S::end_time),
        support::required("positionX", &S::position_x), support::required("yOffset", &S::y_offset),
        support::required("alpha", &S::alpha), support::optional("hitsound", &S::hitsound),
        support::required("size", &S::size), support::required("speed", &S::speed),
        support::required("isFake", &S::is_fake), support::required("visibleTime", &S::visible_time),
        support::defaulted("tint", &S::tint), support::defaulted("tintHitEffects", &S::tint_hit_effects),
        support::defaulted("judgeArea", &S::judge_area));
  }
};

// One point of a control curve: every key besides easing and x carries a number, kept
// under its name (a name given twice keeps its last number).
struct RPECtrlEvent {
  std::uint8_t easing = 0;
  double x = 0.0;
  std::map<std::string, RpeF32, std::less<>> values;

  static constexpr auto fields() {
    using S = RPECtrlEvent;
    return support::record("RPECtrlEvent", support::RecordOptions{.positional = false},
                           support::required("easing", &S::easing), support::required("x", &S::x),
                           support::rest("values", &S::values));
  }
};

struct RPEJudgeLine {
  std::string name;
  std::string texture;  // file name, or "line.png" for a drawn line
  std::optional<std::int64_t> father;
  std::optional<bool> rotate_with_father;
  std::vector<std::optional<RPEEventLayer>> event_layers;  // null entries are layers that are none
  std::optional<RPEExtendedEvents> extended;
  std::optional<std::vector<RPENote>> notes;
  std::uint8_t is_cover = 0;
  std::int32_t z_order = 0;
  std::optional<core::UIElement> attach_ui;
  std::vector<RPECtrlEvent> pos_control;
  std::vector<RPECtrlEvent> size_control;
  std::vector<RPECtrlEvent> alpha_control;
  std::vector<RPECtrlEvent> y_control;

  static constexpr auto fields() {
    using S = RPEJudgeLine;
    return support::record(
        "RPEJudgeLine", support::required("Name", &S::name), support::required("Texture", &S::texture),
        support::optional("father", &S::father),
        support::optional("rotateWithFather", &S::rotate_with_father),
        support::required("eventLayers", &S::event_layers), support::optional("extended", &S::extended),
        support::optional("notes", &S::notes), support::required("isCover", &S::is_cover),
        support::defaulted("zOrder", &S::z_order), support::optional("attachUI", &S::attach_ui),
        support::defaulted("posControl", &S::pos_control),
        support::defaulted("sizeControl", &S::size_control),
        support::defaulted("alphaControl", &S::alpha_control), support::defaulted("yControl", &S::y_control));
  }
};

struct RPEChart {
  RPEMetadata meta;
  std::vector<RPEBpmItem> bpm_list;
  std::vector<RPEJudgeLine> judge_line_list;

  static constexpr auto fields() {
    using S = RPEChart;
    return support::record("RPEChart", support::required("META", &S::meta),
                           support::required("BPMList", &S::bpm_list),
                           support::required("judgeLineList", &S::judge_line_list));
  }
};

// The whole text as one chart: nothing but white space may follow it, arrays and objects
// nest at most 127 deep (skipped values not counted). The message is the reader's own,
// naming the record and ending with the line and column.
support::Result<RPEChart> read_rpe_chart(std::string_view text);

}  // namespace chart::parse

template <>
struct support::codec::Codec<chart::parse::RpeF32> {
  template <class S>
  static bool read(S& s, Cursor& c, chart::parse::RpeF32& out) {
    if (!s.read_f32(c, "f32", out.value)) return false;
    return !std::isinf(out.value) || s.fail("number out of range");
  }
  static void write(Sink& k, chart::parse::RpeF32 v) { k.f32(v.value); }
};

template <>
struct support::codec::Codec<chart::parse::RpeBezierPoints> {
  template <class S>
  static bool read(S& s, Cursor& c, chart::parse::RpeBezierPoints& out) {
    // Editors write the points tightly ([0.42,0,0.58,1]): read straight from the text when
    // the source can, as four chart floats, the general way otherwise.
    if constexpr (requires {
                    s.template take_tight_array<4>(
                        [](std::size_t, const auto&, std::string_view) { return true; });
                  }) {
      const auto take = [&](std::size_t i, const auto& n, std::string_view literal) {
        float f = 0.0f;
        if (!support::codec::text::number_to_f32(n, literal, f) || std::isinf(f)) return false;
        out[i] = f;
        return true;
      };
      if (s.template take_tight_array<4>(take)) return true;
    }
    std::array<chart::parse::RpeF32, 4> points;
    if (!read_as<std::array<chart::parse::RpeF32, 4>>(s, c, points)) return false;
    for (std::size_t i = 0; i < 4; ++i) out[i] = points[i];
    return true;
  }
  static void write(Sink& k, const chart::parse::RpeBezierPoints& v) {
    Codec<std::array<float, 4>>::write(k, v);
  }
};

template <>
struct support::codec::Codec<chart::parse::RpeVersion> {
  template <class S>
  static bool read(S& s, Cursor& c, chart::parse::RpeVersion& out) {
    support::json::Value v;
    if (!s.capture(c, v)) return false;
    if (const char* fault = chart::parse::held_value_fault(v, chart::parse::kMaxVersionDepth))
      return s.fail(fault);
    out.value = chart::parse::reduce_rpe_version(v);
    return true;
  }
  static void write(Sink& k, chart::parse::RpeVersion v) { k.integer(v.value); }
};
