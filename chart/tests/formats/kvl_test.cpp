// The official format: its records as the strict reader takes them, and their conversion
// into lines, heights and notes.
#include <gtest/gtest.h>

#include <string>

#include "log/log.h"
#include "chart/parse/kvl/kvl.h"
#include "formats/helpers.h"

using namespace engine;
using namespace chart;
using namespace formats_test;
using chart::parse::kvl::KvlEvent;
using chart::parse::kvl::KvlNote;
using chart::parse::kvl::KvlSpeedEvent;

namespace {

class KvlChart : public English {};

// A line object with the given members (JSON texts) and empty lists for the rest.
std::string line(double bpm, const std::string& speed = "[]", const std::string& above = "[]",
                 const std::string& below = "[]", const std::string& disappear = "[]",
                 const std::string& rotate = "[]", const std::string& move = "[]") {
  return fmt::format(
      R"({{"bpm":{},"judgeLineDisappearEvents":{},"judgeLineRotateEvents":{},"judgeLineMoveEvents":{},)"
      R"("speedEvents":{},"notesAbove":{},"notesBelow":{}}})",
      bpm, disappear, rotate, move, speed, above, below);
}

std::string chart(int version, const std::string& lines, float offset = 0.0f) {
  return fmt::format(R"({{"formatVersion":{},"offset":{},"judgeLineList":[{}]}})", version, offset, lines);
}

std::string note(int type, double time, double hold = 0, float x = 0, float speed = 1, float floor = 0) {
  return fmt::format(R"({{"type":{},"time":{},"positionX":{},"holdTime":{},"speed":{},"floorPosition":{}}})",
                     type, time, x, hold, speed, floor);
}

chart::parse::ParsedChart read(const std::string& text) {
  auto r = chart::parse::read_kvl_chart_lines(text);
  EXPECT_TRUE(r) << chain(r);
  if (!r) throw std::runtime_error("read failed");
  return std::move(*r);
}

TEST_F(KvlChart, Records) {
  using chart::parse::kvl::read_kvl_chart;
  const auto empty = read_kvl_chart(R"({"formatVersion":3,"offset":0,"judgeLineList":[]})");
  ASSERT_TRUE(empty) << chain(empty);
  EXPECT_EQ(empty->format_version, 3u);
  EXPECT_EQ(empty->offset, 0.0f);
  EXPECT_TRUE(empty->judge_lines.empty());

  // A line as an array, events as arrays of four to six values, an unknown key anywhere.
  const auto arrays = read_kvl_chart(
      R"({"formatVersion":1,"x":{"y":[null]},"offset":-0.25,"judgeLineList":[[120,[[0,16,0,1]],[[0,1,2,3,4]],)"
      R"([[0,1,2,3,4,5]],[[0,1,2]],[{"type":3,"time":1,"positionX":2,"holdTime":3,"speed":4,"floorPosition":5,"extra":true}],[]]]})");
  ASSERT_TRUE(arrays) << chain(arrays);
  const auto& l = arrays->judge_lines.at(0);
  EXPECT_EQ(l.bpm, 120.0);
  EXPECT_EQ(l.disappear_events.at(0).start2, 0.0f);
  EXPECT_EQ(l.disappear_events.at(0).end2, 0.0f);
  EXPECT_EQ(l.rotate_events.at(0).start2, 4.0f);
  EXPECT_EQ(l.move_events.at(0).end2, 5.0f);
  EXPECT_EQ(l.speed_events.at(0).value, 2.0f);
  EXPECT_EQ(l.notes_above.at(0).floor_position, 5.0f);
  EXPECT_EQ(arrays->offset, -0.25f);

  struct Row {
    const char* name;
    std::string text;
    const char* needle;  // part of the reader's message
  };
  const std::string head = R"({"formatVersion":3,"offset":0,"judgeLineList":[)";
  const Row rows[] = {
      {"missing notesBelow",
       head +
           R"({"bpm":120,"judgeLineDisappearEvents":[],"judgeLineRotateEvents":[],"judgeLineMoveEvents":[],"speedEvents":[],"notesAbove":[]}]})",
       "missing field `notesBelow`"},
      {"three values for an event", head + "[120,[[0,1,2]],[],[],[],[],[]]]}",
       "struct KvlEvent with 6 elements"},
      {"seven values for an event", head + "[120,[[0,1,2,3,4,5,6]],[],[],[],[],[]]]}",
       "struct KvlEvent with 6 elements"},
      {"null offset", R"({"formatVersion":3,"offset":null,"judgeLineList":[]})", "offset"},
      {"duplicate key", R"({"formatVersion":3,"offset":0,"offset":0,"judgeLineList":[]})", "duplicate field"},
      {"trailing content", R"({"formatVersion":3,"offset":0,"judgeLineList":[]} x)", "line 1"},
  };
  for (const Row& row : rows) {
    auto r = read_kvl_chart(row.text);
    ASSERT_FALSE(r) << row.name;
    EXPECT_NE(r.error().message().find(row.needle), std::string::npos)
        << row.name << ": " << r.error().message();
  }
  for (const char* type : {"1.0", "300", "-1", "1e0"}) {
    const std::string text =
        head +
        line(120, "[]",
             std::string(R"([{"type":)") + type +
                 R"(,"time":0,"positionX":0,"holdTime":0,"speed":1,"floorPosition":0}])") +
        "]}";
    EXPECT_FALSE(read_kvl_chart(text)) << type;
  }
}

TEST_F(KvlChart, HeightsAndNotesForOneSpeedEvent) {
  // bpm 120: one unit is 0.015625 s, the note at 64 units is at 1 s, the chart ends at 2 s.
  const auto parsed = read(chart(
      3, line(120, R"([{"startTime":0,"endTime":64,"value":1}])", "[" + note(1, 64, 0, 10, 2, 99) + "]")));
  const auto& l = parsed.lines.at(0);
  const auto& k = l.height.keyframes();
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0].time, 0.0);
  EXPECT_EQ(k[0].value, 0.0f);
  EXPECT_EQ(k[0].tween, chart::core::static_tween(chart::core::Easing::Linear));
  EXPECT_EQ(k[1].time, 2.0);
  EXPECT_EQ(k[1].value, 2.0f / 0.83175f);  // bit for bit
  EXPECT_EQ(k[1].tween, chart::core::static_tween(chart::core::Easing::Stay));
  const auto& n = l.notes.at(0);
  EXPECT_EQ(n.time, 1.0);
  EXPECT_EQ(n.height, static_cast<double>(1.0f / 0.83175f));  // from the speed, not floorPosition
  EXPECT_EQ(n.speed, 2.0);
  EXPECT_EQ(n.kind, chart::core::NoteKind::click());
  EXPECT_EQ(n.hitsound, chart::core::HitSound::click());
  EXPECT_EQ(kfs(n.object.translation_x), (std::vector<Kf>{{0, 10 * 0.1125f}}));
  EXPECT_TRUE(n.above);
  EXPECT_FALSE(n.fake);
  EXPECT_EQ(parsed.settings, (chart::core::ChartSettings{0.9583333f, false, false, true}));
  EXPECT_TRUE(parsed.bpm.empty());
}

TEST_F(KvlChart, SpeedEvents) {
  const double r = 1.875 / 120;
  // The first event counts from 0 whatever it says; the last one's speed runs to the end.
  auto a = chart::parse::parse_kvl_speed_events(r, {{2, 32, 1.0f}, {32, 40, 2.0f}}, 3.0);
  const float h1 = static_cast<float>(32 * r) * 1.0f;
  EXPECT_EQ(kfs(a), (std::vector<Kf>{{0, 0.0f},
                                     {32 * r, h1 / 0.83175f},
                                     {3.0, (static_cast<float>(3.0 - 32 * r) * 2.0f + h1) / 0.83175f}}));

  tarvo_log::LogCapture capture;
  auto b = chart::parse::parse_kvl_speed_events(r, {{10, 5, 7.0f}, {0, 64, 1.0f}}, 2.0);
  EXPECT_EQ(kfs(b), (std::vector<Kf>{{0, 0.0f}, {2.0, 2.0f / 0.83175f}}));
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "quil::parse::kvl");
  EXPECT_EQ(records[0].message, "invalid time range, ignoring");

  // Nothing left: the line stays at height 0.
  EXPECT_TRUE(chart::parse::parse_kvl_speed_events(r, {}, 2.0).empty());
  EXPECT_TRUE(chart::parse::parse_kvl_speed_events(r, {{5, 1, 1.0f}}, 2.0).empty());
}

TEST_F(KvlChart, AlphaRotationAndMoves) {
  const double r = 1.875 / 120;
  // The end keyframe of the last event is removed: the value holds from its start on.
  EXPECT_EQ(kfs(chart::parse::parse_kvl_events(r, {{0, 100, 0.0f, 1.0f}})), (std::vector<Kf>{{0, 0.0f}}));
  EXPECT_EQ(kfs(chart::parse::parse_kvl_events(r, {{0, 16, 0.0f, 90.0f}, {16, 32, 90.0f, 180.0f}})),
            (std::vector<Kf>{{0, 0.0f}, {16 * r, 90.0f}}));
  EXPECT_TRUE(chart::parse::parse_kvl_events(r, {}).empty());

  // Version 1 packs x * 1000 + y: 440260 is the middle of the 880 x 520 screen.
  auto [x1, y1] = chart::parse::parse_kvl_move_events(r, {{0, 16, 440260.0f, 0.0f}, {16, 32, 0.0f, 0.0f}}, 1);
  EXPECT_EQ(kfs(x1), (std::vector<Kf>{{0, 0.0f}, {16 * r, -1.0f}}));
  EXPECT_EQ(kfs(y1), (std::vector<Kf>{{0, 0.0f}, {16 * r, -1.0f}}));
  auto [x3, y3] = chart::parse::parse_kvl_move_events(
      r, {{0, 16, 0.5f, 1.0f, 0.25f, 0.25f}, {16, 32, 1.0f, 0.0f, 0.5f, 0.0f}}, 3);
  // x holds 1.0 when the second event starts, so only y gets a new start keyframe.
  EXPECT_EQ(kfs(x3), (std::vector<Kf>{{0, 0.0f}, {16 * r, 1.0f}}));
  EXPECT_EQ(kfs(y3), (std::vector<Kf>{{0, -0.5f}, {16 * r, -0.5f}, {16 * r, 0.0f}}));
}

TEST_F(KvlChart, LinesAndNotes) {
  const std::string holds = "[" + note(3, 64, 200) + "," + note(2, 0) + "," + note(4, 0) + "]";
  const auto parsed = read(chart(
      3, line(120, R"([{"startTime":0,"endTime":64,"value":1}])", holds, "[" + note(1, 0) + "]"), -0.25f));
  EXPECT_EQ(parsed.offset, -0.25f);
  const auto& notes = parsed.lines.at(0).notes;
  ASSERT_EQ(notes.size(), 4u);
  // Holds first (not simple); then above before below; equal keys keep drag before flick.
  EXPECT_EQ(notes[0].kind.type, chart::core::NoteType::Hold);
  EXPECT_EQ(notes[0].kind.end_time, 264 * 1.875 / 120);
  // The hold ends after the chart does: its end height is the last height.
  EXPECT_EQ(notes[0].kind.end_height, static_cast<double>(2.0f / 0.83175f));
  EXPECT_EQ(notes[0].speed, 1.0);
  EXPECT_EQ(notes[1].kind, chart::core::NoteKind::drag());
  EXPECT_EQ(notes[1].hitsound, chart::core::HitSound::drag());
  EXPECT_EQ(notes[2].kind, chart::core::NoteKind::flick());
  EXPECT_FALSE(notes[3].above);
  for (const auto& n : {notes[1], notes[2], notes[3]}) EXPECT_TRUE(n.multiple_hint);
  EXPECT_FALSE(notes[0].multiple_hint);

  // An empty list loads with any version and ends at 1 s.
  EXPECT_TRUE(read(R"({"formatVersion":7,"offset":0,"judgeLineList":[]})").lines.empty());
  auto end = chart::parse::kvl_end_time(*chart::parse::kvl::read_kvl_chart(chart(3, "")));
  EXPECT_EQ(chain(end), "ok");
}

TEST_F(KvlChart, Failures) {
  struct Row {
    const char* name;
    std::string text;
    std::string chain;
  };
  const Row rows[] = {
      {"format version 2", chart(2, line(120)), "In judge line #0. | unknown-format-version"},
      {"note type 0 above", chart(3, line(120, "[]", "[" + note(0, 0) + "]")),
       "In judge line #0. | Failed to parse notes above | Unknown note type: 0."},
      {"note type 5 below on line 1",
       chart(3, line(120) + "," + line(60, "[]", "[]", "[" + note(5, 0) + "]")),
       "In judge line #1. | Failed to parse notes below | Unknown note type: 5."},
      {"notes are checked before the version", chart(9, line(120, "[]", "[" + note(7, 0) + "]")),
       "In judge line #0. | Failed to parse notes above | Unknown note type: 7."},
  };
  for (const Row& row : rows)
    EXPECT_EQ(chain(chart::parse::read_kvl_chart_lines(row.text)), row.chain) << row.name;

  auto bad = chart::parse::read_kvl_chart_lines(R"({"formatVersion":3,"offset":0})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Failed to parse chart JSON.");
  EXPECT_NE(std::string(bad.error().chain().at(1)).find("judgeLineList"), std::string::npos);
}

TEST_F(KvlChart, ALargeChartReportsItsFirstFailingLine) {
  // Enough notes to be converted on several threads; lines 5 and 30 hold a note of no type.
  std::string lines;
  for (int l = 0; l < 40; ++l) {
    std::string above = "[";
    for (int i = 0; i < 600; ++i)
      above += (i ? "," : "") + note(l == 5 || l == 30 ? (i == 599 ? 9 : 1) : 1, i);
    lines += (l ? "," : "") + line(120, "[]", above + "]");
  }
  EXPECT_EQ(chain(chart::parse::read_kvl_chart_lines(chart(3, lines))),
            "In judge line #5. | Failed to parse notes above | Unknown note type: 9.");
}

}  // namespace
