// The PEC reader from text to chart model: floor positions, scaled event values, notes,
// the chart's settings, and the errors of line conversion.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "log/log.h"
#include "parse/process.h"
#include "chart/parse/pec/pec.h"
#include "formats/helpers.h"

using namespace engine;
using namespace chart;
using namespace formats_test;

namespace {

// Feeds PEC texts to the reader and compares the keyframes and notes that come out with values
// worked out by hand. Beats become seconds through the tempo, speeds are integrated into a height
// for each line, and notes take their height from it. The whole text is read first, then notes at
// the same time are marked across lines, and then the lines are converted. The last two tests use
// a text large enough for several threads and expect the lines, and the first error, to come in
// line order all the same.
class PecChart : public English {};

chart::parse::ParsedChart parse(const std::string& text) {
  auto r = chart::parse::read_pec_chart(text);
  // ASSERT_TRUE cannot be used in a function that returns a value. The failure is recorded with
  // its error chain and then thrown, which ends the test before the result is dereferenced.
  EXPECT_TRUE(r) << chain(r);
  if (!r) throw std::runtime_error("parse failed");
  return std::move(*r);
}

chart::core::Tween tween_of(const chart::core::AnimFloat& a, std::size_t i) {
  return a.keyframes().at(i).tween;
}

TEST_F(PecChart, HeightIntegratesTheSpeedFromAnInsertedStop) {
  // At 120 bpm a beat is 0.5 s, so beat 4 is 2 s. A speed of 5.85 in the text is 1 height unit a
  // second, which gives 1.0 after the final second.
  auto chart = parse("0\nbp 0 120\ncv 0 4 5.85\nca 0 0 255\ncp 0 0 1024 700\ncd 0 0 0\n");
  const auto& line = chart.lines.at(0);
  // End time = 2 s + 1 s; the line stands still until its first speed event.
  EXPECT_EQ(kfs(line.height), (std::vector<Kf>{{0.0, 0.0f}, {2.0, 0.0f}, {3.0, 1.0f}}));
  EXPECT_EQ(tween_of(line.height, 0), chart::core::static_tween(chart::core::Easing::Linear));
  EXPECT_EQ(tween_of(line.height, 2), chart::core::static_tween(chart::core::Easing::Stay));
  EXPECT_EQ(value_at(line.height, 2.5), 0.5f);
}

TEST_F(PecChart, SpeedEventsAreIntegratedInTimeOrder) {
  // Written out of order; sorted, the line moves at 1 from 1 s and at 2 from 2 s.
  auto chart = parse("0\nbp 0 60\ncv 0 2 11.7\ncv 0 1 5.85\ncv 0 0 0\nca 0 0 0\n");
  // 11.7 is twice 5.85: between 2 s and the end at 3 s the line gains 2 on top of the 1 it already
  // has.
  EXPECT_EQ(kfs(chart.lines.at(0).height), (std::vector<Kf>{{0, 0.0f}, {1, 0.0f}, {2, 1.0f}, {3, 3.0f}}));
  // A first event within 0.00001 s of the start gets no stop in front of it.
  auto early = parse("0\nbp 0 60\ncv 0 0.000001 5.85\nca 0 0 0\n");
  // The two keyframes are the event and the end; an inserted stop would make three.
  EXPECT_EQ(kfs(early.lines.at(0).height).size(), 2u);
}

TEST_F(PecChart, EventValuesInModelUnits) {
  // Positions in the text run from 0 to 2048 and 0 to 1400, and in the model from -1 to 1 around
  // the middle: x / 1024 - 1 and y / 700 - 1. Alpha is divided by 255, so 51 becomes 0.2, and
  // angles change sign.
  auto chart = parse(
      "0\nbp 0 60\n"
      "cp 0 0 1024 700\nca 0 0 255\ncd 0 0 90\n"
      "cp 1 0 2048 1400\nca 1 0 -1\ncd 1 0 0\n"
      "cp 2 0 0 0\nca 2 0 51\ncd 2 0 -45\n");
  const auto& l0 = chart.lines.at(0).object;
  EXPECT_EQ(kfs(l0.translation_x), (std::vector<Kf>{{0, 0.0f}}));
  EXPECT_EQ(kfs(l0.translation_y), (std::vector<Kf>{{0, 0.0f}}));
  EXPECT_EQ(kfs(l0.alpha), (std::vector<Kf>{{0, 1.0f}}));
  EXPECT_EQ(kfs(l0.rotation), (std::vector<Kf>{{0, -90.0f}}));
  const auto& l1 = chart.lines.at(1).object;
  EXPECT_EQ(kfs(l1.translation_x), (std::vector<Kf>{{0, 1.0f}}));
  EXPECT_EQ(kfs(l1.translation_y), (std::vector<Kf>{{0, 1.0f}}));
  EXPECT_EQ(kfs(l1.alpha), (std::vector<Kf>{{0, -1.0f}}));  // a visibility code stays as written
  const auto& l2 = chart.lines.at(2).object;
  EXPECT_EQ(kfs(l2.translation_x), (std::vector<Kf>{{0, -1.0f}}));
  EXPECT_EQ(kfs(l2.alpha), (std::vector<Kf>{{0, 0.2f}}));
  EXPECT_EQ(kfs(l2.rotation), (std::vector<Kf>{{0, 45.0f}}));
  EXPECT_TRUE(l2.scale_x.empty());
  EXPECT_TRUE(l2.scale_y.empty());
}

TEST_F(PecChart, NotesTakeTheirHeightsAndFields) {
  // At 120 bpm beats 1 to 4 are 0.5, 1, 1.5 and 2 s. The digit after n is the kind: 1 click, 2
  // hold, 3 flick, 4 drag, and the hold alone carries a second beat for its end. The official
  // format numbers them differently: there 2 is a drag, 3 a hold and 4 a flick.
  auto chart = parse(
      "0\nbp 0 120\ncv 0 0 5.85\nca 0 0 255\ncp 0 0 0 0\ncd 0 0 0\n"
      "n2 0 1 3 512 1 0\n"
      "n1 0 2 -512 2 0 # 2 & 1.5\n"
      "n3 0 4 0 1 1\n"
      "n4 1 4 0 1 0\n");
  const auto& notes = chart.lines.at(0).notes;
  ASSERT_EQ(notes.size(), 3u);
  // The cache puts the notes that are not simple (holds, fakes) first, nearest first.
  const auto& hold = notes[0];
  const auto& flick = notes[1];
  const auto& click = notes[2];
  EXPECT_EQ(flick.kind, chart::core::NoteKind::flick());
  EXPECT_TRUE(flick.fake);
  EXPECT_EQ(flick.hitsound, chart::core::HitSound::flick());
  EXPECT_TRUE(flick.multiple_hint);  // shares 2 s with the drag on line 1
  // The line climbs 1 a second from the start, so the end at beat 3 is both 1.5 s and height 1.5.
  EXPECT_EQ(hold.kind, chart::core::NoteKind::hold(1.5, 1.5));
  EXPECT_EQ(hold.hitsound, chart::core::HitSound::click());
  EXPECT_EQ(hold.time, 0.5);
  EXPECT_EQ(hold.height, 0.5);
  // A note's x is relative to its line, so 512 / 1024 is 0.5 without the shift by 1 that line
  // positions get.
  EXPECT_EQ(kfs(hold.object.translation_x), (std::vector<Kf>{{0, 0.5f}}));
  EXPECT_TRUE(hold.above);
  EXPECT_FALSE(hold.fake);
  EXPECT_TRUE(hold.object.scale_x.empty());
  EXPECT_EQ(click.kind, chart::core::NoteKind::click());
  EXPECT_FALSE(click.above);
  EXPECT_EQ(click.speed, 2.0);
  // The note's own speed of 2 plays no part here: the height is the line's after 1 s at speed 1.
  EXPECT_EQ(click.height, 1.0);
  // The number after & is the size; the hold has none, so its scale stays empty.
  EXPECT_EQ(kfs(click.object.scale_x), (std::vector<Kf>{{0, 1.5f}}));
  EXPECT_EQ(kfs(click.object.translation_x), (std::vector<Kf>{{0, -0.5f}}));
  EXPECT_FALSE(click.multiple_hint);

  // Line 1 has no speed event: its notes rest on it at height 0.
  const auto& drag = chart.lines.at(1).notes.at(0);
  EXPECT_EQ(drag.kind, chart::core::NoteKind::drag());
  EXPECT_EQ(drag.height, 0.0);
  EXPECT_TRUE(drag.multiple_hint);
  EXPECT_TRUE(chart.lines.at(1).height.empty());
}

TEST_F(PecChart, ChartFieldsAndGaps) {
  auto chart = parse("1000\nbp 0 120\nbp 4 60\nca 2 0 255\n");
  // 1000 ms less 0.15 s.
  EXPECT_FLOAT_EQ(chart.offset, 0.85f);
  EXPECT_EQ(chart.settings, (chart::core::ChartSettings{0.6516667f, true, false, false}));
  EXPECT_EQ(chart.bpm.entries().size(), 2u);
  ASSERT_EQ(chart.lines.size(), 3u);
  // Lines 0 and 1 exist only because line 2 was named: they are hidden.
  for (int i : {0, 1}) {
    EXPECT_EQ(kfs(chart.lines[i].object.alpha), (std::vector<Kf>{{0, 0.0f}})) << i;
    EXPECT_TRUE(chart.lines[i].height.empty());
  }
  // Line 2 has no move or rotate events: those anims stay empty (position 0, angle 0).
  EXPECT_TRUE(chart.lines[2].object.translation_x.empty());
  EXPECT_TRUE(chart.lines[2].object.rotation.empty());
  EXPECT_TRUE(std::holds_alternative<chart::core::NormalLine>(chart.lines[2].kind));
  EXPECT_FALSE(chart.lines[2].parent);

  auto no_lines = parse("0\nbp 0 120\n");
  EXPECT_TRUE(no_lines.lines.empty());
}

TEST_F(PecChart, OverlappingEventsAreClippedWithAWarning) {
  // The capture has to exist before the parse, because the warning is logged during it.
  tarvo_log::LogCapture capture;
  auto chart = parse("0\nbp 0 60\nca 0 0 0\ncf 0 1 3 255\ncf 0 2 4 0\n");
  // The clipped fade starts from the 1.0 that the first one reached, so two equal keyframes stand
  // at 3 s.
  EXPECT_EQ(kfs(chart.lines.at(0).object.alpha),
            (std::vector<Kf>{{0, 0.0f}, {1, 0.0f}, {3, 1.0f}, {3, 1.0f}, {4, 0.0f}}));
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "quil::parse::pec");
  EXPECT_EQ(records[0].message,
            "Overlap detected in alpha events: [1, 3) and [2, 4). Clipping the last one to [3, 4)");
}

TEST_F(PecChart, LineErrorsNameTheLine) {
  EXPECT_EQ(chain(chart::parse::read_pec_chart("0\nbp 0 60\ncv 0 0 1\ncp 0 0 0 0\ncd 0 0 0\ncf 0 0 1 255\n")),
            "In judge line #0. | failed to parse alpha events: interpolating event found before a concrete "
            "value appears");
  EXPECT_EQ(chain(chart::parse::read_pec_chart("0\nbp 0 60\nca 0 0 1\ncm 1 0 1 0 0 1\n")),
            "In judge line #1. | failed to parse move X events: interpolating event found before a concrete "
            "value appears");
  // Text errors come before any line is converted.
  EXPECT_EQ(chain(chart::parse::read_pec_chart("0\nbp 0 60\ncf 0 0 1 255\nq")),
            "On line #4. | Unknown command: q.");
}

// A chart large enough to be read on several threads, with notes shared between lines.
std::string large_chart(int lines) {
  std::string t = "0\nbp 0 120\n";
  for (int l = 0; l < lines; ++l) {
    // Place, alpha and angle come first, at beat 0. The moves below need that place as their
    // starting value, and the test of the failing line works by removing it.
    t += fmt::format("cp {} 0 512 700\nca {} 0 255\ncd {} 0 0\n", l, l, l);
    for (int i = 0; i < 400; ++i) {
      t += fmt::format("cv {} {} {}\ncm {} {} {}.5 {} 300 2\nn{} {} {}.{} {} {} 0 # 1.{}\n", l, i, 1 + i % 5,
                       l, i, i, i * 2, "134"[i % 3], l, i, (i * l) % 4, i % 1024, 1 + i % 2, i % 3);
      if (i % 50 == 0) t += fmt::format("n2 {} {} {} 0 1 0\n", l, i, i + 3);
    }
  }
  return t;
}

TEST_F(PecChart, ALargeChartReadsAsItsLinesInOrder) {
  const std::string text = large_chart(24);
  ASSERT_GE(text.size(), std::size_t{1} << 19);  // read on several threads

  // The expected result takes the reader's steps one by one. Marking has to come before
  // conversion, since parse_pec_judge_line is given a single line and cannot see notes on the
  // others. The end time is likewise taken from the whole chart and passed to each line.
  auto pec = chart::parse::read_pec_text(text, 1);
  ASSERT_TRUE(pec) << chain(pec);
  chart::parse::mark_multiple_notes(pec->lines);
  const double end_time = chart::parse::pec_end_time(*pec);
  const chart::parse::ParsedChart chart = parse(text);
  ASSERT_EQ(chart.lines.size(), pec->lines.size());
  // Counts marked notes, so that the comparison of hints cannot pass merely because every hint is
  // false on both sides.
  std::size_t shared = 0;
  for (std::size_t i = 0; i < chart.lines.size(); ++i) {
    SCOPED_TRACE(i);
    auto expected = chart::parse::parse_pec_judge_line(pec->lines[i], i, end_time);
    ASSERT_TRUE(expected) << chain(expected);
    const chart::core::JudgeLine& got = chart.lines[i];
    EXPECT_EQ(kfs(got.height), kfs(expected->height));
    EXPECT_EQ(kfs(got.object.translation_x), kfs(expected->object.translation_x));
    EXPECT_EQ(kfs(got.object.translation_y), kfs(expected->object.translation_y));
    EXPECT_EQ(kfs(got.object.alpha), kfs(expected->object.alpha));
    ASSERT_EQ(got.notes.size(), expected->notes.size());
    for (std::size_t n = 0; n < got.notes.size(); ++n) {
      const chart::core::Note& a = got.notes[n];
      const chart::core::Note& b = expected->notes[n];
      EXPECT_TRUE(a.time == b.time && a.height == b.height && a.speed == b.speed && a.above == b.above &&
                  a.multiple_hint == b.multiple_hint && a.kind.type == b.kind.type)
          << "note " << n;
      shared += a.multiple_hint;
    }
  }
  EXPECT_GT(shared, 0u);
}

TEST_F(PecChart, ALargeChartReportsItsFirstFailingLine) {
  // Lines 3 and 20 move before they have a place; line 3 is named.
  std::string text = large_chart(24);
  for (int l : {20, 3}) {
    const std::string place = fmt::format("cp {} 0 512 700\n", l);
    // If the place were not in the text, find would return npos and erase would throw, so the test
    // cannot go on with an unbroken line.
    text.erase(text.find(place), place.size());
  }
  EXPECT_EQ(chain(chart::parse::read_pec_chart(text)),
            "In judge line #3. | failed to parse move X events: interpolating event found before a concrete "
            "value appears");
}

}  // namespace
