// The conversion of RPE charts into the chart model, headless: what lines and notes become,
// what is loaded once, and the failures with their chains of context.
#include <gtest/gtest.h>

#include <bit>
#include <variant>

#include "log/log.h"
#include "rpe/rpe_harness.h"

using namespace engine;
using namespace chart;
using namespace rpetest;

namespace {

// Builds small RPE charts as JSON text, runs them through the conversion and compares the
// resulting model, or the whole chain of error messages, with exact expectations. The fixture
// holds the file system and the media that convert works with, so a test puts its files there
// first, converts, and then reads the counters of reads, decodes and uploads. googletest makes a
// new fixture for each test, so counts start afresh between tests but add up over several
// conversions within one. The end time and feature flag checks also call the parse functions
// directly, without building a model.
class RpeConvert : public RpeTest {};

// Finds a note by exact comparison of times, which works because the tests place notes on whole
// beats that convert to whole seconds. With equal times the first match wins, so each list of
// notes uses distinct beats. A miss records a failure and returns the first note so that the test
// can go on, which requires a line with at least one note. The reference points into the model,
// which must outlive it.
const chart::core::Note& note_at(const chart::core::JudgeLine& line, double time) {
  for (const chart::core::Note& n : line.notes)
    if (n.time == time) return n;
  ADD_FAILURE() << "no note at " << time;
  return line.notes.front();
}

// Copies time and value into pairs so that one EXPECT_EQ checks number, order and contents of the
// keyframes together. The tween between keyframes is dropped, so a wrong easing does not show in
// these comparisons.
std::vector<std::pair<double, float>> keyframes(const chart::core::AnimFloat& a) {
  std::vector<std::pair<double, float>> out;
  for (const auto& k : a.keyframes()) out.emplace_back(k.time, k.value);
  return out;
}

TEST_F(RpeConvert, ChartLevelValues) {
  auto model = convert(chart_text("", R"({"offset":-250})"));
  ASSERT_TRUE(model) << chain(model);
  // The chart gives its offset in milliseconds and the model keeps seconds, sign included: -250 /
  // 1000 = -0.25. Both quarters are exact in binary, so plain equality holds.
  EXPECT_EQ(model->offset, -0.25f);
  EXPECT_TRUE(model->lines.empty());
  // Comparing the bit pattern pins the float to its last bit, without a rounded decimal in the
  // expectation.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(model->settings.line_length_factor), 0x3efcd6e9u);
  EXPECT_FALSE(model->settings.alpha_extension || model->settings.hold_partial_cover ||
               model->settings.aspect_scaled_line);

  auto later = convert(chart_text(line(), R"({"offset":250})"));
  ASSERT_TRUE(later) << chain(later);
  EXPECT_EQ(later->offset, 0.25f);
  ASSERT_EQ(later->lines.size(), 1u);

  // An empty tempo list converts nothing, which a chart without notes or events never asks.
  EXPECT_EQ(chain(convert(chart_text(line(), R"({"offset":0})", "[]"))), "ok");
}

// The tempo is 60 bpm from beat 0, so a beat lasts one second and beats can be read as seconds.
// The end time is the latest end that counts, but at least 0, plus one second.
TEST_F(RpeConvert, EndTime) {
  // Text that does not parse is recorded as a failure and replaced by an empty chart, so the
  // caller has something to work on and the remaining checks still run.
  auto read = [](const std::string& text) {
    auto c = chart::parse::read_rpe_chart(text);
    EXPECT_TRUE(c) << chain(c);
    return c ? std::move(*c) : chart::parse::RPEChart();
  };
  auto end_of = [&](const std::string& lines) {
    chart::core::BpmList bpm({{0.0, 60.0}});
    return chart::parse::rpe_end_time(bpm, read(chart_text(lines)));
  };
  // With no lines the latest end is 0, and the added second gives 1.
  EXPECT_EQ(*end_of(""), 1.0);
  // The last note ends at 120 s, the events before.
  const std::string alpha = R"(,"eventLayers":[{"alphaEvents":[)" + event(0, 30, "0", "255") + "]}]";
  // max(30, 120) + 1 = 121: the alpha event ends at 30 and the note at 120.
  EXPECT_EQ(*end_of(line(alpha + R"(,"notes":[)" + note(120) + "]")), 121.0);
  // Speed, colour, incline, paint and gif events do not count; text and scale events do.
  EXPECT_EQ(
      *end_of(line(R"(,"eventLayers":[{"speedEvents":[)" + event(0, 300, "1", "1") +
                   R"(]}],"extended":{"colorEvents":[{"start":[0,0,0],"end":[1,1,1],"startTime":[0,0,1],)"
                   R"("endTime":[400,0,1]}],"inclineEvents":[)" +
                   event(0, 500, "0", "1") + "]}")),
      1.0);
  // max(7, 5) + 1 = 8: the scale event ends last, at beat 7.
  EXPECT_EQ(*end_of(line(R"(,"extended":{"scaleYEvents":[)" + event(0, 7, "1", "2") + R"(],"textEvents":[)" +
                         event(0, 5, R"("a")", R"("b")") + "]}")),
            8.0);
  // Every group counts from 0: times before the chart's start leave the end at 1.
  EXPECT_EQ(*end_of(line(R"(,"notes":[)" + note(-5) + "]")), 1.0);

  chart::core::BpmList bpm({{0.0, 60.0}});
  // The layer is taken by value because the chart returned by read is a temporary that is gone
  // after this statement; a reference into it would dangle. The copy can also be changed below.
  chart::parse::RPEEventLayer layer =
      *read(chart_text(line(R"(,"eventLayers":[{"rotateEvents":[)" + event(0, 3, "0", "1") +
                            R"(],"speedEvents":[)" + event(0, 50, "1", "1") + "]}]")))
           .judge_line_list[0]
           .event_layers[0];
  // The outer dereference unwraps the result, the inner optional tells whether there was a layer.
  // The rotation ends at 3; the speed event lasts until 50 but is left out.
  EXPECT_EQ(*chart::parse::max_event_end_time(bpm, &layer), std::optional(3.0));
  layer.rotate_events.reset();
  // Only the speed event remains now. A layer that exists but has no event that counts gives 0,
  // while a null layer gives no value at all.
  EXPECT_EQ(*chart::parse::max_event_end_time(bpm, &layer), std::optional(0.0));
  EXPECT_EQ(*chart::parse::max_event_end_time(bpm, nullptr), std::nullopt);

  // The floor position runs to the end time.
  auto model = convert(chart_text(line(R"(,"eventLayers":[{"speedEvents":[)" + event(0, 4, "10", "10") +
                                       R"(]}],"notes":[)" + note(120) + "]")));
  ASSERT_TRUE(model) << chain(model);
  // The speed event stops at 4 s, yet the last keyframe lies at the chart's end, 120 + 1 = 121, so
  // the note at 120 s still has a floor position to be read from.
  EXPECT_EQ(model->lines[0].height.keyframes().back().time, 121.0);
}

// One chart carries a note for each property, at distinct beats so that note_at can pick them out.
// Properties a note leaves out are checked on the plain note at beat 1.
TEST_F(RpeConvert, Notes) {
  const std::string notes =
      note(1, 1) + "," + note(2, 2, R"(,"endTime":[4,0,1])") + "," +
      note(3, 3, R"(,"positionX":675,"yOffset":450,"speed":2,"size":1.5,"above":0)") + "," +
      note(4, 4, R"(,"isFake":1,"tint":[255,0,51],"tintHitEffects":[0,255,0],"judgeArea":2)") + "," +
      note(10, 1, R"(,"alpha":128,"visibleTime":2)") + "," + note(11, 1, R"(,"alpha":100)") + "," +
      note(12, 1, R"(,"alpha":300,"visibleTime":2)");
  auto model = convert(chart_text(line(R"(,"notes":[)" + notes + "]")));
  ASSERT_TRUE(model) << chain(model);
  const chart::core::JudgeLine& l = model->lines.at(0);
  ASSERT_EQ(l.notes.size(), 7u);

  // Without speed events every note stands at height 0.
  for (const chart::core::Note& n : l.notes) EXPECT_EQ(n.height, 0.0);

  // The chart's type numbers map as 1 click, 2 hold, 3 flick, 4 drag; note that hold comes before
  // flick.
  EXPECT_EQ(note_at(l, 1).kind, chart::core::NoteKind::click());
  // The hold's end comes from its endTime beat [4,0,1], which is 4 s at one beat a second.
  EXPECT_EQ(note_at(l, 2).kind, chart::core::NoteKind::hold(4.0, 0.0));
  EXPECT_EQ(note_at(l, 3).kind, chart::core::NoteKind::flick());
  EXPECT_EQ(note_at(l, 4).kind, chart::core::NoteKind::drag());

  const chart::core::Note& moved = note_at(l, 3);
  // Half the chart's width of 1350 becomes one model unit: 675 * 2 / 1350 = 1.
  EXPECT_EQ(keyframes(moved.object.translation_x), (std::vector<std::pair<double, float>>{{0.0, 1.0f}}));
  // The vertical offset is multiplied by the note's speed before it is scaled: 450 * 2 / 450 = 2.
  // With speed left out of the product the result would be 1.
  EXPECT_EQ(keyframes(moved.object.translation_y), (std::vector<std::pair<double, float>>{{0.0, 2.0f}}));
  EXPECT_EQ(keyframes(moved.object.scale_x), (std::vector<std::pair<double, float>>{{0.0, 1.5f}}));
  EXPECT_EQ(moved.speed, 2.0);
  EXPECT_FALSE(moved.above);
  EXPECT_TRUE(note_at(l, 1).above);

  const chart::core::Note& tinted = note_at(l, 4);
  EXPECT_TRUE(tinted.fake);
  // Colour channels are divided by 255, so 51 becomes 0.2, and the opacity is filled in as 1
  // because the chart gives three channels only.
  EXPECT_EQ(tinted.tint, (framework::Color{1.0f, 0.0f, 0.2f, 1.0f}));
  EXPECT_EQ(tinted.hit_fx_color, (framework::Color{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(tinted.judge_area, 2.0f);
  EXPECT_EQ(note_at(l, 1).tint, framework::WHITE);
  // A missing hit effect colour stays unset instead of turning white as the missing tint does, so
  // the two cases can be told apart.
  EXPECT_FALSE(note_at(l, 1).hit_fx_color);
  EXPECT_EQ(note_at(l, 1).judge_area, 1.0f);

  // Opacity: full without keyframes; hidden until visibleTime before the note; a constant
  // below 255.
  EXPECT_TRUE(note_at(l, 1).object.alpha.keyframes().empty());
  // The note is due at 10 s and visible for 2 s before, so its opacity is 0 from the start and
  // becomes 128 / 255 at 10 - 2 = 8 s.
  EXPECT_EQ(keyframes(note_at(l, 10).object.alpha),
            (std::vector<std::pair<double, float>>{{0.0, 0.0f}, {8.0, 128.0f / 255.0f}}));
  EXPECT_EQ(keyframes(note_at(l, 11).object.alpha),
            (std::vector<std::pair<double, float>>{{0.0, 100.0f / 255.0f}}));
  // An alpha of 300 counts as full opacity, 1.0 and not 300 / 255. The keyframes are still needed
  // because the note stays hidden until 12 - 2 = 10 s.
  EXPECT_EQ(keyframes(note_at(l, 12).object.alpha),
            (std::vector<std::pair<double, float>>{{0.0, 0.0f}, {10.0, 1.0f}}));
}

TEST_F(RpeConvert, HitSounds) {
  fs.put("Tap.mp3", {1, 2, 3});
  fs.put("boom.ogg", {4, 5});
  const std::string notes =
      note(1, 4, R"(,"hitsound":"tap.mp3")") + "," + note(2, 1, R"(,"hitsound":"flick.mp3")") + "," +
      note(3, 2, R"(,"hitsound":"drag.mp3")") + "," + note(4, 2) + "," + note(5, 3) + "," + note(6, 4) + "," +
      note(7, 1, R"(,"hitsound":"Tap.mp3")") + "," + note(8, 1, R"(,"hitsound":"boom.ogg")") + "," +
      note(9, 3, R"(,"hitsound":"boom.ogg")");
  // The second line names boom.ogg as well, so the counts below show that sounds are shared across
  // the chart and not just within a line.
  auto model = convert(chart_text(line(R"(,"notes":[)" + notes + "]") + "," +
                                  line(R"(,"notes":[)" + note(10, 1, R"(,"hitsound":"boom.ogg")") + "]")));
  ASSERT_TRUE(model) << chain(model);
  const chart::core::JudgeLine& l = model->lines.at(0);
  EXPECT_EQ(note_at(l, 1).hitsound, chart::core::HitSound::click());
  EXPECT_EQ(note_at(l, 2).hitsound, chart::core::HitSound::flick());
  EXPECT_EQ(note_at(l, 3).hitsound, chart::core::HitSound::drag());
  EXPECT_EQ(note_at(l, 4).hitsound, chart::core::HitSound::click());  // a hold sounds like a click
  EXPECT_EQ(note_at(l, 5).hitsound, chart::core::HitSound::flick());
  EXPECT_EQ(note_at(l, 6).hitsound, chart::core::HitSound::drag());
  EXPECT_EQ(note_at(l, 7).hitsound, chart::core::HitSound::custom("Tap.mp3"));
  EXPECT_EQ(note_at(l, 9).hitsound, chart::core::HitSound::custom("boom.ogg"));
  // Each custom sound is read and decoded once for the chart, whichever line names it.
  EXPECT_EQ(fs.reads_of("boom.ogg"), 1u);
  // Four notes use custom sounds, but they name only two files, Tap.mp3 and boom.ogg, hence two
  // decodes.
  EXPECT_EQ(media.counts->sounds.load(), 2);
  EXPECT_EQ(model->hitsounds.size(), 2u);
  EXPECT_EQ(model->hitsounds.at("boom.ogg").frame_count(), 2u);

  // The chain runs from the outermost context to the cause, joined by " | ". A custom sound that
  // cannot be found fails the whole conversion; the note does not fall back to the sound of its
  // type.
  EXPECT_EQ(chain(convert(chart_text(line(R"(,"notes":[)" + note(1, 1, R"(,"hitsound":"gone.wav")") + "]")))),
            "In judge line #0 (l). | Hitsound `gone.wav` is missing. | No such file or directory: gone.wav");
  // This file exists but is empty, so reading succeeds and decoding fails. The error therefore
  // lacks the context about a missing hitsound.
  fs.put("empty.wav", {});
  EXPECT_EQ(
      chain(convert(chart_text(line(R"(,"notes":[)" + note(1, 1, R"(,"hitsound":"empty.wav")") + "]")))),
      "In judge line #0 (l). | not a sound");
}

// Covers which kind a line becomes when several could apply. Paint events win over text events, a
// texture wins over text events, and gif events matter only if the line also names a picture.
TEST_F(RpeConvert, WhatALineDraws) {
  fs.put("t.png", png(4, 2));
  fs.put("g.gif", gif(3));
  const std::string paint_text = R"(,"extended":{"paintEvents":[)" + event(0, 1, "5", "6") +
                                 R"(],"textEvents":[)" + event(0, 1, R"("a")", R"("b")") + "]}";
  const std::string text = R"(,"extended":{"textEvents":[)" + event(1, 2, R"("a")", R"("b")") + "]}";
  const std::string gif_events = R"(,"extended":{"gifEvents":[]})";
  // The index in this list is the index in the model: 0 paint with text, 1 text, 2 gif events
  // without a picture, 3 texture with text, 4 the same texture again, 5 gif, 6 a plain line.
  auto model = convert(chart_text(line(paint_text) + "," + line(text) + "," + line(gif_events) + "," +
                                  line(text, "tex", "t.png") + "," + line("", "again", "t.png") + "," +
                                  line(gif_events, "gif", "g.gif") + "," + line()));
  ASSERT_TRUE(model) << chain(model);
  const auto& lines = model->lines;
  EXPECT_TRUE(std::holds_alternative<chart::core::PaintLine>(lines[0].kind));
  const auto& brush = std::get<chart::core::PaintLine>(lines[0].kind).brush;
  EXPECT_EQ(keyframes(brush), (std::vector<std::pair<double, float>>{{0.0, 5.0f}, {1.0, 6.0f}}));
  ASSERT_TRUE(std::holds_alternative<chart::core::TextLine>(lines[1].kind));
  // A text list leads with the empty text until its first event.
  EXPECT_EQ(std::get<chart::core::TextLine>(lines[1].kind).text.keyframes().front().value, "");
  EXPECT_TRUE(std::holds_alternative<chart::core::NormalLine>(lines[2].kind));
  ASSERT_TRUE(std::holds_alternative<chart::core::TextureLine>(lines[3].kind));
  ASSERT_TRUE(std::holds_alternative<chart::core::TextureLine>(lines[4].kind));
  ASSERT_TRUE(std::holds_alternative<chart::core::GifLine>(lines[5].kind));
  EXPECT_TRUE(std::holds_alternative<chart::core::NormalLine>(lines[6].kind));

  const auto& tex = std::get<chart::core::TextureLine>(lines[3].kind);
  EXPECT_EQ(tex.path, "t.png");
  EXPECT_EQ(tex.texture.width(), 4.0f);
  // Equal ids show that both lines hold the same uploaded texture, not two uploads of the same
  // picture.
  EXPECT_EQ(std::get<chart::core::TextureLine>(lines[4].kind).texture.id(), tex.texture.id());
  const auto& g = std::get<chart::core::GifLine>(lines[5].kind);
  EXPECT_EQ(g.frames.frames.size(), 3u);
  // Three frames of 100 ms each add up to 300 ms.
  EXPECT_EQ(g.frames.total, chart::core::GifMillis(300));
  // The list of gif events is empty, yet the frame animation has keyframes, so the gif plays
  // without being driven by the chart.
  EXPECT_FALSE(g.frame.keyframes().empty());
  // The picture was read and uploaded once, with mipmaps; the gif's frames without.
  EXPECT_EQ(fs.reads_of("t.png"), 1u);
  // line.png is the name a line carries when it has no picture of its own; it must not be looked
  // up in the chart's folder, where it does not exist.
  EXPECT_EQ(fs.reads_of("line.png"), 0u);
  EXPECT_EQ(media.counts->mipmapped.load(), 1);
  // One upload for t.png, shared by two lines, and one for each of the three gif frames: 1 + 3 =
  // 4.
  EXPECT_EQ(media.counts->textures.load(), 4);

  // Scale: a drawn line takes its values as they are, a texture's by 2/1350.
  EXPECT_EQ(keyframes(lines[6].object.scale_x), (std::vector<std::pair<double, float>>{{0.0, 1.0f}}));
  EXPECT_EQ(keyframes(lines[3].object.scale_y),
            (std::vector<std::pair<double, float>>{{0.0, 0.0014814815f}}));
}

TEST_F(RpeConvert, TextureReuseIsLogged) {
  fs.put("t.png", png(2, 2));
  // The capture has to exist before the conversion, since the message is written while the second
  // line is being converted.
  tarvo_log::LogCapture capture;
  auto model = convert(chart_text(line("", "a", "t.png") + "," + line("", "b", "t.png")));
  ASSERT_TRUE(model) << chain(model);
  // The id is read from the model, so the expected message ties the log to the texture the line
  // really holds.
  const auto id = std::get<chart::core::TextureLine>(model->lines[0].kind).texture.id();
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Debug, "texture t.png reused, id: " + std::to_string(id)));
  EXPECT_EQ(fs.reads_of("t.png"), 1u);
}

TEST_F(RpeConvert, LineProperties) {
  const std::string more = R"(,"father":-1,"rotateWithFather":true,"zOrder":3,"isCover":0,"attachUI":"bar")";
  auto model = convert(chart_text(line(more, "a") + "," + line(R"(,"father":0)", "b")));
  ASSERT_TRUE(model) << chain(model);
  const auto& a = model->lines[0];
  // A father of -1 means no parent. Other negative values are errors, as the failure table shows
  // for -3.
  EXPECT_FALSE(a.parent);
  EXPECT_TRUE(a.rotate_with_parent);
  EXPECT_EQ(a.z_order, 3);
  // The flag is inverted on the way in: isCover 0 means that notes below the line are shown. Line
  // b leaves isCover out and is expected to cover.
  EXPECT_TRUE(a.show_below);
  EXPECT_EQ(a.attach_ui, chart::core::UIElement::Bar);
  // Index 0 is a valid parent, so the model keeps an optional; testing the index for zero would
  // lose the first line as a parent.
  EXPECT_EQ(model->lines[1].parent, 0u);
  EXPECT_FALSE(model->lines[1].show_below);
  EXPECT_FALSE(model->lines[1].attach_ui);
  // A line with no layers at all stands still: opacity, rotation and position constant 0.
  for (const chart::core::AnimFloat* anim : {&a.object.alpha, &a.object.rotation, &a.object.translation_x})
    EXPECT_EQ(keyframes(*anim), (std::vector<std::pair<double, float>>{{0.0, 0.0f}}));
  // Without speed events the height has no keyframes at all, unlike the other animations, which
  // get a constant 0.
  EXPECT_TRUE(a.height.keyframes().empty());
}

// Compares complete chains, so missing, extra or reordered context fails a row. Errors met while
// converting a line start with its number and name; errors about the chart as a whole, such as
// parents, a bad tempo or broken JSON, carry no line context.
TEST_F(RpeConvert, Failures) {
  // The file must exist so that its row fails at decoding the picture and not at reading it.
  fs.put("bad.png", {1, 2, 3});
  struct Row {
    const char* name;
    std::string text;
    std::string chain;
  };
  const std::string layers = R"(,"eventLayers":[)";
  const Row rows[] = {
      {"note type 5", chart_text(line(R"(,"notes":[)" + note(1, 5) + "]")),
       "In judge line #0 (l). | Unknown note type: 5."},
      {"parents in a cycle", chart_text(line(R"(,"father":1)", "a") + "," + line(R"(,"father":0)", "b")),
       "found infinite recursive parent relations"},
      {"a line its own parent", chart_text(line(R"(,"father":0)")),
       "found infinite recursive parent relations"},
      {"parent beyond the lines", chart_text(line(R"(,"father":5)") + "," + line()),
       "line 0 has parent 5, but the chart has 2 lines"},
      {"negative parent", chart_text(line() + "," + line(R"(,"father":-3)")),
       "line 1 has parent -3, but the chart has 2 lines"},
      {"missing texture", chart_text(line("", "l", "gone.png")),
       "In judge line #0 (l). | Failed to load illustration at gone.png. | No such file or directory: "
       "gone.png"},
      {"texture above the chart", chart_text(line("", "l", "../x.png")),
       "In judge line #0 (l). | Failed to load illustration at ../x.png. | path traversal"},
      {"missing gif", chart_text(line(R"(,"extended":{"gifEvents":[]})", "l", "g.gif")),
       "In judge line #0 (l). | Failed to load gif at g.gif. | No such file or directory: g.gif"},
      {"undecodable picture", chart_text(line("", "l", "bad.png")),
       "In judge line #0 (l). | the image format could not be determined"},
      {"a note's offset beyond floats",
       chart_text(line(R"(,"notes":[)" + note(1, 1, R"(,"yOffset":3e38,"speed":3e38)") + "]")),
       "In judge line #0 (l). | The note's yOffset is not a finite number."},
      {"bpm of 0", chart_text(line(), R"({"offset":0})", R"([{"bpm":0,"startTime":[0,0,1]}])"),
       "The bpm must be a finite number above 0."},
      {"a note without tempo", chart_text(line(R"(,"notes":[)" + note(1) + "]"), R"({"offset":0})", "[]"),
       "In judge line #0 (l). | The chart has no bpm, so its beats cannot be timed."},
      {"a note end with denominator 0",
       chart_text(line(R"(,"notes":[)" + note(1, 1, R"(,"endTime":[0,1,0])") + "]")),
       "In judge line #0 (l). | The beat [0, 1, 0] has a denominator of 0."},
      {"not a chart", "{}",
       "Failed to parse chart JSON. | missing field `META` in struct RPEChart at line 1 column 3"},
  };
  // The rows share one fixture and use EXPECT, so one wrong message does not hide the rows after
  // it.
  for (const Row& row : rows) {
    EXPECT_EQ(chain(convert(row.text)), row.chain) << row.name;
  }
  // The path is refused before the file system is asked, so no read of it may be counted.
  EXPECT_EQ(fs.reads_of("../x.png"), 0u);
}

TEST_F(RpeConvert, EventListFailuresNameTheirList) {
  // A start beat with denominator 0 in each list: its failure carries the list's context
  // inside the line's.
  fs.put("g.gif", gif(1));
  // Only the start beat is broken. The JSON still parses and the end beat is valid, so the failure
  // arises where the list's start times are converted and picks up that list's context.
  const std::string bad = R"({"start":1,"end":1,"startTime":[0,1,0],"endTime":[1,0,1]})";
  // Colour and text lists need values of their own form, three channels or a string; with plain
  // numbers they would fail on the value before the beat is looked at.
  const std::string bad_color = R"({"start":[0,0,0],"end":[1,1,1],"startTime":[0,1,0],"endTime":[1,0,1]})";
  const std::string bad_text = R"({"start":"a","end":"b","startTime":[0,1,0],"endTime":[1,0,1]})";
  struct Row {
    std::string line;
    std::string context;
  };
  auto layer = [&](const char* list) {
    return line(std::string(R"(,"eventLayers":[{")") + list + R"(":[)" + bad + "]}]");
  };
  // The default line.png keeps these lines free of pictures to load. The gif row passes a real
  // file instead, because gif events are read only for a line with a picture.
  auto ext = [&](const char* list, const std::string& e, const std::string& texture = "line.png") {
    return line(std::string(R"(,"extended":{")") + list + R"(":[)" + e + "]}", "l", texture);
  };
  const Row rows[] = {
      {layer("alphaEvents"), "Failed to parse alpha events."},
      {layer("moveXEvents"), "Failed to parse moveX events."},
      {layer("moveYEvents"), "Failed to parse moveY events."},
      {layer("rotateEvents"), "Failed to parse rotate events."},
      {layer("speedEvents"), "Failed to parse speed events."},
      {ext("scaleXEvents", bad), "Failed to parse scaleX events."},
      {ext("scaleYEvents", bad), "Failed to parse scaleY events."},
      {ext("inclineEvents", bad), "Failed to parse incline events."},
      {ext("paintEvents", bad), "Failed to parse paint events."},
      {ext("textEvents", bad_text), "Failed to parse text events."},
      {ext("colorEvents", bad_color), "Failed to parse color events."},
      {ext("gifEvents", bad, "g.gif"), "Failed to parse gif events."},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(chain(convert(chart_text(row.line))),
              "In judge line #0 (l). | " + row.context + " | The beat [0, 1, 0] has a denominator of 0.");
  }
}

// Null layers do not count towards the limit. The first chart holds 1025 empty layers and one
// null, and the message says 1025; the second holds 1024 and one null, and passes.
TEST_F(RpeConvert, LayerLimit) {
  std::string layers;
  // The loop includes the limit itself, so it writes one layer too many, and the comma is left out
  // before the first.
  for (std::size_t i = 0; i <= chart::parse::MAX_EVENT_LAYERS; ++i) layers += i ? ",{}" : "{}";
  EXPECT_EQ(chain(convert(chart_text(line(R"(,"eventLayers":[)" + layers + ",null]")))),
            "In judge line #0 (l). | A judge line has 1025 event layers; at most 1024 are read.");
  layers = "null";
  for (std::size_t i = 0; i < chart::parse::MAX_EVENT_LAYERS; ++i) layers += ",{}";
  EXPECT_EQ(chain(convert(chart_text(line(R"(,"eventLayers":[)" + layers + "]")))), "ok");
}

// Uses no fixture, since the flags are read from the text alone without files or media. The first
// flag tells of speed events with an easing, the second of lines attached to an interface element.
TEST(RpeFeatureFlags, SpeedEasingsAndAttachedElements) {
  // The expected message below is English, so the locale is set here.
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  struct Row {
    std::string lines;
    chart::parse::RpeFeatureFlags flags;
  };
  // The second row puts the eased speed event behind a null layer, which must be skipped without
  // ending the search. In the third row the easing belongs to an alpha event, so it does not set
  // the flag.
  const Row rows[] = {
      {"", {false, false}},
      {line(R"(,"eventLayers":[null,{"speedEvents":[)" + event(0, 1, "1", "2", R"(,"easingType":2)") + "]}]"),
       {true, false}},
      {line(R"(,"eventLayers":[{"speedEvents":[)" + event(0, 1, "1", "2") + R"(],"alphaEvents":[)" +
            event(0, 1, "1", "2", R"(,"easingType":5)") + "]}]"),
       {false, false}},
      {line() + "," + line(R"(,"attachUI":"pause")"), {false, true}},
  };
  for (const Row& row : rows) {
    auto flags = chart::parse::rpe_feature_flags(chart_text(row.lines));
    ASSERT_TRUE(flags) << chain(flags);
    EXPECT_EQ(*flags, row.flags) << row.lines;
  }
  // Only the start of the chain is compared; what follows the context is the JSON parser's own
  // wording.
  EXPECT_TRUE(chain(chart::parse::rpe_feature_flags("[]")).starts_with("Failed to parse chart JSON. | "));
}

}  // namespace
