// The play states over a manual clock: the lead-in with offsets, the record gate and the
// hand-over, leaving, resume by state, the mod rules and the exercise range input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/input.h"
#include "game_harness.h"

namespace {

using namespace playtest;
using engine::config::Mods;
using play::scene::EndingInputs;
using play::scene::GameMode;
using play::scene::GameScene;
using play::scene::GameState;
using play::scene::PlayRecord;
namespace next = play::scene::next;

// Gives the hand-over something to push. Its `next_scene` asks for nothing, so it never causes a
// transition of its own.
struct Blank final : play::scene::Scene {
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }
};

class GameStates : public HeadlessTest {
 protected:
  // Runs frames of 1/60 s until real time `until`, as the scene stack would: after each
  // update the scene's transition is taken, and a transition ends the run.
  std::optional<play::scene::NextScene> run_until(GameScene& s, double until,
                                                  std::vector<std::string>* errors = nullptr) {
    // `until` is a value of `now`, the real time, not of the scene's clock, so the run ends even
    // while that clock is paused. The last step is cut short to land exactly on `until`.
    while (now < until) {
      now = std::min(until, now + 1.0 / 60.0);
      auto r = s.update(clock);
      if (!r) {
        // Passing `errors` means that failures are expected and collected; without it a failed
        // update fails the test. Either way the frame goes on to ask for the transition, and the
        // run continues.
        if (errors)
          errors->push_back(r.error().message());
        else
          ADD_FAILURE() << r.error().one_line();
      }
      auto n = s.next_scene(clock);
      if (!std::holds_alternative<play::scene::next::None>(n)) return n;
    }
    return std::nullopt;
  }
  // A fatal assertion only leaves this helper, so a test goes on after a failed enter, with the
  // failure recorded.
  void enter(GameScene& s) { ASSERT_TRUE(s.enter(clock, std::nullopt)); }
};

// The clock starts the lead-in at the offset when that is negative and at 0 otherwise, and chart
// time is the clock less the offset, held at 0 or above. Music starts when the clock reaches 0.
TEST_F(GameStates, LeadInFollowsTheOffset) {
  struct Case {
    float offset;
    double clock_at_lead;    // the clock right after the intro
    double chart_after_025;  // chart time 0.25 s after the intro
    bool playing_after_025;
  };
  // With -0.5 the clock runs from -0.5 to -0.25, so the chart is at -0.25 + 0.5 = 0.25 and the
  // music still waits. With 0.5 the clock is at 0.25, the chart would be at -0.25 and is held at
  // 0, and the music is already playing.
  for (const Case c : {Case{-0.5f, -0.5, 0.25, false}, Case{0.5f, 0.0, 0.0, true}}) {
    SCOPED_TRACE(c.offset);
    now = 100.0;
    chart::ChartInfo info;
    info.offset = c.offset;
    auto s = scene(GameMode::Normal, 2, {}, info);
    enter(*s);
    EXPECT_EQ(s->state, GameState::Starting);
    // Halfway through the 0.7 s intro, so the fade is under way but not complete.
    now = 100.0 + 0.35;
    ASSERT_TRUE(s->update(clock));
    EXPECT_EQ(s->res.time, 0.0) << "the chart is held at its start during the intro";
    EXPECT_LT(s->res.alpha, 1.0f);
    now = 100.7;
    ASSERT_TRUE(s->update(clock));
    EXPECT_EQ(s->state, GameState::BeforeMusic);
    EXPECT_NEAR(clock.now(), c.clock_at_lead, 1e-9);
    now = 100.95;
    // Two updates at the same instant: the first may change the state, and the second then runs in
    // the new one with no time passed between them.
    ASSERT_TRUE(s->update(clock));
    ASSERT_TRUE(s->update(clock));
    EXPECT_NEAR(s->res.time, c.chart_after_025, 1e-9);
    EXPECT_EQ(s->state == GameState::Playing, c.playing_after_025);
  }
}

// A play is recorded only in Normal or SingleAttempt, without autoplay or the shader removal, and
// not slowed down. The ending is handed over in every row, recorded or not.
TEST_F(GameStates, RecordGateAndHandOver) {
  struct Case {
    const char* name;
    GameMode mode;
    std::int32_t mods;
    float speed;
    bool recorded;
  };
  const std::vector<Case> cases{
      {"normal", GameMode::Normal, 0, 1.0f, true},
      {"single attempt", GameMode::SingleAttempt, 0, 1.0f, true},
      {"autoplay", GameMode::Normal, Mods::AUTOPLAY, 1.0f, false},
      {"no shader", GameMode::Normal, Mods::NO_SHADER, 1.0f, false},
      {"slowed", GameMode::Normal, 0, 0.99f, false},
      {"watch", GameMode::Watch, 0, 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    now = 100.0;
    engine::config::Config config;
    config.mods.bits = c.mods;
    config.speed = c.speed;
    auto s = scene(c.mode, 2, config);
    std::vector<PlayRecord> records;
    // The callbacks store what they are given, so the number of calls is checked as well as their
    // content.
    s->record_fn = [&records](const PlayRecord& r) -> support::Result<void> {
      records.push_back(r);
      return {};
    };
    std::vector<EndingInputs> endings;
    s->make_ending = [&endings](EndingInputs a) -> support::Result<std::unique_ptr<play::scene::Scene>> {
      endings.push_back(std::move(a));
      return std::make_unique<Blank>();
    };
    enter(*s);
    // Intro 0.7 s, the 4 s track, 0.5 s, then 1 s of outro (at the clock's speed).
    auto n = run_until(*s, 100.0 + 0.7 + (4.0 + 0.5 + 1.0) / c.speed + 0.05);
    // The outro runs at the clock's speed, so the slowed row needs 5.5 / 0.99, about 5.56 s, after
    // the intro. One ending means the hand-over was not repeated on a later frame.
    ASSERT_EQ(endings.size(), 1u);
    ASSERT_TRUE(n && std::holds_alternative<play::scene::next::Push>(*n));
    EXPECT_EQ(records.size(), c.recorded ? 1u : 0u);
    EXPECT_EQ(s->best_result.has_value(), c.recorded);
    EXPECT_FALSE(endings[0].upload_payload);
    // The speed is put back by the time of the hand-over, which the slowed row shows, as it ran at
    // 0.99.
    EXPECT_EQ(clock.speed, 1.0);
    // Watching judges nothing, so even the missed notes are not counted. Autoplay reaches the full
    // score though it leaves no record. The rows without shaders and slowed down have no check of
    // their result.
    if (c.mode == GameMode::Watch) {
      EXPECT_EQ(endings[0].result.counts, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
    } else if (c.mods == Mods::AUTOPLAY) {
      EXPECT_EQ(endings[0].result.score, 1000000u);
    } else if (c.recorded) {
      EXPECT_EQ(records[0], (PlayRecord{0, 0.0f, false}));  // both notes missed
    }
  }
}

// The play is over and recorded when the results scene cannot be made. The error must reach the
// caller once, and the scene must then leave by itself instead of trying again on each frame.
TEST_F(GameStates, AFailedHandOverIsReportedOnceAndLeaves) {
  auto s = scene(GameMode::Normal, 2);
  int records = 0, attempts = 0;
  s->record_fn = [&records](const PlayRecord&) -> support::Result<void> {
    ++records;
    return {};
  };
  s->make_ending = [&attempts](EndingInputs) -> support::Result<std::unique_ptr<play::scene::Scene>> {
    ++attempts;
    return support::fail("no ending music");
  };
  enter(*s);
  std::vector<std::string> errors;
  // Half a second beyond the expected end leaves room for some 30 more frames, in which a second
  // attempt or a second record would show up in the counts.
  auto n = run_until(*s, 100.0 + 0.7 + 5.5 + 0.5, &errors);
  EXPECT_EQ(errors, std::vector<std::string>{"no ending music"});
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(records, 1);
  // It leaves as Q does, with the play's record.
  ASSERT_TRUE(n && std::holds_alternative<play::scene::next::PopWithResult>(*n));
  // The value is held without a static type, and the cast throws unless it is exactly a
  // `PlayRecord`.
  EXPECT_EQ(std::any_cast<PlayRecord>(std::get<play::scene::next::PopWithResult>(*n).value),
            (PlayRecord{0, 0.0f, false}));
}

// Only Normal hands back the best result, and only if there is one. SingleAttempt leaves without
// it, and TweakOffset answers with an empty offset, so its caller can tell leaving from a new
// value.
TEST_F(GameStates, LeavingByMode) {
  struct Case {
    GameMode mode;
    std::optional<PlayRecord> best;
    const char* expect;  // "pop", "best", "no offset"
  };
  const std::vector<Case> cases{
      {GameMode::Normal, std::nullopt, "pop"},
      {GameMode::Normal, PlayRecord{900000, 0.9f, false}, "best"},
      {GameMode::SingleAttempt, PlayRecord{900000, 0.9f, false}, "pop"},
      {GameMode::Watch, std::nullopt, "pop"},
      {GameMode::Exercise, std::nullopt, "pop"},
      {GameMode::TweakOffset, std::nullopt, "no offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto s = scene(c.mode);
    enter(*s);
    // The pause and the speed are disturbed on purpose: leaving must undo both, or the scene
    // returned to would inherit a stopped or faster clock.
    clock.pause();
    clock.speed = 1.5;
    s->best_result = c.best;
    // The flag is set directly and no update runs, so only the handling in `next_scene` is under
    // test.
    s->should_exit = true;
    auto n = s->next_scene(clock);
    EXPECT_FALSE(clock.paused());
    EXPECT_EQ(clock.speed, 1.0);
    const std::string expect = c.expect;
    if (expect == "pop") {
      EXPECT_TRUE(std::holds_alternative<play::scene::next::Pop>(n));
    } else if (expect == "best") {
      ASSERT_TRUE(std::holds_alternative<play::scene::next::PopWithResult>(n));
      EXPECT_EQ(std::any_cast<PlayRecord>(std::get<play::scene::next::PopWithResult>(n).value), *c.best);
    } else {
      ASSERT_TRUE(std::holds_alternative<play::scene::next::PopWithResult>(n));
      // The cast must name the optional type itself. The check is that this optional is empty, not
      // that the result carries no value.
      EXPECT_FALSE(std::any_cast<std::optional<float>>(std::get<play::scene::next::PopWithResult>(n).value));
    }
  }
}

// Outside of play, resuming starts the clock again at once. In play it leaves the clock paused, so
// the player decides when to go on.
TEST_F(GameStates, ResumeByState) {
  for (const GameState state :
       {GameState::Starting, GameState::BeforeMusic, GameState::Playing, GameState::Ending}) {
    SCOPED_TRACE(static_cast<int>(state));
    auto s = scene(GameMode::Normal);
    enter(*s);
    // The state is put in place by hand and no update follows, so `pause` and `resume` see exactly
    // this one.
    s->state = state;
    ASSERT_TRUE(s->pause(clock));
    EXPECT_TRUE(clock.paused());
    ASSERT_TRUE(s->resume(clock));
    EXPECT_EQ(clock.paused(), state == GameState::Playing) << "in play the pause menu stays";
    // The clock belongs to the fixture and is shared by the rounds, so it must not stay paused for
    // the next one.
    if (clock.paused()) clock.resume();
  }
}

// A missed note breaks both rules. The play does not leave the scene: it stays in Playing with the
// clock stopped and `game_over` set, which is why no transition is expected from the run.
TEST_F(GameStates, ModRulesEndThePlayEarly) {
  struct Case {
    std::int32_t mods;
    bool ends;
  };
  for (const Case c :
       {Case{0, false}, Case{Mods::INSTANT_DEATH_AP, true}, Case{Mods::INSTANT_DEATH_FC, true}}) {
    SCOPED_TRACE(c.mods);
    now = 100.0;
    engine::config::Config config;
    config.mods.bits = c.mods;
    auto s = scene(GameMode::Normal, 2, config);
    enter(*s);
    EXPECT_FALSE(run_until(*s, 100.0 + 0.7 + 2.0).has_value());  // the note at 1 s is missed by then
    EXPECT_EQ(s->game_over, c.ends);
    EXPECT_EQ(clock.paused(), c.ends);
    EXPECT_EQ(s->state, GameState::Playing);
    if (clock.paused()) clock.resume();
  }
}

// An answer that breaks the range or cannot be read leaves both bounds as they were, so the
// refused rows expect the starting values.
TEST_F(GameStates, ExerciseRangeInput) {
  struct Case {
    const char* id;
    const char* text;
    double start, end;  // the range afterwards
  };
  // Track 10 s, offset 0: the range keeps 3 s and stays inside [0, 10).
  const std::vector<Case> cases{
      {"exercise_start", "00:00:07", 0.0, 10.0},  // end − 3 is refused
      {"exercise_start", "6.99", 6.99, 10.0},
      {"exercise_end", "10", 0.0, 10.0},  // the track length is refused
      {"exercise_end", "9.5", 0.0, 9.5},
      {"exercise_end", "2", 0.0, 10.0},  // below start + 3
      {"exercise_start", "1:2:3:4", 0.0, 10.0},
      {"exercise_start", "-1", 0.0, 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.text);
    auto s = scene(GameMode::Exercise, 2, {}, {}, 10.0);
    s->exercise_start = 0.0;
    s->exercise_end = 10.0;
    enter(*s);
    // The request and its answer carry the same id, and the next update picks the answer up. The
    // id alone decides which bound is changed.
    ui::request_input(c.id, {});
    ui::return_input(c.id, c.text);
    ASSERT_TRUE(s->update(clock));
    EXPECT_DOUBLE_EQ(s->exercise_start, c.start);
    EXPECT_DOUBLE_EQ(s->exercise_end, c.end);
  }
  // An answer meant for another screen goes back into the slot untouched.
  auto s = scene(GameMode::Exercise);
  enter(*s);
  ui::request_input("rename", {});
  ui::return_input("rename", "new name");
  ASSERT_TRUE(s->update(clock));
  auto answer = ui::take_input();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, (ui::InputAnswer{"rename", "new name"}));
}

}  // namespace

namespace {

class GameKeys : public GameStates {
 protected:
  // Sends the key through the stage, as a window event would arrive. No frame ends here to empty
  // the set of pressed keys, so it is cleared by hand; otherwise the previous key would act again
  // in the next update.
  void press(window::KeyCode key) {
    framework::get_context().keys_pressed.clear();
    stage->key_down_event(*ctx, key, {}, false);
  }
};

TEST_F(GameKeys, SeeksPauseAndLeave) {
  engine::config::Config config;
  config.use_keyboard = true;
  // A track of 20 s leaves room for the seek forward: about 3 s into the play, plus 5 s, is still
  // far from the end.
  auto s = scene(GameMode::Normal, 2, config, {}, 20.0);
  enter(*s);
  ASSERT_FALSE(run_until(*s, 100.0 + 0.7 + 3.0));
  ASSERT_EQ(s->state, GameState::Playing);
  struct Case {
    window::KeyCode key;
    double moved;  // the chart time in this frame against that of a frame without keys
  };
  for (const Case c : {Case{window::KeyCode::Right, 5.0}, Case{window::KeyCode::Left, -1.0}}) {
    SCOPED_TRACE(static_cast<int>(c.key));
    // Worked out before the key is pressed, while `now` stands still, so any further difference
    // comes from the seek. The seek moves the clock itself: from about 3 s Right leads to 8, and
    // Left then starts from 8 and leads to 7.
    const double expected = std::max(0.0, clock.now() - s->offset()) + c.moved;
    press(c.key);
    ASSERT_TRUE(s->update(clock));
    EXPECT_NEAR(s->res.time, expected, 1e-9);
  }
  press(window::KeyCode::Space);
  ASSERT_TRUE(s->update(clock));
  EXPECT_TRUE(clock.paused());
  // The same key pauses and resumes, so the second press must act although the clock is stopped.
  press(window::KeyCode::Space);
  ASSERT_TRUE(s->update(clock));
  EXPECT_FALSE(clock.paused());
  press(window::KeyCode::Q);
  ASSERT_TRUE(s->update(clock));
  framework::get_context().keys_pressed.clear();
  // A plain pop without a result, because this play has not finished and has no best result to
  // hand back.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Pop>(s->next_scene(clock)));
}

}  // namespace

namespace {

TEST_F(GameStates, ExerciseHoldsTheFirstLeadInAndLoops) {
  // The track is longer than the range, so what stops the play at 6 s is the end of the range and
  // not the end of the music.
  auto s = scene(GameMode::Exercise, 2, {}, {}, 20.0);
  s->exercise_start = 2.0;
  s->exercise_end = 6.0;
  std::vector<double> seen;
  s->update_fn = [&seen](double t, chart::core::Resource&, play::judge::Judge&) { seen.push_back(t); };
  enter(*s);
  // Runs 0.1 s past the intro. The clock must already stand at the start of the range and not have
  // moved on from it.
  ASSERT_FALSE(run_until(*s, 100.8));
  EXPECT_EQ(s->state, GameState::Playing);
  EXPECT_TRUE(clock.paused()) << "the first lead-in waits for the player";
  EXPECT_TRUE(s->music.paused()) << "the music is placed but not started";
  EXPECT_NEAR(clock.now(), 2.0, 1e-9);
  EXPECT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), s->res.time) << "update_fn sees this frame's chart time";
  // Running past the range end puts the clock back to its start, paused.
  clock.resume();
  // The range is 4 s long, so 4.5 s pass its end. The clock must then stand at 2 again instead of
  // running on for the rest of the time.
  ASSERT_FALSE(run_until(*s, now + 4.5));
  EXPECT_TRUE(clock.paused());
  EXPECT_NEAR(clock.now(), 2.0, 1e-9);
}

}  // namespace

namespace {

TEST_F(GameStates, ExerciseButtonsAskForABoundWhilePaused) {
  struct Case {
    const char* name;
    GameMode mode;
    bool paused;
    framework::Vec2 at;  // where the touch lands, before the chart area's scaling
    bool consumed;
    const char* id;  // the text request made, if any
    const char* text;
  };
  // The chart area is 4:3 in a 16:9 window, so touches are scaled by 4/3: (0.3, 0.3)
  // lands on the start button at (0.4, 0.4), (-0.45, 0.3) on the end button at (-0.6, 0.4).
  const Case cases[] = {
      {"start bound", GameMode::Exercise, true, {0.3f, 0.3f}, true, "exercise_start", "00:01:23.50"},
      {"end bound", GameMode::Exercise, true, {-0.45f, 0.3f}, true, "exercise_end", "01:06:40.00"},
      // A miss is left to the rest of the screen (the speed slider reads what is left).
      {"unscaled spot misses", GameMode::Exercise, true, {0.4f, 0.4f}, false, nullptr, nullptr},
      {"running", GameMode::Exercise, false, {0.3f, 0.3f}, false, nullptr, nullptr},
      {"not exercise", GameMode::Normal, true, {0.3f, 0.3f}, false, nullptr, nullptr},
  };
  // A square of side 0.1 around the given centre, with the corners in order around it. An unscaled
  // touch at 0.4 becomes about 0.533, beyond the edge at 0.45, and misses.
  auto square = [](float x, float y) {
    return std::array<framework::Vec2, 4>{framework::Vec2{x - 0.05f, y - 0.05f},
                                          {x + 0.05f, y - 0.05f},
                                          {x + 0.05f, y + 0.05f},
                                          {x - 0.05f, y + 0.05f}};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog is global, so a request left by one row would be taken for the next row's.
    ui::reset_requests_for_tests();
    auto s = scene(c.mode);
    enter(*s);
    // No frame is drawn in this test, so the ratio and the button areas that the touch handling
    // reads are filled in by hand.
    s->res.aspect_ratio = 4.0f / 3.0f;
    // The dialog opens with the current bound as text: 83.5 s is 1 min 23.50 s, and 4000 s is 1 h
    // 6 min 40 s.
    s->exercise_start = 83.5;
    s->exercise_end = 4000.0;
    s->exercise_start_button.quad = square(0.4f, 0.4f);
    s->exercise_end_button.quad = square(-0.6f, 0.4f);
    if (c.paused) clock.pause();
    bool consumed = false;
    // A press and its release under one touch id make up a tap. `consumed` keeps the answer to the
    // release, the later of the two.
    for (auto phase : {framework::TouchPhase::Started, framework::TouchPhase::Ended}) {
      auto used = s->touch(clock, framework::Touch{3, phase, c.at, 0});
      ASSERT_TRUE(used);
      consumed = *used;
    }
    EXPECT_EQ(consumed, c.consumed);
    const auto* dialog = ui::current_input_dialog();
    // A touch that is not consumed must not have opened a dialog either.
    if (c.id == nullptr) {
      EXPECT_EQ(dialog, nullptr);
      continue;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->id, c.id);
    EXPECT_EQ(dialog->text, c.text);
  }
  // Leaves no open request behind for a later test in the same process.
  ui::reset_requests_for_tests();
}

}  // namespace
