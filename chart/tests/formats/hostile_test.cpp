// Inputs no chart editor writes but a file can hold, for every reader here, in one table:
// each gives a clear error or the stated default, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "chart/parse/bin/binary.h"
#include "chart/parse/detect.h"
#include "chart/parse/kvl/kvl.h"
#include "chart/parse/pec/pec.h"
#include "chart/testing/vbk_bytes.h"
#include "formats/helpers.h"

using namespace engine;
using namespace chart;
using namespace formats_test;
using chart::testing::VbkBytes;

namespace {

// The rows compare whole English messages, so the fixture's English locale is part of what they
// expect. Readers are reached through small helpers that turn a result into text: "ok", a summary
// of defaults, or the error's layers from the outermost in.
class HostileCharts : public English {};

// Keeps all layers of the error, so a row also checks the line number that the reader puts around
// the cause.
std::string pec(const std::string& text) { return chain(chart::parse::read_pec_chart(text)); }
std::string kvl(const std::string& text) { return chain(chart::parse::read_kvl_chart_lines(text)); }
// The reader works on the bytes of `data`, which stay alive for the whole call.
std::string vbk(const std::string& data) {
  chart::parse::BinaryReader r(data);
  return chain(chart::parse::read_binary_lines(r));
}
// Wraps the given JSON fragments in a version 3 chart with a single judge line, which is why
// errors inside it are reported for judge line #0. The fragments are pasted in as they are, so
// numbers such as 1e-320 reach the parser exactly as written.
std::string kvl_line(const std::string& bpm, const std::string& speed = "[]",
                     const std::string& notes = "[]") {
  return R"({"formatVersion":3,"offset":0,"judgeLineList":[{"bpm":)" + bpm +
         R"(,"judgeLineDisappearEvents":[],"judgeLineRotateEvents":[],"judgeLineMoveEvents":[],"speedEvents":)" +
         speed + R"(,"notesAbove":)" + notes + R"(,"notesBelow":[]}]})";
}

// A one-line binary chart: the line's object, kind, height, notes and tail are written by
// the given steps, or left plain where a step is empty.
using Step = std::function<void(VbkBytes&)>;
// The parts are written in the order the reader takes them, since the format has no field names to
// find them by. `object` is called without a check and so must hold a function; calling an empty
// std::function throws. The other steps may be empty.
std::string vbk_line(const Step& object, std::uint8_t kind = 0, const Step& height = {},
                     const Step& notes = {}, const Step& tail = {}) {
  VbkBytes b;
  // An offset of 0 and a line count of 1.
  b.f32(0).uleb(1);
  object(b);
  b.byte(kind);
  if (height)
    height(b);
  else
    b.anim({{0, 0.0f}});
  if (notes)
    notes(b);
  else
    b.uleb(0);
  if (tail)
    tail(b);
  else
    b.line_tail();
  // The settings come after the lines, so a row that is to succeed or fail late still has a
  // complete file behind it.
  b.settings();
  return b.bytes;
}
// A free function, because a Step takes the builder as its argument and a member function of the
// builder would not read as plainly in the rows.
void empty_object(VbkBytes& b) { b.empty_object(); }
// The tail of a line with the control marker `marker`.
auto tail_with_marker(std::uint8_t marker) {
  // The marker is captured by value because the returned step runs after this function has ended.
  // The fields after the marker are still written, so it is the marker's value and not a short
  // file that gives the error.
  return [marker](VbkBytes& b) {
    b.white().uleb(0).byte(0).byte(0).byte(marker);
    for (int i = 0; i < 5; ++i) b.empty_anim();
    b.i32(0);
  };
}
// Writes an anim with one keyframe at time 0 whose remaining bytes the caller chooses. The capture
// copies the initializer_list but not its array, which lives until the end of the caller's full
// expression; the step therefore has to be used within that same expression, as the rows do.
auto one_keyframe(std::initializer_list<std::uint8_t> after_time) {
  return [after_time](VbkBytes& b) { b.byte(2).uleb(1).uleb(0).raw(after_time).byte(0); };
}

TEST_F(HostileCharts, EachGivesAClearErrorOrTheStatedDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Raw float bytes for rows that put a bad value in the chart's own header fields, outside any
  // line.
  auto f32 = [](float v) { return VbkBytes().f32(v).bytes; };

  // Defaults for lists a line may leave empty.
  auto pec_defaults = [] {
    auto c = chart::parse::read_pec_chart("0\nbp 0 60\nn1 2 1 0 1 0\n");
    // A failed read returns its error text, so the row shows the cause and the lines below do not
    // touch a missing value.
    if (!c) return chain(c);
    const auto& gap = c->lines[0];
    const auto& notes_only = c->lines[2];
    return fmt::format("gap alpha {}, gap height {}, note height {}, line alpha empty {}",
                       value_at(gap.object.alpha, 5), value_at(gap.height, 5), notes_only.notes[0].height,
                       notes_only.object.alpha.empty());
  };
  // At 60 bpm a beat lasts one second. The event at beat 3 is written before the one at beat 1, so
  // they must be sorted first. Speed 11.7 raises the height by 2 a second, from 0 at time 1 to 4
  // at time 3; speed 5.85 then adds 1 by time 4.
  auto pec_sorted_speed = [] {
    auto c = chart::parse::read_pec_chart("0\nbp 0 60\ncv 0 3 5.85\ncv 0 1 11.7\nca 0 0 0\n");
    if (!c) return chain(c);
    std::string out;
    for (const auto& k : c->lines[0].height.keyframes()) out += fmt::format("({}, {})", k.time, k.value);
    return out;
  };
  // The note stores a floorPosition of 9, yet its height is 0: without speed events the line gains
  // no height, and the stored number is not used in its place.
  auto kvl_defaults = [] {
    auto c = chart::parse::read_kvl_chart_lines(kvl_line(
        "120", "[]", R"([{"type":1,"time":64,"positionX":0,"holdTime":0,"speed":1,"floorPosition":9}])"));
    if (!c) return chain(c);
    const auto& l = c->lines[0];
    return fmt::format("height empty {}, note height {}, alpha empty {}, x empty {}", l.height.empty(),
                       l.notes[0].height, l.object.alpha.empty(), l.object.translation_x.empty());
  };
  // Writes `links` bytes of 1 and a closing 0, then reads that anim by itself, without a chart
  // around it. The two rows using it sit on both sides of the limit: 1024 links pass and 1025
  // fail.
  auto long_chain = [](std::size_t links) {
    VbkBytes b;
    for (std::size_t i = 0; i < links; ++i) b.byte(1);
    b.byte(0);
    chart::parse::BinaryReader r(b.bytes);
    auto a = chart::parse::read_binary_anim_float(r, true);
    return chain(a);
  };

  struct Row {
    const char* name;
    // A row holds a function and not a finished text, so readers run in the final loop, and rows
    // may capture the values and helpers declared above.
    std::function<std::string()> run;
    std::string outcome;
  };
  const std::string head = "0\nbp 0 120\n";
  const Row rows[] = {
      // Detection.
      {"JSON after a line break is not PEC",
       [] {
         // The format is compared by name, which lets detection share the text column with the
         // readers.
         return std::string(chart_format_name(chart::parse::detect_format({}, "\n {\"formatVersion\":3}")));
       },
       "kvl"},
      // PEC.
      {"PEC empty text", [] { return pec(""); }, "On line #1. | Unexpected end of line."},
      {"PEC inf", [&] { return pec(head + "ca 0 0 inf"); },
       "On line #3. | Expected f32. | not a finite number"},
      {"PEC nan beat", [&] { return pec(head + "ca 0 NaN 1"); },
       "On line #3. | Expected f32. | not a finite number"},
      {"PEC number beyond the float range", [&] { return pec(head + "cp 0 0 1e39 0"); },
       "On line #3. | Expected f32. | not a finite number"},
      {"PEC event before any bp", [] { return pec("0\ncp 0 0 1 1"); },
       "On line #2. | No bpm event (bp) appears before the first event or note."},
      {"PEC note before any bp", [] { return pec("0\n\nn1 0 0 0 1 0"); },
       "On line #3. | No bpm event (bp) appears before the first event or note."},
      {"PEC bpm 0", [] { return pec("0\nbp 0 0"); },
       "On line #2. | The bpm must be a finite number above 0."},
      {"PEC negative bpm", [] { return pec("0\nbp 0 -60"); },
       "On line #2. | The bpm must be a finite number above 0."},
      {"PEC infinite bpm", [] { return pec("0\nbp 0 inf"); },
       "On line #2. | Expected f32. | not a finite number"},
      {"PEC line number 10000", [&] { return pec(head + "ca 10000 0 1"); },
       "On line #3. | Line number too large: 10000."},
      {"PEC note on line 2^64 - 1", [&] { return pec(head + "n1 18446744073709551615 0 0 1 0"); },
       "On line #3. | Line number too large: 18446744073709551615."},
      {"PEC line number beyond 64 bits", [&] { return pec(head + "ca 18446744073709551616 0 1"); },
       "On line #3. | Expected usize. | number too large to fit in target type"},
      {"PEC floor position beyond the float range",
       [] { return pec("0\nbp 0 60\ncv 0 0 3e38\nn1 0 100 0 1 0\n"); },
       "In judge line #0. | floor position is not a finite number"},
      {"PEC empty lists take defaults", pec_defaults,
       "gap alpha 0, gap height 0, note height 0, line alpha empty true"},
      {"PEC speed events out of order", pec_sorted_speed, "(0, 0)(1, 0)(3, 4)(4, 5)"},
      // Official format.
      {"kvl f32 beyond the float range",
       [] { return kvl(R"({"formatVersion":3,"offset":1e39,"judgeLineList":[]})"); },
       "Failed to parse chart JSON. | invalid value: number out of range, expected a finite f32 in `offset` "
       "of "
       "struct KvlChart at line 1 column 29"},
      {"kvl bpm 0", [] { return kvl(kvl_line("0")); },
       "In judge line #0. | The bpm must be a finite number above 0."},
      {"kvl negative bpm", [] { return kvl(kvl_line("-120")); },
       "In judge line #0. | The bpm must be a finite number above 0."},
      {"kvl subnormal bpm", [] { return kvl(kvl_line("1e-320")); },
       "In judge line #0. | The bpm must be a finite number above 0."},
      {"kvl note time beyond the double range",
       [] {
         // 1e308 still fits a double, so the JSON is accepted. It is the conversion to seconds at
         // bpm 1 that goes past the largest double, about 1.8e308, and the error therefore names
         // the judge line and not a JSON position.
         return kvl(
             kvl_line("1", "[]",
                      R"([{"type":1,"time":1e308,"positionX":0,"holdTime":0,"speed":1,"floorPosition":0}])"));
       },
       "In judge line #0. | A time is not a finite number."},
      {"kvl event time beyond the double range",
       [] { return kvl(kvl_line("1", R"([{"startTime":0,"endTime":1.5e308,"value":1}])")); },
       "In judge line #0. | A time is not a finite number."},
      {"kvl floor position beyond the float range",
       [] {
         // Each value of 3e38 is below the largest f32, about 3.4e38, so parsing accepts both. The
         // floor position summed up over the two events is what leaves the range.
         return kvl(kvl_line(
             "120",
             R"([{"startTime":0,"endTime":64,"value":3e38},{"startTime":64,"endTime":128,"value":3e38}])"));
       },
       "In judge line #0. | Failed to parse speed events | floor position is not a finite number"},
      {"kvl empty lists take defaults", kvl_defaults,
       "height empty true, note height 0, alpha empty true, x empty true"},
      // Binary format.
      {"vbk text longer than the file",
       [] { return vbk(vbk_line(empty_object, 1, [](VbkBytes& b) { b.uleb(1ull << 62); })); },
       "failed to fill whole buffer"},
      {"vbk chain of 1024 links", [&] { return long_chain(1024); }, "ok"},
      {"vbk chain of 1025 links", [&] { return long_chain(1025); }, "anim chain longer than 1024"},
      {"vbk line kind 4", [] { return vbk(vbk_line(empty_object, 4)); }, "not implemented"},
      {"vbk line kind 5", [] { return vbk(vbk_line(empty_object, 5)); }, "invalid judge line kind"},
      {"vbk control marker 7", [] { return vbk(vbk_line(empty_object, 0, {}, {}, tail_with_marker(7))); },
       "invalid control marker 7"},
      {"vbk required anim with tag 0",
       [] { return vbk(vbk_line(empty_object, 0, [](VbkBytes& b) { b.no_anim(); })); },
       "required anim is missing"},
      {"vbk keyframe count 0",
       [] { return vbk(vbk_line(empty_object, 0, [](VbkBytes& b) { b.byte(2).uleb(0); })); },
       "anim without keyframes"},
      {"vbk keyframe count beyond the data",
       [] { return vbk(vbk_line(empty_object, 0, [](VbkBytes& b) { b.byte(2).uleb(1ull << 60); })); },
       "failed to fill whole buffer"},
      {"vbk note count beyond the data",
       [] {
         // Built by hand because the data has to end right after the one note. With vbk_line, the
         // tail and settings would follow and be read as further notes.
         return vbk(VbkBytes()
                        .f32(0)
                        .uleb(1)
                        .empty_object()
                        .byte(0)
                        .anim({{0, 0.0f}})
                        .uleb(1ull << 60)
                        .note(0, 0, 0)
                        .bytes);
       },
       "failed to fill whole buffer"},
      {"vbk line count beyond the data", [] { return vbk(VbkBytes().f32(0).uleb(~0ull).bytes); },
       "failed to fill whole buffer"},
      {"vbk static easing 33",
       [&] { return vbk(vbk_line(empty_object, 0, [&](VbkBytes& b) { b.anim({{0, 0.0f}}, 33); })); },
       "invalid easing id 33"},
      {"vbk clamped easing 63",
       [&] {
         return vbk(
             vbk_line(empty_object, 0, one_keyframe({0, 0, 0, 0, 0xBF, 0, 0, 0, 0, 0, 0, 0x80, 0x3F})));
       },
       "invalid easing id 63"},
      {"vbk tween form 01", [&] { return vbk(vbk_line(empty_object, 0, one_keyframe({0, 0, 0, 0, 0x41}))); },
       "invalid tween"},
      {"vbk note kind 4",
       [] {
         // The note breaks off at its kind, the byte under test; what vbk_line appends belongs to
         // the tail.
         return vbk(vbk_line(empty_object, 0, {}, [](VbkBytes& b) { b.uleb(1).empty_object().byte(4); }));
       },
       "invalid note kind"},
      {"vbk NaN offset", [&] { return vbk(f32(nan) + std::string(4, '\0') + f32(1)); },
       "offset is not a finite number"},
      {"vbk infinite line length factor", [&] { return vbk(f32(0) + std::string(4, '\0') + f32(inf)); },
       "line length factor is not a finite number"},
      {"vbk NaN keyframe value",
       [&] { return vbk(vbk_line(empty_object, 0, [&](VbkBytes& b) { b.anim({{0, nan}}); })); },
       "keyframe value is not a finite number"},
      {"vbk NaN tween parameter",
       [&] {
         VbkBytes k;
         // The tween has two parameters and just the first is NaN, so the error can come from no
         // other value in the keyframe.
         k.byte(2).uleb(1).uleb(0).f32(0).byte(0x82).f32(nan).f32(1).byte(0);
         return vbk(vbk_line(empty_object, 0, [&](VbkBytes& b) { b.bytes += k.bytes; }));
       },
       "tween parameter is not a finite number"},
      {"vbk infinite note height",
       [&] { return vbk(vbk_line(empty_object, 0, {}, [&](VbkBytes& b) { b.uleb(1).note(0, 0, -inf); })); },
       "note height is not a finite number"},
      {"vbk NaN note speed",
       [&] {
         return vbk(vbk_line(empty_object, 0, {}, [&](VbkBytes& b) {
           // The note is written field by field, since the builder's note call is not given a
           // speed in these rows. The height before it is 0, so the check on heights passes and
           // the speed is reached.
           b.uleb(1).empty_object().byte(0).uleb(0).f32(0).byte(1).f32(nan).byte(1).byte(0);
         }));
       },
       "note speed is not a finite number"},
      {"vbk NaN hold end",
       [&] {
         // The note ends with its end time, so the NaN has to be reported before the bytes of the
         // tail are taken for the note's other fields.
         return vbk(
             vbk_line(empty_object, 0, {}, [&](VbkBytes& b) { b.uleb(1).empty_object().byte(1).f32(nan); }));
       },
       "hold end time is not a finite number"},
      {"vbk parent beyond 32 bits",
       [] { return vbk(vbk_line(empty_object, 0, {}, {}, [](VbkBytes& b) { b.white().uleb(1ull << 40); })); },
       "parent line 1099511627775 does not exist"},
  };
  // Readers run here, one row after another in this process. A mismatch is recorded with the row's
  // name and the loop goes on, while a crash would end the whole run.
  for (const Row& row : rows) EXPECT_EQ(row.run(), row.outcome) << row.name;
}

}  // namespace
