// A headless autoplay run over a chart of two lines, against a recording of the log that
// was written from the chart (first frame at or after each note's time), not from a run.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "play/testing/recording.h"

using namespace judgetest;

namespace {

std::string outcome_text(const std::variant<Judgement, play::judge::HoldStart>& o) {
  if (const auto* h = std::get_if<play::judge::HoldStart>(&o)) return h->perfect ? "HoldPerfect" : "HoldGood";
  constexpr const char* names[] = {"Perfect", "Good", "Bad", "Miss"};
  return names[static_cast<int>(std::get<Judgement>(o))];
}

std::vector<std::string> recording(const char* name) {
  return roadtest::read_recording(std::string(TARVO_TEST_DATA) + "/" + name);
}

}  // namespace

TEST(JudgeAutoplay, RunMatchesRecording) {
  // Line 0: a tap, a hold, a tap and a fake tap; line 1: a flick and a drag.
  Play p({{tap(0.51), hold(1.02, 1.53), tap(2.0), fake(tap(1.2))}, {flick(0.76), drag(1.27)}});
  p.view.cfg.mods.insert(config::Mods::AUTOPLAY);
  std::vector<std::string> got;
  for (int i = 0; i <= 150; ++i) {
    p.at(i / 60.0);
    for (const auto& e : p.judge.take_log())
      got.push_back(fmt::format("{:.6f} {} {} {}", e.time, e.line, e.note, outcome_text(e.outcome)));
  }
  EXPECT_EQ(got, recording("autoplay_judge_log.txt"));
  EXPECT_EQ(p.judge.num_of_notes, 5u);
  EXPECT_EQ(p.judge.counts, (std::array<std::uint32_t, 4>{5, 0, 0, 0}));
  EXPECT_EQ(p.judge.max_combo, 5u);
  EXPECT_EQ(p.judge.score(), 1'000'000u);
  EXPECT_DOUBLE_EQ(p.judge.result().accuracy, 1.0);
  EXPECT_EQ(p.status(0, 3), JudgeStatus::not_judged());
  // Every note but the hold sounds when judged; the hold sounds at its head.
  EXPECT_EQ(p.view.sounds.size(), 5u);
  EXPECT_EQ(p.view.effects.size(), 5u);
}
