#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ui/frame_input.h"
#include "fixture.h"
#include "support/panic.h"
#include "support/testing.h"

using namespace judgetest;
using framework::TouchPhase;
using Tag = JudgeStatus::Tag;

namespace {

std::optional<Judgement> last_judgement(Play& p) {
  std::optional<Judgement> out;
  for (const auto& e : p.log())
    if (auto* j = std::get_if<Judgement>(&e.outcome)) out = *j;
  return out;
}

}  // namespace

// A touch start against one tap at 1.0 s. Late touches get 0.07 s of allowance; every
// chart-time difference is divided by the speed before the windows apply.
TEST(JudgeTap, TimingWindows) {
  struct Case {
    float speed;
    double offset;  // chart seconds of the touch after the note
    std::optional<Judgement> want;
  };
  const Case cases[] = {
      {1, 0.05, Judgement::Perfect},
      {1, 0.14, Judgement::Perfect},
      {1, 0.20, Judgement::Good},
      {1, -0.07, Judgement::Perfect},
      {1, -0.10, Judgement::Good},
      {1, -0.20, Judgement::Bad},
      {1, -0.25, std::nullopt},
      {2, 0.28, Judgement::Perfect},
      {2, 0.40, Judgement::Good},
      {2, -0.20, Judgement::Good},
      {2, -0.40, Judgement::Bad},
      {2, -0.50, std::nullopt},
      // At speed 1 these would be Good, Bad and nothing.
      {2, 0.20, Judgement::Perfect},
      {2, -0.14, Judgement::Perfect},
      {2, -0.30, Judgement::Good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " offset " << c.offset);
    Play p({{tap(1.0)}}, c.speed);
    JudgeInput in = input();
    in.touches = {touch(1, TouchPhase::Started, 0)};
    p.at(1.0 + c.offset, in);
    EXPECT_EQ(last_judgement(p), c.want);
    if (!c.want) {
      EXPECT_EQ(p.status(0, 0), JudgeStatus::not_judged());
      continue;
    }
    const auto j = static_cast<std::size_t>(*c.want);
    EXPECT_EQ(p.judge.counts[j], 1u);
    if (*c.want == Judgement::Bad) {
      // Marked until its time is near, with a red copy where it was; no second judgement.
      EXPECT_EQ(p.status(0, 0).tag, Tag::PreJudged);
      EXPECT_EQ(p.bad.size(), 1u);
      EXPECT_TRUE(p.view.sounds.empty());
      in.touches = {touch(2, TouchPhase::Started, 0)};
      p.at(1.0 + c.offset + 0.01, in);
      EXPECT_EQ(p.judge.counts[j], 1u);
      EXPECT_EQ(p.log().size(), 1u);
      p.at(0.9);
      EXPECT_EQ(p.status(0, 0).tag, Tag::Judged);
      EXPECT_EQ(p.log().size(), 1u);
    } else {
      EXPECT_EQ(p.status(0, 0).tag, Tag::Judged);
      EXPECT_EQ(p.view.sounds, std::vector{HitSound::Kind::Click});
      ASSERT_EQ(p.view.effects.size(), 1u);
      EXPECT_EQ(p.view.effects[0].second, (*c.want == Judgement::Perfect ? framework::Color{1, 1, 0, 1}
                                                                         : framework::Color{0, 0, 1, 1}));
      // The offset is the touch's own, so a late hit counts late even inside the allowance.
      EXPECT_EQ(p.judge.late[j], c.offset > 0 ? 1u : 0u);
      EXPECT_EQ(p.judge.early[j], c.offset < 0 ? 1u : 0u);
    }
  }
}

// The touch's own timestamp, not the frame's, places it: a touch 0.25 s of real time before
// an update at 1.5 s hit the tap at 1.0 s on time at speed 2.
TEST(JudgeTap, TouchTimestampsAreChartTimes) {
  Play p({{tap(1.0)}}, 2.0f);
  JudgeInput in = input();
  in.touches = {touch(1, TouchPhase::Started, 0, 0.25)};
  p.at(1.5, in);
  ASSERT_EQ(p.log().size(), 1u);
  EXPECT_DOUBLE_EQ(p.log()[0].time, 1.5);  // commits carry the frame's time
  EXPECT_EQ(p.judge.counts[0], 1u);
  EXPECT_EQ(p.judge.late[0] + p.judge.early[0], 0u);
}

// Distance along the line in note widths: 0.2 widths scores 0.2 × (0.2 / 0.13175016 − 1)
// ≈ 0.1036, so a centred tap 0.09 s later wins over it and one 0.11 s later loses; beyond
// 0.23625 widths a note is no candidate.
TEST(JudgeTap, DistanceScores) {
  struct Case {
    float touch_x;
    double other_time;  // a second tap at the touch's x, or none (< 0)
    std::optional<std::size_t> hit;
    Judgement want = Judgement::Perfect;
  };
  const Case cases[] = {
      {0.2f, -1, 0},  {0.24f, -1, std::nullopt}, {0.2f, 1.09, 1, Judgement::Good}, {0.2f, 1.11, 0},
      {-0.2f, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.touch_x << " other " << c.other_time);
    std::vector<Note> notes{tap(1.0)};
    if (c.other_time > 0) notes.push_back(tap(c.other_time, c.touch_x));
    Play p({notes});
    JudgeInput in = input();
    in.touches = {touch(1, TouchPhase::Started, c.touch_x)};
    p.at(1.0, in);
    const auto log = p.log();
    if (!c.hit) {
      EXPECT_TRUE(log.empty());
      continue;
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].note, *c.hit);
    EXPECT_EQ(log[0].outcome, (std::variant<Judgement, play::judge::HoldStart>(c.want)));
  }
}

// The note width divides the distance; a turned line measures along itself.
TEST(JudgeTap, LineFrameAndWidth) {
  {
    Note wide = tap(1.0);
    wide.judge_area = 2.0f;
    Play p({{wide}});
    JudgeInput in = input();
    in.touches = {touch(1, TouchPhase::Started, 0.4f)};  // 0.2 widths of this note
    p.at(1.0, in);
    EXPECT_EQ(p.judge.counts[0], 1u);
  }
  {
    // A line turned by 90 degrees: its x axis points up the screen, so a touch straight
    // above the centre lies along it and one to the side does not.
    Play p({{tap(1.0, 0.3f)}});
    p.chart.lines[0].object.rotation = AnimFloat::fixed(90.0f);
    JudgeInput in = input();
    in.touches = {{1, TouchPhase::Started, {kW / 2 + 0.3f * kW / 2, kH / 2}, kNow}};
    p.at(1.0, in);
    EXPECT_EQ(p.judge.counts[0], 0u);
    in.touches = {{2, TouchPhase::Started, {kW / 2, kH / 2 - 0.3f * kW / 2}, kNow}};
    p.at(1.0, in);
    EXPECT_EQ(p.judge.counts[0], 1u);
  }
}

namespace {

// A touch that starts, moves once, then moves fast (or slowly), one frame apart, at the
// flick's x; the frames are at 0.9, 0.92 and 0.94 s.
void gesture(Play& p, float second_move) {
  JudgeInput in = input();
  in.frame_touches = {touch(7, TouchPhase::Started, 0)};
  in.touches = in.frame_touches;
  p.at(0.90, in);
  in.frame_touches = {touch(7, TouchPhase::Moved, 0.001f)};
  in.touches = in.frame_touches;
  p.at(0.92, in);
  in.frame_touches = {touch(7, TouchPhase::Moved, 0.001f + second_move)};
  in.touches = in.frame_touches;
  p.at(0.94, in);
  // Stopped, still down: the flick waits for a note in reach.
  in.frame_touches = {touch(7, TouchPhase::Stationary, 0.001f + second_move)};
  in.touches = in.frame_touches;
  p.at(0.96, in);
}

}  // namespace

// A flick is judged through a flick gesture, a held key or autoplay, and always Perfect at
// its own time with no early or late count. A touch start never hits it, nor a drag.
TEST(JudgeFlick, GestureKeyAutoplay) {
  // 0.02 s between entries and a move of 0.03 units (0.015 × 2 screen-normalised): 1.5
  // units per second, above 1.1398964; 0.01 units is 0.5, below it.
  {
    Play p({{flick(1.0)}});
    gesture(p, 0.03f);
    EXPECT_EQ(p.status(0, 0).tag, Tag::PreJudged);
    EXPECT_TRUE(p.log().empty()) << "never before its time";
    p.at(0.99);
    EXPECT_TRUE(p.log().empty());
    p.at(1.0);
    ASSERT_EQ(p.log().size(), 1u);
    EXPECT_DOUBLE_EQ(p.log()[0].time, 1.0);
    EXPECT_EQ(p.judge.counts[0], 1u);
    EXPECT_EQ(p.judge.early[0] + p.judge.late[0], 0u);
    EXPECT_EQ(p.view.sounds, std::vector{HitSound::Kind::Flick});
  }
  {
    Play p({{flick(1.0)}});
    gesture(p, 0.01f);
    EXPECT_EQ(p.status(0, 0).tag, Tag::NotJudged);
    EXPECT_TRUE(p.judge.trackers.contains(7));
    EXPECT_FALSE(p.judge.trackers.at(7).flicked);
  }
  {
    // One flick gesture serves one flick note.
    Play p({{flick(1.0), flick(1.01, 0.05f)}});
    gesture(p, 0.03f);
    EXPECT_EQ(p.status(0, 0).tag, Tag::PreJudged);
    EXPECT_EQ(p.status(0, 1).tag, Tag::NotJudged);
    EXPECT_FALSE(p.judge.trackers.at(7).flicked);
  }
  {
    Play p({{flick(1.0)}});
    p.view.cfg.use_keyboard = true;
    JudgeInput in = input();
    in.frame_keys = {key(window::KeyCode::Space, true)};
    p.at(0.85, in);
    EXPECT_EQ(p.status(0, 0).tag, Tag::PreJudged);
    p.at(1.0);
    EXPECT_EQ(p.judge.counts[0], 1u);
  }
  {
    Play p({{flick(1.0)}});
    p.view.cfg.mods.insert(engine::config::Mods::AUTOPLAY);
    p.at(0.99);
    EXPECT_TRUE(p.log().empty());
    p.at(1.0);
    EXPECT_EQ(p.judge.counts[0], 1u);
    EXPECT_EQ(p.view.sounds, std::vector{HitSound::Kind::Flick});
    EXPECT_EQ(p.view.effects.size(), 1u);
  }
}

// A touch start whose best candidate is a flick or a drag does nothing, even with a tap
// behind it in reach; a tap that scores better takes the touch.
TEST(JudgeFlick, TouchStartsPassFlicksAndDrags) {
  struct Case {
    Note first;
    double tap_time;
    bool tap_hit;
  };
  const Case cases[] = {
      {flick(1.0), 1.2, false},
      {drag(1.0), 1.2, false},
      {flick(1.0), 1.1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tap at " << c.tap_time);
    Play p({{c.first, tap(c.tap_time)}});
    JudgeInput in = input();
    in.touches = {touch(1, TouchPhase::Started, 0)};
    p.at(1.0, in);
    EXPECT_EQ(p.status(0, 1).tag, c.tap_hit ? Tag::Judged : Tag::NotJudged);
    const auto log = p.log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& e) { return e.note == 1; }),
              c.tap_hit ? 1 : 0);
  }
}

// A drag is caught by a touch near it within 0.22 s, or by any held key.
TEST(JudgeDrag, TouchedOrKeyHeld) {
  Play p({{drag(1.0), drag(2.0, 0.5f), drag(3.0)}});
  JudgeInput in = input();
  in.touches = {touch(1, TouchPhase::Moved, 0)};
  p.at(0.77, in);
  EXPECT_EQ(p.status(0, 0).tag, Tag::NotJudged) << "0.23 s early is too early";
  p.at(0.79, in);
  EXPECT_EQ(p.status(0, 0).tag, Tag::PreJudged);
  p.at(1.0, in);
  EXPECT_EQ(p.judge.counts[0], 1u);
  p.at(2.0, in);  // the touch is 0.5 units away
  EXPECT_EQ(p.status(0, 1).tag, Tag::NotJudged);
  p.at(2.3, in);
  EXPECT_EQ(p.judge.counts[3], 1u);
  EXPECT_EQ(p.judge.late[3], 1u) << "a Miss counts late";
  p.view.cfg.use_keyboard = true;
  JudgeInput k = input();
  k.frame_keys = {key(window::KeyCode::J, true)};
  p.at(2.9, k);
  p.at(3.0);
  EXPECT_EQ(p.judge.counts[0], 2u);
  EXPECT_EQ(p.judge.early[0] + p.judge.late[0], 0u) << "drags count neither early nor late";
}

// A hold 1.0–2.0 s hit at its head and released at `release`; touched again at `again`.
TEST(JudgeHold, Releases) {
  struct Case {
    double release;
    std::optional<double> again;
    Judgement want;
  };
  const Case cases[] = {
      {1.5, 1.55, Judgement::Perfect},           // back within 0.05 s
      {1.5, std::nullopt, Judgement::Miss},      // gone for longer
      {1.5, 1.60, Judgement::Miss},              // back too late
      {1.79, std::nullopt, Judgement::Perfect},  // within its last 0.22 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "release " << c.release);
    Play p({{hold(1.0, 2.0)}});
    JudgeInput down = input();
    down.touches = {touch(1, TouchPhase::Started, 0)};
    p.at(1.0, down);
    ASSERT_EQ(p.status(0, 0).tag, Tag::Holding);
    ASSERT_EQ(p.log().size(), 1u);
    EXPECT_EQ(p.log()[0].outcome,
              (std::variant<Judgement, play::judge::HoldStart>(play::judge::HoldStart{true})));
    EXPECT_EQ(p.view.sounds.size(), 1u);
    JudgeInput held = input();
    held.touches = {touch(1, TouchPhase::Moved, 0)};
    for (double t = 1.0; t < c.release; t += 0.1) p.at(t, held);
    p.at(c.release);  // let go
    double t = c.release;
    for (; t < 2.1; t += 0.01) {
      const bool touching = c.again && t >= *c.again;
      p.at(t, touching ? held : input());
      if (p.status(0, 0).is(Tag::Judged)) break;
    }
    EXPECT_EQ(last_judgement(p), c.want);
    EXPECT_EQ(p.judge.counts[static_cast<std::size_t>(c.want)], 1u);
    if (c.want == Judgement::Miss) {
      EXPECT_LT(t, 1.8);
    } else {
      EXPECT_GE(t, 2.0) << "a hold ends at its end";
    }
    EXPECT_EQ(p.view.effects.size(), 0u) << "holds show their ticks, not a hit effect";
  }
}

// A hold hit late by a key keeps its head's offset; a head past the perfect window ends Good.
TEST(JudgeHold, HeadDecidesTheEnd) {
  Play p({{hold(1.0, 1.5)}});
  p.view.cfg.use_keyboard = true;
  JudgeInput in = input();
  in.frame_keys = {key(window::KeyCode::F, true)};
  p.at(1.1, in);
  ASSERT_EQ(p.log().size(), 1u);
  EXPECT_EQ(p.log()[0].outcome,
            (std::variant<Judgement, play::judge::HoldStart>(play::judge::HoldStart{false})));
  for (double t = 1.1; t < 1.6; t += 0.05) p.at(t);
  EXPECT_EQ(p.judge.counts[1], 1u);
  ASSERT_EQ(p.judge.good_offsets.size(), 1u);
  EXPECT_NEAR(p.judge.good_offsets[0], 0.1, 1e-9);
  EXPECT_EQ(p.judge.late[1], 1u);
}

// Keys: presses outside the preset and presses of a key already down are ghosts; releases
// of keys not held are ghosts only when the preset has them. A press with nothing in reach
// is neither a hit nor a ghost.
TEST(JudgeKeys, PresetsAndGhosts) {
  using window::KeyCode;
  struct Case {
    engine::config::KeyPreset preset;
    std::vector<PolledInputEvent> keys;
    std::uint32_t ghosts;
    std::uint32_t hits;
  };
  const Case cases[] = {
      {engine::config::KeyPreset::Four, {key(KeyCode::A, true)}, 1, 0},
      {engine::config::KeyPreset::Four, {key(KeyCode::A, false)}, 0, 0},
      {engine::config::KeyPreset::Four, {key(KeyCode::D, true, 0.01), key(KeyCode::D, true)}, 1, 1},
      {engine::config::KeyPreset::Four, {key(KeyCode::K, false)}, 1, 0},
      {engine::config::KeyPreset::Any, {key(KeyCode::A, false)}, 1, 0},
      {engine::config::KeyPreset::Six, {key(KeyCode::S, true), key(KeyCode::A, true)}, 1, 1},
      {engine::config::KeyPreset::Eight, {key(KeyCode::Semicolon, true), key(KeyCode::G, true)}, 1, 1},
      // A gamepad button counts under every preset, and its stray releases are no ghosts.
      {engine::config::KeyPreset::Four, {{pad_button_id(1, 3), kNow, kPadButtonKey, true}}, 0, 1},
      {engine::config::KeyPreset::Four, {{pad_button_id(0, 2), kNow, kPadButtonKey, false}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "preset " << static_cast<int>(c.preset) << ", " << c.keys.size()
                                    << " keys, first " << int(c.keys[0].key));
    Play p({{tap(1.0), tap(1.0, 0.5f)}});
    p.view.cfg.use_keyboard = true;
    p.view.cfg.key_preset = c.preset;
    JudgeInput in = input();
    in.frame_keys = c.keys;
    p.at(1.0, in);
    EXPECT_EQ(p.judge.ghost_count, c.ghosts);
    EXPECT_EQ(p.judge.counts[0], c.hits);
  }
  {
    // Nothing within 0.22 s of a tap: no hit, no ghost; the key is still held.
    Play p({{tap(1.0)}});
    p.view.cfg.use_keyboard = true;
    JudgeInput in = input();
    in.frame_keys = {key(KeyCode::D, true)};
    p.at(0.7, in);
    EXPECT_EQ(p.judge.ghost_count, 0u);
    EXPECT_EQ(p.judge.keys_down, 1u);
    EXPECT_EQ(p.status(0, 0).tag, Tag::NotJudged);
  }
}

// Where key events come from: the window's unless raw input replaces them, the poller's
// queue only while a switch is on, nothing without useKeyboard. Key hits take the earliest
// pending tap or hold of any line, equal times by the lower line.
TEST(JudgeKeys, SourcesAndOrder) {
  using window::KeyCode;
  struct Case {
    bool use_keyboard, raw_input, gamepad;
    std::uint32_t hits;
  };
  // One window press, one polled press of another key.
  const Case cases[] = {
      {false, true, true, 0},
      {true, false, false, 1},
      {true, true, false, 1},
      {true, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.use_keyboard << c.raw_input << c.gamepad);
    Play p({{tap(1.0)}, {tap(1.0)}});
    p.view.cfg.use_keyboard = c.use_keyboard;
    p.view.cfg.raw_input = c.raw_input;
    p.view.cfg.gamepad_enabled = c.gamepad;
    JudgeInput in = input();
    in.frame_keys = {key(KeyCode::D, true)};
    in.raw_keys = {key(KeyCode::F, true)};
    p.at(1.0, in);
    EXPECT_EQ(p.judge.counts[0], c.hits);
    if (c.hits == 1) {
      EXPECT_EQ(p.log()[0].line, 0u);
    }
  }
  {
    Play p({{tap(1.1)}, {tap(1.05)}});
    p.view.cfg.use_keyboard = true;
    JudgeInput in = input();
    in.frame_keys = {key(KeyCode::D, true)};
    p.at(1.0, in);
    ASSERT_EQ(p.log().size(), 1u);
    EXPECT_EQ(p.log()[0].line, 1u);
  }
}

// The results' error figure: the standard deviation of the Perfect and Good hits' own
// offsets, in milliseconds as the results screen rounds it; Bad and Miss judgements and
// the untimed flicks and drags stay out of it.
TEST(JudgeCounters, TheErrorSpreadIsTheDeviationOfTheHitOffsets) {
  struct Hit {
    Judgement judgement;
    double offset;
    bool timed = true;
  };
  struct Case {
    const char* name;
    std::vector<Hit> hits;
    std::int32_t shown_ms;
  };
  const Case cases[] = {
      {"no hits", {}, 0},
      {"one hit", {{Judgement::Good, 0.1}}, 0},
      {"-20, 0, +20 ms", {{Judgement::Perfect, -0.02}, {Judgement::Perfect, 0}, {Judgement::Good, 0.02}}, 16},
      {"bad and miss left out",
       {{Judgement::Perfect, -0.02},
        {Judgement::Perfect, 0.02},
        {Judgement::Bad, 0.15},
        {Judgement::Miss, 0.25}},
       20},
      {"a flick left out",
       {{Judgement::Perfect, -0.02}, {Judgement::Perfect, 0.02}, {Judgement::Perfect, 0, false}},
       20},
      {"all early alike", {{Judgement::Good, -0.1}, {Judgement::Good, -0.1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play p({{tap(1), tap(2), tap(3), tap(4)}});
    std::uint32_t note = 0;
    for (const Hit& h : c.hits) p.judge.commit(note + 1, h.judgement, 0, note, h.offset, h.timed), ++note;
    const float spread = p.judge.result().error_spread;
    EXPECT_EQ(static_cast<std::int32_t>(std::round(spread * 1000.0f)), c.shown_ms) << spread;
    p.judge.reset();
    EXPECT_EQ(p.judge.result().error_spread, 0.0f);
  }
}

TEST(JudgeCounters, CommitScoreAccuracyResult) {
  Play p({{tap(1), tap(2), tap(3), tap(4)}});
  Judge& j = p.judge;
  EXPECT_DOUBLE_EQ(j.accuracy(), 1.0);
  j.commit(1, Judgement::Perfect, 0, 0, -0.01);
  j.commit(2, Judgement::Perfect, 0, 1, 0);
  j.commit(3, Judgement::Good, 0, 2, -0.12);
  EXPECT_EQ(j.combo, 3u);
  j.commit(4, Judgement::Miss, 0, 3, 0.25);
  EXPECT_EQ(j.combo, 0u);
  EXPECT_EQ(j.max_combo, 3u);
  // (2 + 0.65) / 4 = 0.6625; 0.9 × 0.6625 + 0.1 × 3 / 4 = 0.67125.
  EXPECT_DOUBLE_EQ(j.accuracy(), 0.6625);
  EXPECT_EQ(j.score(), 671250u);
  const play::judge::PlayResult r = j.result();
  EXPECT_EQ(r.counts, (std::array<std::uint32_t, 4>{2, 1, 0, 1}));
  EXPECT_EQ(r.early, (std::array<std::uint32_t, 4>{1, 1, 0, 0}));
  EXPECT_EQ(r.late, (std::array<std::uint32_t, 4>{0, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(r.accuracy, 0.6625);
  EXPECT_EQ(r.score, 671250u);
  EXPECT_EQ(r.max_combo, 3u);
  EXPECT_EQ(r.num_of_notes, 4u);
  EXPECT_EQ(r.early_good, 1u);
  EXPECT_EQ(r.late_good, 0u);
  EXPECT_EQ(r.ghost_count, 0u);
  // The result's accuracy is over all notes, the running one over those judged so far.
  Play q({{tap(1), tap(2)}});
  q.judge.commit(1, Judgement::Good, 0, 0, 0.1);
  EXPECT_DOUBLE_EQ(q.judge.accuracy(), 0.65);
  EXPECT_DOUBLE_EQ(q.judge.result().accuracy, 0.325);
  EXPECT_EQ(q.judge.result().late_good, 1u);
}

// Nothing to hit is a whole play: accuracy 1, score 1,000,000, a full combo of nothing.
TEST(JudgeCounters, ChartWithoutNotes) {
  Play p({{fake(tap(1.0))}, {}});
  EXPECT_EQ(p.judge.num_of_notes, 0u);
  p.at(2.0);
  EXPECT_TRUE(p.log().empty());
  EXPECT_DOUBLE_EQ(p.judge.accuracy(), 1.0);
  EXPECT_EQ(p.judge.score(), 1'000'000u);
  const play::judge::PlayResult r = p.judge.result();
  EXPECT_DOUBLE_EQ(r.accuracy, 1.0);
  EXPECT_FALSE(std::isnan(r.accuracy));
  EXPECT_EQ(r.score, 1'000'000u);
  EXPECT_EQ(r.max_combo, r.num_of_notes);
}

TEST(JudgeLifecycle, FastForwardResetAndLog) {
  Play p({{tap(1.0), tap(2.0), tap(3.0), fake(tap(0.5))}, {hold(1.5, 4.0)}});
  EXPECT_EQ(p.judge.num_of_notes, 4u);
  p.judge.fast_forward(p.chart, 2.0);
  EXPECT_EQ(p.status(0, 0).tag, Tag::Judged);
  EXPECT_EQ(p.status(0, 1).tag, Tag::NotJudged) << "a note at the time itself stays";
  EXPECT_EQ(p.status(0, 3).tag, Tag::NotJudged) << "fake notes are never judged";
  EXPECT_EQ(p.status(1, 0).tag, Tag::Judged);
  EXPECT_EQ(p.judge.lines[0].cursor, 1u);
  EXPECT_EQ(p.judge.lines[1].cursor, 1u);
  EXPECT_DOUBLE_EQ(p.judge.last_time, 2.0);
  EXPECT_EQ(p.judge.counts, (std::array<std::uint32_t, 4>{}));
  EXPECT_EQ(p.judge.combo, 0u);
  EXPECT_TRUE(p.log().empty());

  p.at(3.3);  // both left taps missed
  EXPECT_EQ(p.judge.counts[3], 2u);
  const auto taken = p.judge.take_log();
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_TRUE(p.judge.take_log().empty());
  {
    // A reader holds the log only while it reads; a commit meanwhile is a programming error.
    support::testing::QuietPanics quiet;
    auto guard = p.judge.log.borrow();
    EXPECT_THROW(p.judge.commit(3.3, Judgement::Good, 0, 2, 0.1), support::Panic);
  }
  p.judge.commit(3.3, Judgement::Good, 0, 2, 0.1);
  p.judge.reset();
  EXPECT_EQ(p.judge.lines[0].cursor, 0u);
  EXPECT_EQ(p.judge.counts, (std::array<std::uint32_t, 4>{}));
  EXPECT_TRUE(p.judge.good_offsets.empty());
  EXPECT_TRUE(p.log().empty());
  EXPECT_EQ(p.judge.num_of_notes, 4u);
  EXPECT_DOUBLE_EQ(p.judge.last_time, 3.3 / 1.0);
}

// Mirror mod: the judge's pointer mapping flips x.
TEST(JudgeTap, MirrorFlipsTouches) {
  Play p({{tap(1.0, 0.5f)}});
  p.view.cfg.mods.insert(engine::config::Mods::FLIP_X);
  JudgeInput in = input();
  in.touches = {touch(1, TouchPhase::Started, -0.5f)};
  p.at(1.0, in);
  EXPECT_EQ(p.judge.counts[0], 1u);
}

// The left mouse button is the touch 2^64 − 1 without a timestamp: it is placed at the
// frame's time. A right click enters through the frame's touch list alone.
TEST(JudgeTap, MouseButtons) {
  {
    Play p({{tap(1.0, 0.25f)}});
    JudgeInput in = input();
    in.left_button = TouchPhase::Started;
    in.mouse_position = {kW / 2 + 0.25f * kW / 2, kH / 2};
    p.at(1.1, in);
    ASSERT_EQ(p.judge.counts[0], 1u);
    EXPECT_EQ(p.judge.late[0], 1u);
  }
  {
    Play p({{tap(1.0)}});
    JudgeInput in = input();
    in.frame_touches = {{engine::kRightButtonTouch,
                         TouchPhase::Started,
                         {kW / 2, kH / 2},
                         -std::numeric_limits<double>::infinity()}};
    p.at(1.0, in);
    EXPECT_EQ(p.judge.counts[0], 1u);
    EXPECT_TRUE(p.judge.trackers.contains(engine::kRightButtonTouch));
  }
}
