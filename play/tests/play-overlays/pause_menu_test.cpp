// The paused play: the icons' presses and what they start, the timeline's markers and their
// drags, the time text and the countdown after a resume.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "log/log.h"
#include "pause_fixture.h"

namespace {

using namespace pausetest;
using tarvo_log::Level;
using tarvo_log::LogCapture;

// The scene reports a recreated music in its log, so this looks for a Debug record with exactly
// this target and message. If the scene's log line is reworded, this returns false and the cases
// that expect a recreation fail.
bool recreated(const LogCapture& capture) {
  for (const auto& r : capture.records())
    if (r.level == Level::Debug && r.target == "quil::scene::game" && r.message == "recreating music")
      return true;
  return false;
}

// Each case pauses a fresh play, feeds its taps into a single frame and compares the clock, the
// state and the countdown with what it expects. The taps aim at x -0.17 for exit, 0 for retry and
// 0.17 for resume.
TEST_F(PauseTest, IconPresses) {
  // The defaults of the expectations describe a press that did nothing: still paused, still
  // Playing, the clock at 10. A case spells out just the effects it expects. The default clock
  // matches the default clock_at, so a case that changes clock_at has to give clock as well.
  struct Case {
    const char* name;
    GameMode mode;
    std::vector<Tap> taps;
    double clock_at = 10.0;
    float speed = 1.0f;  // the setting; the clock runs at 1
    bool game_over = false;
    bool interactive = true;
    std::pair<double, double> range{0.0, 20.0};
    // Afterwards:
    bool paused = true;
    bool exit = false;
    GameState state = GameState::Playing;
    double clock = 10.0;
    bool recreated = false;
  };
  const float yx = -0.3f;  // the icons' row in exercise mode
  // Resuming goes back 3 s: from 10 to 7, or from 2 to -1. An exercise first moves to the range's
  // start when the clock is outside the range, so 1 with the range 5 to 9 becomes 5 - 3 = 2, while
  // 7 lies inside and becomes 4. Two taps bracket the icons' edge: 0.05 off the middle still
  // picks, 0.07 misses.
  const std::vector<Case> cases{
      {.name = "exit", .mode = GameMode::Normal, .taps = {started(-0.17f, 0.0f)}, .exit = true},
      {.name = "retry starts over",
       .mode = GameMode::Normal,
       .taps = {started(0.0f, 0.05f)},
       .paused = false,
       .state = GameState::Starting,
       .clock = 0.0},
      {.name = "retry is inert in a single attempt",
       .mode = GameMode::SingleAttempt,
       .taps = {started(0, 0)}},
      {.name = "resume is inert after a game over",
       .mode = GameMode::Normal,
       .taps = {started(0.17f, 0)},
       .game_over = true},
      {.name = "an inert pick leaves an earlier one",
       .mode = GameMode::Normal,
       .taps = {started(-0.17f, 0, 1), started(0.17f, 0, 2)},
       .game_over = true,
       .exit = true},
      {.name = "exit then resume: the later wins",
       .mode = GameMode::Normal,
       .taps = {started(-0.17f, 0, 1), started(0.17f, 0, 2)},
       .clock_at = 2.0,
       .paused = false,
       .state = GameState::BeforeMusic,
       .clock = -1.0},
      {.name = "resume then exit: the later wins",
       .mode = GameMode::Normal,
       .taps = {started(0.17f, 0, 1), started(-0.17f, 0, 2)},
       .exit = true},
      {.name = "only new touches pick", .mode = GameMode::Normal, .taps = {moved(0.17f, 0)}},
      {.name = "beside the row", .mode = GameMode::Normal, .taps = {started(0.17f, 0.07f)}},
      {.name = "nothing while not interactive",
       .mode = GameMode::Normal,
       .taps = {started(0.17f, 0)},
       .interactive = false},
      // The music has not played, so its position (0) lies less than 3 s in: the clock
      // runs up to the music's start from below zero again.
      {.name = "resume below 3 s of music",
       .mode = GameMode::Normal,
       .taps = {started(0.17f, 0)},
       .clock_at = 2.0,
       .paused = false,
       .state = GameState::BeforeMusic,
       .clock = -1.0},
      {.name = "exercise resume inside the range goes 3 s back",
       .mode = GameMode::Exercise,
       .taps = {started(0.17f, yx)},
       .clock_at = 7.0,
       .range = {5.0, 9.0},
       .paused = false,
       .clock = 4.0},
      {.name = "exercise resume outside the range starts from it",
       .mode = GameMode::Exercise,
       .taps = {started(0.17f, yx)},
       .clock_at = 1.0,
       .range = {5.0, 9.0},
       .paused = false,
       .clock = 2.0},
      {.name = "exercise resume near the start",
       .mode = GameMode::Exercise,
       .taps = {started(0.17f, yx)},
       .clock_at = 2.0,
       .range = {1.0, 9.0},
       .paused = false,
       .state = GameState::BeforeMusic,
       .clock = -1.0},
      {.name = "exercise icons sit higher",
       .mode = GameMode::Exercise,
       .taps = {started(0.17f, 0)},
       .range = {5.0, 15.0}},
      {.name = "a new speed recreates the music on resume",
       .mode = GameMode::Normal,
       .taps = {started(0.17f, 0)},
       .speed = 1.5f,
       .paused = false,
       .state = GameState::BeforeMusic,
       .clock = 7.0,
       .recreated = true},
      {.name = "and on retry",
       .mode = GameMode::Normal,
       .taps = {started(0, 0)},
       .speed = 1.5f,
       .paused = false,
       .state = GameState::Starting,
       .clock = 0.0,
       .recreated = true},
      {.name = "a change of 0.01 keeps the player",
       .mode = GameMode::Normal,
       .taps = {started(0.17f, 0)},
       .speed = 1.01f,
       .paused = false,
       .state = GameState::BeforeMusic,
       .clock = 7.0},
      {.name = "leaving needs no new player",
       .mode = GameMode::Normal,
       .taps = {started(-0.17f, 0)},
       .speed = 1.5f,
       .exit = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::config::Config config;
    config.speed = c.speed;
    config.interactive = c.interactive;
    auto s = paused_at(c.mode, c.clock_at, 20.0, config);
    s->game_over = c.game_over;
    std::tie(s->exercise_start, s->exercise_end) = c.range;
    // The chart's time gets a value of its own, so its step back shows apart from the clock's: 5 -
    // 3 = 2, wherever the clock was.
    s->res.time = 5.0;
    // Capturing starts after the play is set up, so that a record logged during the setup cannot
    // pass for a recreation caused by the press.
    LogCapture capture;
    ASSERT_TRUE(frame(*s, c.taps));
    EXPECT_EQ(clock.paused(), c.paused);
    EXPECT_EQ(s->should_exit, c.exit);
    EXPECT_EQ(s->state, c.state);
    EXPECT_NEAR(clock.now(), c.clock, 1e-9);
    EXPECT_EQ(recreated(capture), c.recreated);
    // A retry also lets the clock run, but it goes to Starting and has no countdown, so an
    // unpaused clock alone does not mean a resume.
    const bool resumed = !c.paused && c.state != GameState::Starting;
    EXPECT_EQ(s->resume_countdown.has_value(), resumed);
    if (resumed) {
      // The expected value is the float widened to double, so 1.01f is compared with its own
      // rounding and not with the double 1.01.
      EXPECT_EQ(clock.speed, static_cast<double>(c.speed));
      // The countdown stores a clock time 0.2 s before the point the clock went back to. A resume
      // to 7 leaves 6.8, so part of the first second is already spent when the countdown is first
      // drawn.
      EXPECT_NEAR(*s->resume_countdown, c.clock - 0.2, 1e-9);
      EXPECT_EQ(s->res.time, 2.0) << "the chart goes 3 s back with the clock";
    }
  }
}

// The range starts between the chart's two notes. The retry has to mark the note at 1 s as judged,
// since it lies before 1.5, and leave the one at 2 s open.
TEST_F(PauseTest, ExerciseRetryStartsFromTheRange) {
  auto s = paused_at(GameMode::Exercise, 8.0, 20.0);
  s->exercise_start = 1.5;
  s->exercise_end = 9.0;
  ASSERT_TRUE(frame(*s, {started(0, -0.3f)}));
  EXPECT_EQ(s->state, GameState::Starting);
  EXPECT_EQ(s->judge.last_time, 1.5);
  const auto& notes = s->chart.lines[0].notes;  // at 1 s and 2 s
  EXPECT_TRUE(notes[0].judge.is(chart::core::JudgeStatus::Tag::Judged));
  EXPECT_TRUE(notes[1].judge.is(chart::core::JudgeStatus::Tag::NotJudged));
}

// The global y of the markers' circles: the timeline is drawn 0.06 below the Ui's origin.
constexpr float kStartY = -0.12f + 0.06f, kEndY = 0.12f + 0.06f, kNowY = 0.06f;

// Each case grabs one marker where it stands, drags it with touch 7 over several frames and lets
// go. A range marker must change its own bound and leave the clock alone; the current-time marker
// must move the clock and undo the judgements.
TEST_F(PauseTest, MarkerDrags) {
  enum Marker { Start, End, Now };
  struct Case {
    const char* name;
    double track;
    std::pair<double, double> range;
    Marker marker;
    // The timeline runs from x -0.7 at the song's start to 0.7 at its end, so a drag to x asks for
    // (x + 0.7) / 1.4 of the track before a limit applies: 0.69 on 20 s asks for about 19.86 s.
    float to_x;  // where the drag ends
    std::pair<double, double> expect;
    // Read for the current-time marker alone; the range cases expect the clock to stay at 6.
    double clock = 10.0;
  };
  // The range start may lie between 0 and 3 s before the range end, so with the end at 12 the
  // 19.86 s asked for becomes 9. On the 2.5 s track the limits are the whole song, and the start
  // may pass the end. On the 4 s track with the start at 2, the end would have to be at least 5
  // and at most 4, which no value satisfies, so it is left alone.
  const std::vector<Case> cases{
      {"range start to the far right stops 3 s before the end", 20.0, {2, 12}, Start, 0.69f, {9, 12}},
      {"range end to the far left stops 3 s after the start", 20.0, {2, 12}, End, -0.69f, {2, 5}},
      {"range start within its interval", 20.0, {2, 12}, Start, -0.7f + 1.4f * 0.25f, {5, 12}},
      {"range start not below the song", 20.0, {2, 12}, Start, -0.9f, {0, 12}},
      {"range end not beyond the song", 20.0, {2, 12}, End, 0.9f, {2, 20}},
      {"short song: the start ranges over all of it", 2.5, {0.5, 2}, Start, 0.9f, {2.5, 2}},
      {"short song: the end ranges over all of it", 2.5, {0.5, 2}, End, -0.9f, {0.5, 0}},
      // Near the song's end no range end lies 3 s after the start: the end stays put.
      {"empty interval: the range end keeps its value", 4.0, {2, 4}, End, -0.69f, {2, 4}},
      {"empty interval: the range start keeps its value", 4.0, {0.5, 2.5}, Start, 0.69f, {0.5, 2.5}},
      {"the current time seeks", 20.0, {2, 12}, Now, 0.0f, {2, 12}, 10.0},
      {"the current time stays in the song", 20.0, {2, 12}, Now, 0.9f, {2, 12}, 20.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = paused_at(GameMode::Exercise, 6.0, c.track);
    std::tie(s->exercise_start, s->exercise_end) = c.range;
    // A judged note and a bad note are planted so that a seek can be seen to wipe them and a range
    // drag to leave them.
    s->chart.lines[0].notes[0].judge = chart::core::JudgeStatus::judged();
    s->bad_notes.push_back(chart::core::BadNote{});
    const double L = c.track;  // no offset
    // Turns a time into the x its marker stands at: 2 s of 20 gives -0.56. The first touch has to
    // land there for the drag to begin.
    auto X = [L](double t) { return static_cast<float>(1.4 * t / L - 0.7); };
    const float x0 = c.marker == Start ? X(c.range.first) : c.marker == End ? X(c.range.second) : X(6.0);
    const float y = c.marker == Start ? kStartY : c.marker == End ? kEndY : kNowY;

    ASSERT_TRUE(frame(*s, {started(x0, y, 7)}));
    ASSERT_TRUE(s->exercise_drag);
    // exercise_drag pairs the marker's handle with the id of the touch that holds it. The later
    // frames must use the same id to move and release the marker.
    EXPECT_EQ(s->exercise_drag->second, 7u);
    ASSERT_TRUE(frame(*s));  // a frame without the touch keeps the drag
    EXPECT_TRUE(s->exercise_drag);
    // The finger strays 0.2 off the marker's row, and the drag must still follow its x.
    ASSERT_TRUE(frame(*s, {moved(c.to_x, y + 0.2f, 7)}));
    ASSERT_TRUE(frame(*s, {ended(c.to_x, y + 0.2f, 7)}));
    EXPECT_FALSE(s->exercise_drag) << "the drag ends with its touch";
    EXPECT_NEAR(s->exercise_start, c.expect.first, 1e-5);
    EXPECT_NEAR(s->exercise_end, c.expect.second, 1e-5);
    // On a track of at most 3 s the range start may end up after the range end, as in 2.5 against
    // 2, so the check allows 3 s there. On longer tracks the start must not pass the end.
    EXPECT_LE(s->exercise_start, s->exercise_end + (c.track <= 3 ? 3.0 : 0.0));
    if (c.marker == Now) {
      EXPECT_NEAR(clock.now(), c.clock, 1e-5);
      EXPECT_TRUE(clock.paused());
      EXPECT_TRUE(s->bad_notes.empty());
      EXPECT_TRUE(s->chart.lines[0].notes[0].judge.is(chart::core::JudgeStatus::Tag::NotJudged));
    } else {
      EXPECT_NEAR(clock.now(), 6.0, 1e-9) << "a range drag moves no clock";
      EXPECT_EQ(s->bad_notes.size(), 1u);
    }
  }
}

TEST_F(PauseTest, OnlyOneMarkerIsDraggedAtATime) {
  auto s = paused_at(GameMode::Exercise, 6.0, 20.0);
  s->exercise_start = 2.0;
  s->exercise_end = 12.0;
  const float xs = 1.4f * 2.0f / 20.0f - 0.7f;
  const float xe = 1.4f * 12.0f / 20.0f - 0.7f;
  // Both markers touched in one frame: the range start is tested first.
  ASSERT_TRUE(frame(*s, {started(xe, kEndY, 2), started(xs, kStartY, 3)}));
  ASSERT_TRUE(s->exercise_drag);
  // The range end's touch comes first in the list, yet touch 3 wins: the order of the markers
  // decides, not the order of the touches.
  EXPECT_EQ(*s->exercise_drag, (std::pair<std::int8_t, std::uint64_t>{play::scene::kRangeStartHandle, 3}));
  // While it lasts, a new touch on the range end starts nothing.
  ASSERT_TRUE(frame(*s, {started(xe, kEndY, 4)}));
  // Touch 3 is absent from this frame, but absence does not release the drag, so touch 4 cannot
  // take it over.
  EXPECT_EQ(s->exercise_drag->second, 3u);
  EXPECT_EQ(s->exercise_end, 12.0);
}

// The timeline starts where the notes do: with offsets whose f32 sum depends on its order,
// a range start dragged past the left end lands on the play's offset to the bit.
TEST_F(PauseTest, TheTimelineStartsAtThePlaysOffsetToTheBit) {
  auto s = paused_at(GameMode::Exercise, 6.0, 20.0);
  // The three offsets add up to about -0.3. The difference 0.25f - 0.15f is not the same float as
  // 0.1f, so writing it as 0.1f could lose the dependence on order that is asserted below.
  s->chart.offset = 0.25f - 0.15f;
  s->res.config.offset = -0.7f;
  s->info_offset = 0.3f;
  // If both orders gave the same float, the exact comparison at the end could not tell a timeline
  // that sums the offsets its own way from one that agrees with offset().
  ASSERT_NE((s->chart.offset + s->info_offset) + s->res.config.offset, s->offset())
      << "offsets whose sum depends on its order";
  ASSERT_LT(s->offset(), 0.0f) << "the timeline starts at the offset only when it is negative";
  s->exercise_start = 2.0;
  s->exercise_end = 12.0;
  const double o = s->offset();
  // With its start at the offset, the timeline covers 20 - o seconds, about 20.3, so the marker
  // for 2 s stands near x -0.541 and not at -0.56 as it would without an offset.
  const float x0 = static_cast<float>(1.4 * (2.0 - o) / (20.0 - o) - 0.7);
  ASSERT_TRUE(frame(*s, {started(x0, kStartY, 7)}));
  ASSERT_TRUE(s->exercise_drag) << "the range start is where the offset puts it";
  ASSERT_TRUE(frame(*s, {moved(-0.9f, kStartY, 7)}));
  ASSERT_TRUE(frame(*s, {ended(-0.9f, kStartY, 7)}));
  // There is no tolerance here: a float widens to double without loss, so equality means the very
  // same sum.
  EXPECT_EQ(s->exercise_start, static_cast<double>(s->offset()));
}

TEST(PauseTimeText, Format) {
  struct Case {
    double t;
    const char* text;
  };
  // The fractions are exact in binary, so no rounding blurs the hundredths. A negative time puts
  // its sign before the whole text, and 101 hours show as 01 because the hours keep to two digits.
  for (const Case c : {Case{65.25, "00:01:05.25"}, Case{0.0, "00:00:00.00"}, Case{-83.5, "-00:01:23.50"},
                       Case{3723.5, "01:02:03.50"}, Case{101.0 * 3600 + 7.0, "01:00:07.00"}}) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(play::scene::exercise_time_text(c.t), c.text);
  }
}

TEST_F(PauseTest, InertIconsAreFaintAndRetryShowsItsMiddle) {
  // Alpha 255 is an icon that can be pressed, 102 (0.4 of 255) one that is inert. A single attempt
  // dims retry and a game over dims resume, the same icons that ignore their presses in
  // IconPresses.
  struct Case {
    GameMode mode;
    bool game_over;
    std::uint8_t retry_alpha, resume_alpha;
  };
  for (const Case c :
       {Case{GameMode::Normal, false, 255, 255}, Case{GameMode::SingleAttempt, false, 102, 255},
        Case{GameMode::Normal, true, 255, 102}}) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.game_over);
    auto s = paused_at(c.mode, 5.0, 20.0);
    s->game_over = c.game_over;
    ASSERT_TRUE(s->res.update_size({0, 0, 1280, 720}));
    quad().reset();
    ui::Ui ui(*painter, engine::Viewport{0, 0, 1280, 720});
    ASSERT_TRUE(play::scene::render_pause_menu(*s, clock, ui));
    // Vertices by texture: 304 exit, 305 retry, 306 resume (the test resource's icons).
    std::map<std::uint32_t, std::vector<framework::QuadVertex>> by_texture;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      const auto dc = quad().draw_call(i);
      auto& list = by_texture[dc.texture.texture];
      list.insert(list.end(), dc.vertices.begin(), dc.vertices.end());
    }
    for (auto [id, alpha] :
         {std::pair{304u, std::uint8_t{255}}, {305u, c.retry_alpha}, {306u, c.resume_alpha}}) {
      SCOPED_TRACE(id);
      // Without this an icon that was not drawn would pass, since the loop over its vertices would
      // not run.
      ASSERT_FALSE(by_texture[id].empty());
      for (const auto& v : by_texture[id]) EXPECT_EQ(v.color[3], alpha);
    }
    // The retry picture is stretched over a square 0.16 wide and cut to the icon's 0.12.
    float u0 = 1, u1 = 0, x0 = 1, x1 = -1;
    // The icon shows the middle 0.12 / 0.16 = 3/4 of the picture, so u runs from 1/8 to 7/8, while
    // x reaches half the icon's width, 0.06, to each side.
    for (const auto& v : by_texture[305]) {
      u0 = std::min(u0, v.uv[0]), u1 = std::max(u1, v.uv[0]);
      x0 = std::min(x0, v.position[0]), x1 = std::max(x1, v.position[0]);
    }
    EXPECT_NEAR(u0, 0.125f, 1e-5);
    EXPECT_NEAR(u1, 0.875f, 1e-5);
    EXPECT_NEAR(x0, -0.06f, 1e-6);
    EXPECT_NEAR(x1, 0.06f, 1e-6);
  }
}

TEST_F(PauseTest, CountdownAfterAResume) {
  // The digits' glyphs, told apart by where the glyph cache holds them.
  std::map<float, int> digit_at;
  // Finds the smallest u among the vertices drawn from the glyph cache, or nothing when no text
  // was drawn. It reads whatever the recorder holds, so a reset has to come before the drawing it
  // is meant to examine.
  auto glyph_u = [this]() -> std::optional<float> {
    std::optional<float> u;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      const auto dc = quad().draw_call(i);
      if (dc.texture != painter->cache_texture().raw) continue;
      for (const auto& v : dc.vertices) u = std::min(u.value_or(1.0f), v.uv[0]);
    }
    return u;
  };
  // Draws each digit by itself to learn its place. The samples below look that place up by exact
  // float, so the countdown's digits must come from the same cached glyphs.
  for (int d : {1, 2, 3}) {
    quad().reset();
    ui::Ui ui(*painter, engine::Viewport{0, 0, 1280, 720});
    ui.text(std::to_string(d)).size(1.0f).draw();
    digit_at[*glyph_u()] = d;
  }
  ASSERT_EQ(digit_at.size(), 3u);

  auto s = paused_at(GameMode::Normal, 10.0, 20.0);
  ASSERT_TRUE(frame(*s, {started(0.17f, 0)}));
  ASSERT_FALSE(clock.paused());
  const double resumed_at = now;
  struct Sample {
    double after;  // real seconds after the resume
    int digit;     // 0: nothing drawn, the countdown over
    float dim;     // the dim layer's alpha
  };
  // The countdown is already 0.2 s in at the resume, so its digits change at 0.8 s and 1.8 s and
  // it is over at 2.8 s; the samples lie 0.05 s to either side. The dim layer fades evenly over 3
  // s: at 0.75 s after the resume 0.95 s are gone, and its alpha is 1 - 0.95 / 3, about 0.68.
  for (const Sample c :
       {Sample{0.0, 3, 1 - 0.2f / 3}, Sample{0.75, 3, 1 - 0.95f / 3}, Sample{0.85, 2, 1 - 1.05f / 3},
        Sample{1.75, 2, 1 - 1.95f / 3}, Sample{1.85, 1, 1 - 2.05f / 3}, Sample{2.75, 1, 1 - 2.95f / 3},
        Sample{2.85, 0, 0}}) {
    SCOPED_TRACE(c.after);
    now = resumed_at + c.after;
    quad().reset();
    ui::Ui ui(*painter, engine::Viewport{0, 0, 1280, 720});
    play::scene::render_resume_countdown(*s, clock, ui);
    const auto u = glyph_u();
    if (c.digit == 0) {
      EXPECT_FALSE(u);
      // Rendering is what clears the finished countdown; nothing else touches the scene between
      // the samples.
      EXPECT_FALSE(s->resume_countdown);
      EXPECT_EQ(quad().draw_calls_count(), 0u);
      continue;
    }
    ASSERT_TRUE(u);
    ASSERT_TRUE(digit_at.count(*u));
    EXPECT_EQ(digit_at[*u], c.digit);
    // The dim layer has to be the first draw call, so that the digit lies on top of it.
    const auto dc = quad().draw_call(0);
    ASSERT_EQ(dc.texture, quad().white_texture());
    EXPECT_NEAR(dc.vertices[0].color[3], c.dim * 255.0f, 1.0f);
  }
}

// An output that takes the mixer and never mixes: the music's commands pile up.
struct StalledOutput final : audio::Backend {
  support::Result<void> setup(audio::MixerSetup s) override {
    // Owning the setup keeps the mixer from being destroyed here, although nothing reads from it.
    kept.emplace(std::move(s));
    return {};
  }
  support::Result<void> start() override { return {}; }
  bool consume_broken() override { return false; }
  std::optional<audio::MixerSetup> kept;
};

TEST_F(PauseTest, AFailingMusicCommandEndsTheFrame) {
  struct Case {
    const char* name;
    GameMode mode;
    Tap tap;
    double clock;  // afterwards: what ran before the failing command stays
  };
  // What was done before the failing command is kept. A plain resume leaves the clock at 10. The
  // exercise resume has already moved it from 10, outside 15 to 18, to the range's start. The drag
  // has already sought to about 10.36 s, because a touch just beside the marker at x 0 grabs it
  // and seeks in the same frame.
  for (const Case c :
       {Case{"resume", GameMode::Normal, started(0.17f, 0), 10.0},
        Case{"exercise resume outside the range", GameMode::Exercise, started(0.17f, -0.3f), 15.0},
        Case{"current-time drag", GameMode::Exercise, started(0.025f, 0.06f), 10.0 + 20.0 * 0.025 / 1.4}}) {
    SCOPED_TRACE(c.name);
    // The clock belongs to the fixture and would keep the position and the pause of the case
    // before, so each case starts a new one.
    clock = engine::TimeManager::manual([this] { return now; });
    auto res = chart::testing::test_resource({}, {}, std::nullopt, std::make_unique<StalledOutput>());
    res.track_length = 20.0;
    auto chart = chart::parse::parse_pec(playtest::pec_chart(2), {});
    ASSERT_TRUE(chart);
    chart->offset = 0.0f;
    // The music is made from res and the judge from the chart before both are moved into the
    // scene; afterwards the locals no longer hold them.
    auto music = support::must(res.create_music(), "music");
    auto judge = play::judge::Judge::without_poller(*chart);
    GameScene s(std::move(*chart), std::move(res), std::move(music), std::move(judge));
    s.mode = c.mode;
    s.state = GameState::Playing;
    s.exercise_start = 15.0;
    s.exercise_end = 18.0;
    clock.seek_to(10.0);
    clock.pause();
    // Each pause queues a command until the queue is full and pause reports a failure, so the next
    // command the frame sends fails too. The loop ends only because this output takes nothing out
    // of the queue.
    while (s.music.pause()) {
    }
    auto r = frame(s, {c.tap});
    ASSERT_FALSE(r);
    // The text ties the failure to the full queue, so that an unrelated error cannot pass for it.
    EXPECT_NE(r.error().one_line().find("buffer is full"), std::string::npos) << r.error().one_line();
    EXPECT_TRUE(clock.paused());
    EXPECT_NEAR(clock.now(), c.clock, 1e-5);
    EXPECT_FALSE(s.resume_countdown);
  }
}

}  // namespace
