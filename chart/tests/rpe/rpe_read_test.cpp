// Reading RPE chart text into its records: defaults, presences, value types, the version
// reduction, positional forms and the reader's refusals.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "chart/parse/rpe/records.h"
#include "support/json/read.h"

using namespace engine;
using namespace chart;
using chart::parse::read_rpe_chart;

namespace {

// The object is left open: line_chart adds the event layers and any further keys, then the closing
// brace. isCover stands here because a line without it is refused.
const char* kLine = R"({"Name":"l","Texture":"line.png","isCover":1)";

// Just the lines and META vary; the one tempo entry is fixed. With `lines` empty the chart has no
// judge lines, which is enough for tests of META alone.
std::string chart_text(const std::string& lines, const std::string& meta = R"({"offset":0})") {
  return R"({"META":)" + meta + R"(,"BPMList":[{"bpm":120,"startTime":[0,0,1]}],"judgeLineList":[)" + lines +
         "]}";
}
// A chart of one line whose object ends with `more` (starting with a comma).
std::string line_chart(const std::string& more, const std::string& layers = "[]") {
  // The inner parentheses join the literal with `layers` first, which makes a std::string; without
  // them two character pointers would be added, which does not compile. `layers` is raw text, so a
  // test can put any JSON value there, null included.
  return chart_text(kLine + (R"(,"eventLayers":)" + layers) + more + "}");
}
std::string note_chart(const std::string& note) { return line_chart(R"(,"notes":[)" + note + "]"); }
std::string event_chart(const std::string& event) {
  return line_chart("", R"([{"alphaEvents":[)" + event + "]}]");
}
// The keys come without braces so that a test can cut out or replace one in the text and then
// append others. `255` occurs once, in alpha, and the tests that search for it depend on that.
const char* kNote =
    R"("type":1,"above":1,"startTime":[0,0,1],"endTime":[0,0,1],"positionX":0,"yOffset":0,"alpha":255,)"
    R"("size":1,"speed":1,"isFake":0,"visibleTime":999)";
// Appended keys join those of kNote and do not replace them: a declared key given twice is refused
// as a duplicate field. To change a value, tests replace it in the text instead.
std::string note_with(const std::string& more) { return std::string("{") + kNote + more + "}"; }
const char* kEvent = R"("start":0,"end":1,"startTime":[0,0,1],"endTime":[1,0,1])";

// "ok", or the reader's message.
std::string outcome(const std::string& text) {
  auto r = read_rpe_chart(text);
  return r ? "ok" : r.error().message();
}
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(RpeRead, SmallestChartAndDefaults) {
  auto c = read_rpe_chart(R"({"META":{"offset":-300},"BPMList":[],"judgeLineList":[]})");
  ASSERT_TRUE(c) << c.error().message();
  EXPECT_EQ(c->meta.offset, -300);
  EXPECT_EQ(c->meta.rpe_version.value, 160);
  EXPECT_TRUE(c->bpm_list.empty());

  auto l = read_rpe_chart(line_chart(""));
  ASSERT_TRUE(l) << l.error().message();
  const chart::parse::RPEJudgeLine& line = l->judge_line_list.at(0);
  EXPECT_EQ(line.z_order, 0);
  // Absent notes stay without a list, while the absent control lists checked next come out as
  // empty lists, so code using a line must test `notes` before reading from it.
  EXPECT_FALSE(line.attach_ui || line.father || line.rotate_with_father || line.extended || line.notes);
  EXPECT_TRUE(line.pos_control.empty() && line.size_control.empty() && line.alpha_control.empty() &&
              line.y_control.empty());

  auto n = read_rpe_chart(note_chart(note_with("")));
  ASSERT_TRUE(n) << n.error().message();
  const chart::parse::RPENote& note = n->judge_line_list[0].notes->at(0);
  EXPECT_FALSE(note.tint || note.tint_hit_effects || note.judge_area || note.hitsound);

  auto e = read_rpe_chart(event_chart(std::string("{") + kEvent + "}"));
  ASSERT_TRUE(e) << e.error().message();
  const chart::parse::RPEFloatEvent& ev = e->judge_line_list[0].event_layers[0]->alpha_events->at(0);
  EXPECT_EQ(float(ev.easing_left), 0.0f);
  EXPECT_EQ(float(ev.easing_right), 1.0f);
  EXPECT_EQ(ev.easing_type, 1);
  EXPECT_EQ(ev.bezier, 0);
  for (float p : ev.bezier_points) EXPECT_EQ(p, 0.0f);
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(ev.end_time, (chart::core::Triple{1, 0, 1}));
}

TEST(RpeRead, VersionReduction) {
  struct Row {
    std::string meta;
    std::int32_t version;
  };
  // An integer keeps its low 32 bits: 4294967446 is 2^32 + 150 and gives 150, and -2^63 gives 0.
  // 2^63 lies beyond the signed 64-bit range and falls back to 160. A string must be a whole
  // decimal number within i32; a sign is fine, a leading space is not. Fractions, exponents (15e1
  // too), booleans, arrays and objects give 160. The last row is META as an array, with the
  // version in second place.
  const Row rows[] = {
      {R"({"offset":0})", 160},
      {R"({"offset":0,"RPEVersion":null})", 160},
      {R"({"offset":0,"RPEVersion":150.5})", 160},
      {R"({"offset":0,"RPEVersion":15e1})", 160},
      {R"({"offset":0,"RPEVersion":"abc"})", 160},
      {R"({"offset":0,"RPEVersion":"150"})", 150},
      {R"({"offset":0,"RPEVersion":"+7"})", 7},
      {R"({"offset":0,"RPEVersion":"-2147483648"})", -2147483647 - 1},
      {R"({"offset":0,"RPEVersion":"2147483648"})", 160},
      {R"({"offset":0,"RPEVersion":" 150"})", 160},
      {R"({"offset":0,"RPEVersion":4294967446})", 150},
      {R"({"offset":0,"RPEVersion":9223372036854775808})", 160},
      {R"({"offset":0,"RPEVersion":-9223372036854775808})", 0},
      {R"({"offset":0,"RPEVersion":-5})", -5},
      {R"({"offset":0,"RPEVersion":true})", 160},
      {R"({"offset":0,"RPEVersion":[170]})", 160},
      {R"({"offset":0,"RPEVersion":{"v":170}})", 160},
      {R"([0,171])", 171},
  };
  for (const Row& row : rows) {
    auto c = read_rpe_chart(chart_text("", row.meta));
    ASSERT_TRUE(c) << row.meta << ": " << c.error().message();
    EXPECT_EQ(c->meta.rpe_version.value, row.version) << row.meta;
  }
  // Not a fault of the version's own, but the number rule holds there as everywhere.
  EXPECT_TRUE(contains(outcome(chart_text("", R"({"offset":0,"RPEVersion":1e400})")), "number out of range"));
}

TEST(RpeRead, ValuesOfTheirTypes) {
  auto c = read_rpe_chart(line_chart(
      R"(,"attachUI":"combo","father":3,"rotateWithFather":true,"zOrder":-4,"notes":null,)"
      R"("extended":{"colorEvents":[{"start":[1,2,3],"end":[4,5,6],)"
      R"("startTime":[-1,0,1],"endTime":[0,1,2]}],"textEvents":[{"start":"a","end":"b","startTime":[0,0,1],)"
      R"("endTime":[0,0,1]}]})",
      R"([null,{"speedEvents":[]}])"));
  ASSERT_TRUE(c) << c.error().message();
  const auto& line = c->judge_line_list[0];
  EXPECT_EQ(line.attach_ui, chart::core::UIElement::Combo);
  EXPECT_EQ(line.father, 3);
  EXPECT_EQ(line.rotate_with_father, true);
  EXPECT_EQ(line.z_order, -4);
  EXPECT_FALSE(line.notes);
  ASSERT_EQ(line.event_layers.size(), 2u);
  // A null layer keeps its place in the list as an empty entry, so the layer after it still has
  // index 1.
  EXPECT_FALSE(line.event_layers[0]);
  ASSERT_TRUE(line.event_layers[1]);
  EXPECT_TRUE(line.event_layers[1]->speed_events && line.event_layers[1]->speed_events->empty());
  EXPECT_FALSE(line.event_layers[1]->alpha_events);
  const auto& color = line.extended->color_events->at(0);
  EXPECT_EQ(color.start, (chart::parse::RGBColor{1, 2, 3}));
  EXPECT_EQ(color.start_time, (chart::core::Triple{-1, 0, 1}));
  EXPECT_EQ(line.extended->text_events->at(0).end, "b");

  auto empty = read_rpe_chart(line_chart(R"(,"notes":[])"));
  ASSERT_TRUE(empty);
  // `notes` given as [] is a present, empty list, unlike the null above, which reads as if the key
  // were absent.
  EXPECT_TRUE(empty->judge_line_list[0].notes && empty->judge_line_list[0].notes->empty());

  // A UI element may also be written as an object with its name as the key and null as the value.
  // A plain null means no element.
  for (const char* ui : {R"({"level":null})", R"(null)"}) {
    auto u = read_rpe_chart(line_chart(std::string(R"(,"attachUI":)") + ui));
    ASSERT_TRUE(u) << ui;
    // The first character tells the rows apart: `null` starts with n and expects no value, the
    // object starts with a brace and expects Level.
    EXPECT_EQ(u->judge_line_list[0].attach_ui,
              *ui == 'n' ? std::nullopt : std::optional(chart::core::UIElement::Level));
  }

  std::string note300 = kNote;
  // Alpha is read as a u16, so 300 is kept as it is and not cut to 255; the upper limit is tested
  // with 65536 in the refusals.
  note300.replace(note300.find("255"), 3, "300");
  auto m =
      read_rpe_chart(note_chart("{" + note300 + R"(,"tint":[255,0,9],"tintHitEffects":null,"judgeArea":2})"));
  ASSERT_TRUE(m) << m.error().message();
  const auto& note = m->judge_line_list[0].notes->at(0);
  EXPECT_EQ(note.alpha, 300);
  EXPECT_EQ(note.tint, (chart::parse::RGBColor{255, 0, 9}));
  EXPECT_FALSE(note.tint_hit_effects);
  EXPECT_EQ(note.judge_area, chart::parse::RpeF32(2.0f));

  // A control point has two fixed keys, `easing` and `x`; the others go into a map by name. So
  // `values` holds two entries here, `alpha` and `k`. The second `alpha` overwrites the first, 1
  // becoming 0.5, while a repeated `easing` is refused.
  auto ctrl =
      read_rpe_chart(line_chart(R"(,"alphaControl":[{"easing":1,"alpha":1,"x":0,"alpha":0.5,"k":-2}])"));
  ASSERT_TRUE(ctrl) << ctrl.error().message();
  const auto& point = ctrl->judge_line_list[0].alpha_control.at(0);
  EXPECT_EQ(point.easing, 1);
  EXPECT_EQ(point.values.size(), 2u);
  EXPECT_EQ(point.values.at("alpha"), chart::parse::RpeF32(0.5f));  // the last of a repeated further key
  EXPECT_EQ(point.values.at("k"), chart::parse::RpeF32(-2.0f));
}

TEST(RpeRead, PositionalForms) {
  // Every record but a control point reads from an array of its values in key order; only
  // trailing keys with defaults may be left off.
  const std::string note = R"([1,1,[0,0,1],[0,0,1],0,0,255,null,1,1,0,999])";
  // An event's keys with defaults come before its start, end and two times, so nothing can be left
  // off the end and all nine values must be written. Here the value goes from 0 to 1 between beats
  // 0 and 1.
  const std::string event = R"([0,1,0,[0,0,0,0],1,0,1,[0,0,1],[1,0,1]])";
  // Ten of the line's fourteen values are written; the four left off are the control lists, which
  // default to empty. Nine values are one too few, as a row below shows.
  const std::string line = R"(["l","line.png",null,null,[[[)" + event + R"(],null,null,null,null]],null,[)" +
                           note + R"(],1,0,null])";
  auto c = read_rpe_chart(R"([[0],[[120,[0,0,1]]],[)" + line + "]]");
  ASSERT_TRUE(c) << c.error().message();
  EXPECT_EQ(c->meta.rpe_version.value, 160);
  EXPECT_EQ(c->bpm_list.at(0).bpm, 120.0);
  EXPECT_EQ(c->judge_line_list.at(0).notes->at(0).visible_time, 999.0);
  EXPECT_EQ(c->judge_line_list[0].event_layers[0]->alpha_events->at(0).end, chart::parse::RpeF32(1.0f));

  struct Row {
    std::string text;
    std::string message;
  };
  // The count in a message is the record's full number of keys, including those that may be left
  // off: a note names 15 though 12 values are enough, and 11 are refused because visibleTime is
  // then missing. Too many values are refused as well, as with six for a layer of five.
  const Row rows[] = {
      {R"([[0],[]])", "invalid length 2, expected struct RPEChart with 3 elements"},
      {R"([[],[],[]])", "invalid length 0, expected struct RPEMetadata with 2 elements"},
      {chart_text(R"(["l","line.png",null,null,[],null,null,1,0])"),
       "invalid length 9, expected struct RPEJudgeLine with 14 elements"},
      {R"({"META":{"offset":0},"BPMList":[[120]],"judgeLineList":[]})",
       "invalid length 1, expected struct RPEBpmItem with 2 elements"},
      {line_chart("", "[[null,null,null,null,null,null]]"),
       "invalid length 6, expected struct RPEEventLayer with 5 elements"},
      {line_chart(R"(,"extended":[null])"),
       "invalid length 1, expected struct RPEExtendedEvents with 7 elements"},
      {event_chart("[0,1,0,[0,0,0,0],1,0,1,[0,0,1]]"),
       "invalid length 8, expected struct RPEEvent with 9 elements"},
      {note_chart(R"([1,1,[0,0,1],[0,0,1],0,0,255,null,1,1,0])"),
       "invalid length 11, expected struct RPENote with 15 elements"},
      {event_chart(R"({"start":0,"end":1,"startTime":[0,0],"endTime":[1,0,1]})"),
       "invalid length 2, expected tuple struct Triple with 3 elements"},
      {event_chart(R"({"start":0,"end":1,"startTime":[0,0,1,1],"endTime":[1,0,1]})"),
       "invalid length 4, expected tuple struct Triple with 3 elements"},
      {note_chart(note_with(R"(,"tint":[1,2])")),
       "invalid length 2, expected tuple struct RGBColor with 3 elements"},
      {line_chart(R"(,"posControl":[[1,0]])"), "expected struct RPECtrlEvent"},
      {line_chart(R"(,"attachUI":3)"), "expected enum UIElement"},
  };
  for (const Row& row : rows) EXPECT_TRUE(contains(outcome(row.text), row.message)) << outcome(row.text);
}

TEST(RpeRead, Refusals) {
  struct Row {
    const char* name;
    std::string text;
    std::string message;  // a part of the reader's message
  };
  std::string note_no_size = kNote;
  // The nine characters cut are the key, its value and the comma behind it, so the rest stays
  // valid JSON and the missing key is what gets reported.
  note_no_size.replace(note_no_size.find(R"("size":1,)"), 9, "");
  // The rows mark where the value types end: offset must be written as an integer, so even 12.0 is
  // refused; alpha ends at 65535; isFake is a number and rotateWithFather a boolean, with no
  // conversion between them; 1e39 fits a double but not an f32. Replacements use a position found
  // in a second, equal copy of the text, and their length is that of the old text, such as 13 for
  // `"positionX":0`.
  const Row rows[] = {
      {"fractional offset", chart_text("", R"({"offset":12.5})"),
       "invalid type: floating point `12.5`, expected i32"},
      {"offset 12.0", chart_text("", R"({"offset":12.0})"), "expected i32"},
      {"line without isCover", chart_text(R"({"Name":"l","Texture":"line.png","eventLayers":[]})"),
       "missing field `isCover` in struct RPEJudgeLine"},
      {"eventLayers null", line_chart("", "null"), "expected a sequence"},
      {"control list null", line_chart(R"(,"yControl":null)"), "expected a sequence"},
      {"attachUI with a capital", line_chart(R"(,"attachUI":"Combo")"),
       "unknown variant `Combo`, expected one of `pause`, `combonumber`, `combo`, `score`, `bar`, `name`, "
       "`level`"},
      {"note alpha -1", note_chart(note_with("").replace(note_with("").find("255"), 3, "-1")),
       "expected u16"},
      {"note alpha 65536", note_chart(note_with("").replace(note_with("").find("255"), 3, "65536")),
       "invalid value: integer `65536`, expected u16"},
      {"isFake true",
       note_chart(note_with("").replace(note_with("").find(R"("isFake":0)"), 10, R"("isFake":true)")),
       "expected u8"},
      {"rotateWithFather 1", line_chart(R"(,"rotateWithFather":1)"), "expected a boolean"},
      {"note without size", note_chart("{" + note_no_size + "}"), "missing field `size` in struct RPENote"},
      {"event without end", event_chart(R"({"start":0,"startTime":[0,0,1],"endTime":[1,0,1]})"),
       "missing field `end` in struct RPEEvent"},
      {"three bezier points", event_chart(std::string("{") + kEvent + R"(,"bezierPoints":[0,0,1]})"),
       "invalid length 3"},
      {"negative numerator", event_chart(R"({"start":0,"end":1,"startTime":[0,-1,2],"endTime":[1,0,1]})"),
       "expected u32"},
      {"control point with a string", line_chart(R"(,"sizeControl":[{"easing":1,"x":0,"note":"big"}])"),
       "invalid type: string \"big\", expected f32"},
      {"control point with null", line_chart(R"(,"sizeControl":[{"easing":1,"x":0,"size":null}])"),
       "expected f32"},
      {"control point without x", line_chart(R"(,"sizeControl":[{"easing":1,"size":1}])"),
       "missing field `x` in struct RPECtrlEvent"},
      {"control point with two easings", line_chart(R"(,"sizeControl":[{"easing":1,"x":0,"easing":2}])"),
       "duplicate field `easing`"},
      {"declared key twice", line_chart(R"(,"zOrder":1,"zOrder":2)"), "duplicate field `zOrder`"},
      {"float beyond f32",
       note_chart(note_with("").replace(note_with("").find(R"("positionX":0)"), 13, R"("positionX":1e39)")),
       "number out of range"},
      {"number beyond f64", line_chart(R"(,"zOrder":1e400)"), "number out of range"},
      {"text after the chart", chart_text("") + " x", "trailing characters"},
      {"byte-order mark", "\xEF\xBB\xBF" + chart_text(""), "expected"},
      {"cut short", chart_text("").substr(0, 40), "EOF"},
  };
  for (const Row& row : rows) {
    const std::string got = outcome(row.text);
    EXPECT_TRUE(contains(got, row.message)) << row.name << ": " << got;
    EXPECT_TRUE(contains(got, " at line ")) << row.name << ": " << got;
  }
}

TEST(RpeRead, SkippedKeysAndWhiteSpace) {
  // Unknown keys are skipped whatever they hold (even repeated, even numbers no float holds),
  // in every record but a control point, which keeps them.
  auto c = read_rpe_chart(line_chart(R"(,"Group":{"a":[1,{"b":null}]},"Group":[1e400],"bpmfactor":1.0)") +
                          " \n\t\r");
  // Group appears twice and its 1e400 is beyond a double, yet the chart is read; the same number
  // in RPEVersion or zOrder is refused.
  ASSERT_TRUE(c) << c.error().message();

  auto note = read_rpe_chart(note_chart(note_with(R"(,"extra":[[[]]],"extra":"x")")));
  EXPECT_TRUE(note) << note.error().message();
}

TEST(RpeRead, Nesting) {
  // The version is read into a value two levels down: its own levels may take the text to
  // 127 levels and no further. Skipped values do not count.
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // The chart object and META take two levels, so 125 more make 127, the last depth allowed, and
  // 126 make 128.
  EXPECT_EQ(outcome(chart_text("", R"({"offset":0,"RPEVersion":)" + nested(125) + "}")), "ok");
  EXPECT_TRUE(contains(outcome(chart_text("", R"({"offset":0,"RPEVersion":)" + nested(126) + "}")),
                       "recursion limit exceeded"));
  EXPECT_EQ(outcome(chart_text("", R"({"offset":0,"skipped":)" + nested(400) + "}")), "ok");
}

TEST(RpeRead, TripleFromAHeldValue) {
  // The extras read beats from values they already hold, by the same rules.
  auto v = support::json::read_value("[4, 1, 2]");
  ASSERT_TRUE(v);
  auto t = support::json::read_from<chart::core::Triple>(*v);
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(*t, (chart::core::Triple{4, 1, 2}));
  EXPECT_EQ(t->beats(), 4.5);
  auto zero = support::json::read_from<chart::core::Triple>(*support::json::read_value("[1, 0, 0]"));
  ASSERT_TRUE(zero);  // read as it stands; the beat conversion refuses it
  EXPECT_EQ(zero->denominator, 0u);
  // Each of these is valid JSON, so read_value gives a value to dereference and the refusal comes
  // from reading it as a beat.
  for (const char* bad : {"[1, 2]", "[1.5, 0, 1]", "{\"bar\":1}", "[0, -1, 2]"})
    EXPECT_FALSE(support::json::read_from<chart::core::Triple>(*support::json::read_value(bad))) << bad;
}

// A text read as it stands and with padding behind it: the padding gives the text reader's
// short ways the room they need, so the two readings take different ways.
template <class T>
struct BothWays {
  support::Result<T> tight;
  support::Result<T> plain;
};
template <class T>
BothWays<T> read_both_ways(const char* text) {
  // Spaces after a value are allowed, so the padding does not change what the text means and the
  // two results can be compared directly.
  return {support::json::read<T>(std::string(text) + std::string(40, ' ')), support::json::read<T>(text)};
}
// Both readings refused, with one message.
template <class T>
void expect_same_refusal(const BothWays<T>& r, const char* text) {
  // A failed ASSERT returns from this helper only, so the calling loop goes on to its next case.
  // Whole messages are compared below, so the two ways must also report a fault in the same words.
  ASSERT_FALSE(r.tight) << text;
  ASSERT_FALSE(r.plain) << text;
  EXPECT_EQ(r.tight.error().message(), r.plain.error().message()) << text;
}

TEST(RpeRead, TripleTextForms) {
  // Beats written tightly ([12,1,4]) take a short way through the text reader; every other
  // form takes the record way. Both must give the same beat and refuse the same texts, and
  // so must a held value.
  struct Case {
    const char* text;
    std::optional<core::Triple> beat;
  };
  // The bar reaches to the limits of i32 and the numerator to that of u32; one more, 2147483648 or
  // 4294967296, is refused. -0 is read as 0 even for the unsigned numerator, but -1 is not. 1.0
  // and 1e0 are refused although they are whole, and 01 and 1. are not JSON numbers.
  const Case cases[] = {
      {"[0,0,1]", core::Triple{0, 0, 1}},
      {"[12,3,4]", core::Triple{12, 3, 4}},
      {"[-7,1,2]", core::Triple{-7, 1, 2}},
      {"[-0,-0,1]", core::Triple{0, 0, 1}},
      {"[1234567,7654321,9999999]", core::Triple{1234567, 7654321, 9999999}},
      {"[12345678,1,2]", core::Triple{12345678, 1, 2}},
      {"[ 1, 2 ,3 ]", core::Triple{1, 2, 3}},
      {"[2147483647,4294967295,0]", core::Triple{2147483647, 4294967295u, 0}},
      {"[-2147483648,0,1]", core::Triple{-2147483648, 0, 1}},
      {"[2147483648,0,1]", std::nullopt},
      {"[0,4294967296,1]", std::nullopt},
      {"[0,-1,2]", std::nullopt},
      {"[0,0,-3]", std::nullopt},
      {"[01,0,1]", std::nullopt},
      {"[1.0,0,1]", std::nullopt},
      {"[1,0,1e0]", std::nullopt},
      {"[1,0,1.]", std::nullopt},
      {"[0,0]", std::nullopt},
      {"[0,0,1,1]", std::nullopt},
      {"[0,0,1}", std::nullopt},
      {"[0,0,]", std::nullopt},
      {"[0,\"0\",1]", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto both = read_both_ways<core::Triple>(c.text);
    const auto& [tight, plain] = both;
    // Stays empty both when the text is not JSON, as with [0,0,1}, and when the value is no beat,
    // as with [0,0], so one check covers both.
    std::optional<core::Triple> held;
    if (const auto value = support::json::read_value(c.text)) {
      if (auto h = support::json::read_from<core::Triple>(*value)) held = *h;
    }
    if (c.beat) {
      ASSERT_TRUE(tight) << c.text << ": " << tight.error().message();
      EXPECT_EQ(*tight, *c.beat) << c.text;
      ASSERT_TRUE(plain) << c.text;
      EXPECT_EQ(*plain, *c.beat) << c.text;
      ASSERT_TRUE(held) << c.text;
      EXPECT_EQ(*held, *c.beat) << c.text;
    } else {
      expect_same_refusal(both, c.text);
      EXPECT_FALSE(held) << c.text << " read from a held value";
    }
  }
  // The depth limit counts a beat as a level, whichever way it is read.
  for (const std::string& text : {std::string("[1,2,3]"), "[1,2,3]" + std::string(40, ' ')}) {
    // With no depth allowed, the beat's own array is already one level too many, so even a good
    // beat fails. The loop gives the text plain and padded so that the short way is held to the
    // limit too.
    const auto t = support::json::read<core::Triple>(text, {.max_depth = 0});
    ASSERT_FALSE(t);
    EXPECT_NE(t.error().message().find("recursion limit exceeded"), std::string::npos) << t.error().message();
  }
}

TEST(RpeRead, BezierPointTextForms) {
  // Curve points written tightly take the same short way as beats; both readings must give
  // the same chart floats.
  struct Case {
    const char* text;
    // The expected points are float literals, so the reader must round a decimal to the same float
    // as the compiler does.
    std::optional<std::array<float, 4>> points;
  };
  // The good rows cover a minus zero, more digits than a float holds, an exponent, a long whole
  // part and a space after a comma. 1e39 is beyond the largest float, about 3.4e38; three or five
  // points, a bare .5 and null are refused.
  const Case cases[] = {
      {"[0.42,0,0.58,1]", std::array{0.42f, 0.0f, 0.58f, 1.0f}},
      {"[0.68,-0.55,0.27,1.55]", std::array{0.68f, -0.55f, 0.27f, 1.55f}},
      {"[-0.0,1.0000001,9999999.9999999,0.1]", std::array{-0.0f, 1.0000001f, 9999999.9999999f, 0.1f}},
      {"[0.123456789,1e1,12345678.5,-3]", std::array{0.123456789f, 10.0f, 12345678.5f, -3.0f}},
      {"[0.5, 0.5,0.5,0.5]", std::array{0.5f, 0.5f, 0.5f, 0.5f}},
      {"[1e39,0,0,0]", std::nullopt},
      {"[0,0,1]", std::nullopt},
      {"[0,0,0,0,0]", std::nullopt},
      {"[0,0,0,.5]", std::nullopt},
      {"[0,0,0,null]", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto both = read_both_ways<parse::RpeBezierPoints>(c.text);
    const auto& [tight, plain] = both;
    if (c.points) {
      ASSERT_TRUE(tight) << c.text << ": " << tight.error().message();
      ASSERT_TRUE(plain) << c.text;
      for (std::size_t i = 0; i < 4; ++i) {
        // Bit for bit: -0 stays -0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>((*tight)[i]), std::bit_cast<std::uint32_t>((*c.points)[i]))
            << c.text << " point " << i;
        // The plain reading is held to the same bits, since an ordinary float comparison would let
        // 0 pass for -0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>((*plain)[i]), std::bit_cast<std::uint32_t>((*c.points)[i]))
            << c.text << " point " << i;
      }
    } else {
      expect_same_refusal(both, c.text);
    }
  }
}

}  // namespace
