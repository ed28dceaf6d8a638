// Small charts and a recording view of the play resources for the judge's tests.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "chart/core/chart.h"
#include "play/judge/judge.h"

namespace judgetest {

using namespace engine;
using namespace chart;
using namespace chart::core;
using play::judge::Judge;
using play::judge::JudgeInput;
using play::judge::Judgement;

// A window of 1600 × 900 whose viewport is all of it: a touch at pixel (800 + 800x, 450)
// lies at x along an unturned line through the centre.
constexpr float kW = 1600, kH = 900;
constexpr double kNow = 100.0;  // the performance counter in every update

inline Note make_note(NoteType type, double time, double end = 0, float x = 0) {
  Note n;
  n.kind = type == NoteType::Hold ? NoteKind::hold(end, end) : NoteKind{type};
  n.time = time;
  n.height = time;
  n.hitsound = HitSound::default_for(type);
  if (x != 0) n.object.translation_x = AnimFloat::fixed(x);
  return n;
}
inline Note tap(double time, float x = 0) { return make_note(NoteType::Click, time, 0, x); }
inline Note flick(double time, float x = 0) { return make_note(NoteType::Flick, time, 0, x); }
inline Note drag(double time, float x = 0) { return make_note(NoteType::Drag, time, 0, x); }
inline Note hold(double time, double end, float x = 0) { return make_note(NoteType::Hold, time, end, x); }
inline Note fake(Note n) {
  n.fake = true;
  return n;
}

inline ChartModel chart_of(std::vector<std::vector<Note>> lines) {
  std::vector<JudgeLine> ls;
  for (auto& notes : lines) {
    JudgeLine l;
    l.notes = std::move(notes);
    ls.push_back(std::move(l));
  }
  return ChartModel(0.0f, std::move(ls), BpmList(), ChartSettings{}, ChartExtra(), HitSoundMap());
}

// What the judge did through the play resources.
struct Recorder final : play::judge::PlayView {
  engine::config::Config cfg;
  double t = 0;
  std::vector<HitSound::Kind> sounds;
  std::vector<std::pair<Matrix, framework::Color>> effects;

  const engine::config::Config& config() const override { return cfg; }
  double time() const override { return t; }
  float aspect_ratio() const override { return kW / kH; }
  bool uniform_note_scale() const override { return false; }
  void play_hit_sound(const HitSound& s) override { sounds.push_back(s.kind); }
  void hit_effect(const Matrix& m, float, framework::Color c) override { effects.emplace_back(m, c); }
  framework::Color pack_hit_color(Judgement j) const override {
    return j == Judgement::Perfect ? framework::Color{1, 1, 0, 1} : framework::Color{0, 0, 1, 1};
  }
};

inline JudgeInput input() {
  JudgeInput in;
  in.now = kNow;
  in.viewport = {0, 0, static_cast<int>(kW), static_cast<int>(kH)};
  in.screen_width = kW;
  in.screen_height = kH;
  return in;
}

// A touch at x along the line, `ago` seconds of real time before the update.
inline framework::Touch touch(std::uint64_t id, framework::TouchPhase phase, float x, double ago = 0) {
  return {id, phase, {kW / 2 + x * kW / 2, kH / 2}, kNow - ago};
}

inline engine::PolledInputEvent key(window::KeyCode k, bool pressed, double ago = 0) {
  const auto code = static_cast<std::uint8_t>(k);
  return {code, kNow - ago, code, pressed};
}

// A judge over a chart, stepped by hand.
struct Play {
  explicit Play(std::vector<std::vector<Note>> lines, float speed = 1.0f)
      : chart(chart_of(std::move(lines))), judge(Judge::without_poller(chart)) {
    view.cfg.speed = speed;
  }
  void at(double t, const JudgeInput& in = input()) {
    view.t = t;
    judge.update(view, chart, bad, in);
  }
  const JudgeStatus& status(std::size_t line, std::size_t note) const {
    return chart.lines[line].notes[note].judge;
  }
  std::vector<play::judge::JudgeLogEntry> log() { return judge.log.get(); }

  ChartModel chart;
  Judge judge;
  Recorder view;
  std::vector<BadNote> bad;
};

}  // namespace judgetest
