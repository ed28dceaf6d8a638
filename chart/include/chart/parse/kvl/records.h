#pragma once
// The records of an official-format chart as the file holds them: times in format units
// (a 32nd of a beat of the line's tempo), coordinates and speeds as stored. Each record is
// read as an object or as an array of its values in field order.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/codec/codec.h"
#include "support/error.h"
#include "support/record.h"

namespace chart::parse::kvl {

// A 32-bit float of the file. A number beyond the float range would read as infinity,
// from which no position or height can be built, so the reader refuses it.
struct KvlF32 {
  float value = 0.0f;
  KvlF32() = default;
  KvlF32(float v) : value(v) {}  // NOLINT: the same number
  operator float() const { return value; }
};

struct KvlEvent {
  double start_time = 0.0;
  double end_time = 0.0;
  KvlF32 start = 0.0f;  // move events: packed x and y (version 1) or x (version 3)
  KvlF32 end = 0.0f;
  KvlF32 start2 = 0.0f;  // move events of version 3: y
  KvlF32 end2 = 0.0f;

  static constexpr auto fields() {
    using S = KvlEvent;
    return support::record("KvlEvent", support::required("startTime", &S::start_time),
                           support::required("endTime", &S::end_time), support::required("start", &S::start),
                           support::required("end", &S::end), support::defaulted("start2", &S::start2),
                           support::defaulted("end2", &S::end2));
  }
};

struct KvlSpeedEvent {
  double start_time = 0.0;
  double end_time = 0.0;
  KvlF32 value = 0.0f;

  static constexpr auto fields() {
    using S = KvlSpeedEvent;
    return support::record("KvlSpeedEvent", support::required("startTime", &S::start_time),
                           support::required("endTime", &S::end_time), support::required("value", &S::value));
  }
};

struct KvlNote {
  std::uint8_t type = 0;  // 1 Click, 2 Drag, 3 Hold, 4 Flick
  double time = 0.0;
  KvlF32 position_x = 0.0f;
  double hold_time = 0.0;
  KvlF32 speed = 0.0f;
  KvlF32 floor_position = 0.0f;  // read, never used: heights come from the speed events

  static constexpr auto fields() {
    using S = KvlNote;
    return support::record(
        "KvlNote", support::required("type", &S::type), support::required("time", &S::time),
        support::required("positionX", &S::position_x), support::required("holdTime", &S::hold_time),
        support::required("speed", &S::speed), support::required("floorPosition", &S::floor_position));
  }
};

struct KvlJudgeLine {
  double bpm = 0.0;
  std::vector<KvlEvent> disappear_events;
  std::vector<KvlEvent> rotate_events;
  std::vector<KvlEvent> move_events;
  std::vector<KvlSpeedEvent> speed_events;
  std::vector<KvlNote> notes_above;
  std::vector<KvlNote> notes_below;

  static constexpr auto fields() {
    using S = KvlJudgeLine;
    return support::record("KvlJudgeLine", support::required("bpm", &S::bpm),
                           support::required("judgeLineDisappearEvents", &S::disappear_events),
                           support::required("judgeLineRotateEvents", &S::rotate_events),
                           support::required("judgeLineMoveEvents", &S::move_events),
                           support::required("speedEvents", &S::speed_events),
                           support::required("notesAbove", &S::notes_above),
                           support::required("notesBelow", &S::notes_below));
  }
};

struct KvlChart {
  std::uint32_t format_version = 0;  // 1 or 3, checked per line by the conversion
  KvlF32 offset = 0.0f;              // seconds
  std::vector<KvlJudgeLine> judge_lines;

  static constexpr auto fields() {
    using S = KvlChart;
    return support::record("KvlChart", support::required("formatVersion", &S::format_version),
                           support::required("offset", &S::offset),
                           support::required("judgeLineList", &S::judge_lines));
  }
};

}  // namespace chart::parse::kvl

template <>
struct support::codec::Codec<chart::parse::kvl::KvlF32> {
  template <class S>
  static bool read(S& s, Cursor& c, chart::parse::kvl::KvlF32& out) {
    if (!s.read_f32(c, "f32", out.value)) return false;
    return std::isfinite(out.value) || s.fail("invalid value: number out of range, expected a finite f32");
  }
  static void write(Sink& k, chart::parse::kvl::KvlF32 v) { k.f32(v.value); }
};

namespace chart::parse::kvl {

// The text as a chart record, by the strict reader's rules; its message names the key or
// the record and the line and column.
support::Result<KvlChart> read_kvl_chart(std::string_view text);

}  // namespace chart::parse::kvl
