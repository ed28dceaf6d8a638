// Chart-shaped records (a judge-line chart with event layers, notes and control curves),
// shared by the fuzz targets and the benchmark.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/json/value.h"
#include "support/record.h"

namespace chart_test {

// An array of three numbers in the text, not an object: .tuple lets the place in the array choose
// the member, so [1,2,4] gives bar 1, num 2 and den 4. Equality compares the members as they
// stand, so num 1 over den 2 and num 2 over den 4 are different values.
struct Triple {
  std::int32_t bar = 0;
  std::uint32_t num = 0;
  // Starts at 1 so that num over den is defined in a Triple nobody has filled in.
  std::uint32_t den = 1;
  bool operator==(const Triple&) const = default;
  // Reading and writing go by this list, while the defaulted operator== compares every member. A
  // new member has to be added here as well, or a round trip drops its value and the comparison
  // then fails. Because this record is a tuple, the order of the list is part of the format.
  static constexpr auto fields() {
    using S = Triple;
    return support::record("Triple", {.tuple = true}, support::field("bar", &S::bar),
                           support::field("num", &S::num), support::field("den", &S::den));
  }
};

struct Meta {
  std::int32_t offset = 0;
  // Typed as a whole JSON value, so the record does not tie this key to a number or to a string.
  support::json::Value version;
  bool operator==(const Meta&) const = default;
  static constexpr auto fields() {
    using S = Meta;
    // A missing required key fails the read; a defaulted key may be left out.
    return support::record("RPEMetadata", support::required("offset", &S::offset),
                           support::defaulted("RPEVersion", &S::version));
  }
};

struct Bpm {
  double bpm = 0;
  Triple start;
  bool operator==(const Bpm&) const = default;
  static constexpr auto fields() {
    using S = Bpm;
    return support::record("RPEBpmItem", support::required("bpm", &S::bpm),
                           support::required("startTime", &S::start));
  }
};

// The values and times at both ends must be in the input, while the easing settings may be left
// out.
struct Event {
  float easing_left = 0.0f;
  float easing_right = 1.0f;
  std::uint8_t bezier = 0;
  // The braces set all four floats to zero. Without them a default Event would hold indeterminate
  // values, and comparing two such events would be undefined.
  std::array<float, 4> bezier_points{};
  std::int32_t easing_type = 1;
  float start = 0;
  float end = 0;
  Triple start_time;
  Triple end_time;
  bool operator==(const Event&) const = default;
  static constexpr auto fields() {
    using S = Event;
    return support::record(
        "RPEEvent", support::defaulted("easingLeft", &S::easing_left),
        support::defaulted("easingRight", &S::easing_right), support::defaulted("bezier", &S::bezier),
        support::defaulted("bezierPoints", &S::bezier_points),
        support::defaulted("easingType", &S::easing_type), support::required("start", &S::start),
        support::required("end", &S::end), support::required("startTime", &S::start_time),
        support::required("endTime", &S::end_time));
  }
};

struct Layer {
  // A list that is not set and a list that is empty are different values here: nullopt does not
  // equal an empty vector. Code that walks a layer has to test each list before it uses it.
  std::optional<std::vector<Event>> alpha, move_x, move_y, rotate, speed;
  bool operator==(const Layer&) const = default;
  static constexpr auto fields() {
    using S = Layer;
    return support::record(
        "RPEEventLayer", support::optional("alphaEvents", &S::alpha),
        support::optional("moveXEvents", &S::move_x), support::optional("moveYEvents", &S::move_y),
        support::optional("rotateEvents", &S::rotate), support::optional("speedEvents", &S::speed));
  }
};

struct Note {
  std::uint8_t type = 0;
  std::uint8_t above = 0;
  Triple start_time;
  Triple end_time;
  float position_x = 0;
  float y_offset = 0;
  // Sixteen bits wide, unlike the 8-bit members around it, so values above 255 fit.
  std::uint16_t alpha = 0;
  std::optional<std::string> hitsound;
  float size = 0;
  float speed = 0;
  std::uint8_t is_fake = 0;
  double visible_time = 0;
  // An unset tint is not the same as {0, 0, 0}; equality tells the two apart.
  std::optional<std::array<std::uint8_t, 3>> tint;
  std::optional<std::array<std::uint8_t, 3>> tint_hit_effects;
  std::optional<float> judge_area;
  bool operator==(const Note&) const = default;
  static constexpr auto fields() {
    using S = Note;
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

struct CtrlEvent {
  std::uint8_t easing = 0;
  double x = 0;
  // Takes the keys that the record does not name itself: {"easing":1,"x":0.5,"alpha":1} leaves one
  // entry, alpha with 1. The map iterates in key order, whatever the order of the input.
  std::map<std::string, float> values;
  bool operator==(const CtrlEvent&) const = default;
  static constexpr auto fields() {
    using S = CtrlEvent;
    return support::record("RPECtrlEvent", support::required("easing", &S::easing),
                           support::required("x", &S::x), support::rest("values", &S::values));
  }
};

struct Line {
  std::string name;
  std::string texture;
  std::optional<std::int64_t> father;
  // Has three states: true, false and not set.
  std::optional<bool> rotate_with_father;
  // The elements are optional themselves, so an empty slot keeps its place and the layers after it
  // keep their index.
  std::vector<std::optional<Layer>> event_layers;
  std::optional<std::vector<Note>> notes;
  std::uint8_t is_cover = 0;
  std::int32_t z_order = 0;
  std::vector<CtrlEvent> pos_control;
  bool operator==(const Line&) const = default;
  static constexpr auto fields() {
    using S = Line;
    return support::record("RPEJudgeLine", support::required("Name", &S::name),
                           support::required("Texture", &S::texture), support::optional("father", &S::father),
                           support::optional("rotateWithFather", &S::rotate_with_father),
                           support::required("eventLayers", &S::event_layers),
                           support::optional("notes", &S::notes), support::required("isCover", &S::is_cover),
                           support::defaulted("zOrder", &S::z_order),
                           support::defaulted("posControl", &S::pos_control));
  }
};

// The root of the record tree. Equality runs down through all the nested records, so one
// comparison covers a whole chart; a NaN in a floating-point member makes a chart unequal even to
// itself.
struct Chart {
  Meta meta;
  std::vector<Bpm> bpm_list;
  std::vector<Line> lines;
  bool operator==(const Chart&) const = default;
  static constexpr auto fields() {
    using S = Chart;
    // A chart without lines still has to carry judgeLineList, as an empty array.
    return support::record("RPEChart", support::required("META", &S::meta),
                           support::required("BPMList", &S::bpm_list),
                           support::required("judgeLineList", &S::lines));
  }
};

}  // namespace chart_test
