#pragma once
// Where the offset panel's buttons are on a screen, worked out from its layout (the panel
// at (0.43, a − 0.42) with the texts' measured sizes), and the fixtures its tests share: a
// chart with notes of every case the analysis looks at, estimates, and a wait for the
// worker.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "chart/parse/pec/pec.h"
#include "play/scene/offset_overlay.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/input.h"
#include "support/testing/eventually.h"

namespace offsettest {

using framework::Vec2;

inline play::scene::OffsetTexts texts() {
  return {"Adjust Offset", "Analyze", "Press \"Analyze\" to auto-analyze", "Analyzing...", "Cancel",
          "Reset",         "Save"};
}

// Global UI points in the middle of each button, for a panel showing `value`.
struct PanelPoints {
  Vec2 analyse;
  Vec2 cancel, reset, save;
  std::map<std::string, Vec2> steps;  // by button id
};

inline PanelPoints panel_points(ui::Ui& ui, const play::scene::OffsetTexts& t, float value) {
  const float ox = 0.43f, oy = ui.aspect - 0.42f;
  PanelPoints p;
  const auto title = ui.text(t.title).pos(0.245f, 0).anchor(1, 0).size(0.7f).measure();
  p.analyse = {ox + 0.305f + title.w / 2, oy + 0.02f + title.y + title.h / 2};
  // Title, gap and plot add up to 0.25 whatever the title's height.
  const float vy = oy + 0.25f;
  const auto shown =
      ui.text(play::scene::offset_ms_text(value)).pos(0.275f, 0).anchor(0.5f, 0).size(0.6f).measure();
  const float cy = vy + shown.y + shown.h / 2;
  const std::vector<std::pair<std::string, std::pair<float, float>>> steps{
      {"lg_sub", {0.114f, 0.052f}}, {"lg_add", {0.384f, 0.052f}}, {"sm_sub", {0.058f, 0.044f}},
      {"sm_add", {0.448f, 0.044f}}, {"ti_sub", {0.013f, 0.034f}}, {"ti_add", {0.503f, 0.034f}}};
  for (const auto& [id, xs] : steps) p.steps[id] = {ox + xs.first + xs.second / 2, cy};
  const float w = 0.49f / 3, by = vy + 0.07f + 0.03f;
  p.cancel = {ox + 0.02f + w / 2, by};
  p.reset = {ox + 0.02f + w + 0.01f + w / 2, by};
  p.save = {ox + 0.02f + 2 * (w + 0.01f) + w / 2, by};
  return p;
}

inline framework::Touch touch_at(Vec2 p, framework::TouchPhase phase, std::uint64_t id = 7) {
  return framework::Touch{id, phase, p, 0.0};
}

// Two lines: taps at 1 and 3 s and a fake one at 2 s on the first; on the second a drag at
// 1 s, a flick moved to −0.5 s and a hold whose time is not a number.
inline chart::core::ChartModel analysis_chart() {
  const std::string text =
      "0\nbp 0 60\n"
      "cp 0 0 1024 700\nca 0 0 1\ncp 1 0 1024 700\nca 1 0 1\n"
      "n1 0 1 0 1 0\nn1 0 3 0 1 0\nn1 0 2 0 1 1\n"
      "n4 1 1 0 1 0\nn3 1 4 0 1 0\nn2 1 5 6 0 1 0\n";
  auto chart = chart::parse::parse_pec(text, {});
  EXPECT_TRUE(chart) << chart.error().one_line();
  for (auto& note : chart->lines.at(1).notes) {
    if (note.kind.type == chart::core::NoteType::Flick) note.time = -0.5;
    if (note.kind.type == chart::core::NoteType::Hold) note.time = std::nan("");
  }
  chart->offset = 0.25f;
  return std::move(*chart);
}

// A curve over base ± 0.3 in 5 ms steps, scored `score` everywhere but `peak` at `best`.
inline auto_offset::OffsetEstimate estimate(double base, double best, float peak, float score = 0.1f) {
  auto_offset::OffsetEstimate e;
  for (int i = -60; i <= 60; ++i) {
    const double o = base + i * 0.005;
    e.curve.push_back({o, std::fabs(o - best) < 0.0025 ? peak : score});
  }
  e.best_offset = best;
  e.peak = peak;
  e.confident = peak > 0.2f;
  return e;
}

// Runs `step` until the panel has stopped computing.
template <class Step>
bool settle(const play::scene::OffsetOverlay& overlay, Step step) {
  return support::testing::eventually([&] {
    if (!overlay.computing()) return true;
    step();
    return false;
  });
}

}  // namespace offsettest
