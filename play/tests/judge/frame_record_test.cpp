// The frame's record as the judge takes it from its caller: the touches always, the keys
// only while the keyboard plays, and a key press in it hits the tap that is due.

#include <gtest/gtest.h>

#include <vector>

#include "chart/core/resource.h"
#include "chart/testing/resource.h"
#include "fixture.h"
#include "ui/testing/ui_fixture.h"
#include "window/clock.h"

using namespace judgetest;

namespace {

// gather_input reads the window's pointer and size through the global context.
class JudgeFrameRecord : public uitest::UiTest {};

play::judge::FrameRecord record(double key_time) {
  play::judge::FrameRecord r;
  r.touches = {touch(7, framework::TouchPhase::Started, 0.25f),
               touch(8, framework::TouchPhase::Ended, -0.5f)};
  const auto f = static_cast<std::uint8_t>(window::KeyCode::F);
  r.keys = {{f, key_time, f, true}, {f, key_time, f, false}};
  return r;
}

}  // namespace

TEST_F(JudgeFrameRecord, TouchesAlwaysKeysOnlyWhileTheKeyboardPlays) {
  for (const bool keyboard : {true, false}) {
    SCOPED_TRACE(keyboard);
    engine::config::Config cfg;
    cfg.use_keyboard = keyboard;
    cfg.raw_input = false;
    cfg.gamepad_enabled = false;
    const play::judge::FrameRecord frame = record(kNow);
    const JudgeInput in = play::judge::gather_input(cfg, frame);
    EXPECT_EQ(in.frame_touches, frame.touches);
    EXPECT_EQ(in.frame_keys, keyboard ? frame.keys : std::vector<PolledInputEvent>{});
    EXPECT_TRUE(in.raw_keys.empty()) << "no poller switch is on";
  }
}

TEST_F(JudgeFrameRecord, AKeyPressInTheRecordHitsTheDueTap) {
  for (const bool with_key : {true, false}) {
    SCOPED_TRACE(with_key);
    engine::config::Config cfg;
    cfg.use_keyboard = true;
    cfg.raw_input = false;
    cfg.gamepad_enabled = false;
    Resource res = chart::testing::test_resource(cfg);
    res.aspect_ratio = kW / kH;
    ChartModel chart = chart_of({{tap(0.5)}});
    Judge judge = Judge::without_poller(chart);
    std::vector<BadNote> bad;
    res.time = 0.5;
    play::judge::FrameRecord frame;
    if (with_key) frame = record(window::performance_counter_seconds());
    judge.update(res, chart, bad, std::move(frame));
    EXPECT_EQ(judge.counts[0], with_key ? 1u : 0u);
    EXPECT_EQ(chart.lines[0].notes[0].judge.is(JudgeStatus::Tag::NotJudged), !with_key);
  }
}
