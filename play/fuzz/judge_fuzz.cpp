// Turns bytes into a small chart (notes of every kind with any times, widths and fake
// flags on a few lines), a speed and mods, then runs judge updates at moving times with
// touches, frame touches and key events drawn from the bytes, with resets and fast-forwards
// between. Nothing may crash; counts never exceed the notes, cursors never go back between
// resets, the combo never exceeds its maximum, and the log names only judged notes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "chart/core/chart.h"
#include "play/judge/judge.h"
#include "log/log.h"

using namespace engine;
using namespace chart;
using namespace chart::core;

namespace {

// Aborting is what makes the fuzzer keep the input as a failure; the message tells which rule was
// broken.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

constexpr float kW = 800, kH = 600;

// Three draws in ten give NaN, infinity or an arbitrary finite double. The rest lie on a 0.05 s
// grid from -0.2 to 3 s, coarse enough that notes often share a time and play often passes them.
double any_time(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return in.ConsumeFloatingPoint<double>();
    default:
      return in.ConsumeIntegralInRange<int>(-4, 60) * 0.05;
  }
}

// The loop sets `t` and the config directly. Sounds and effects do nothing, so the checks rest on
// the judge's own state and log.
struct View final : play::judge::PlayView {
  engine::config::Config cfg;
  double t = 0;
  const engine::config::Config& config() const override { return cfg; }
  double time() const override { return t; }
  float aspect_ratio() const override { return kW / kH; }
  bool uniform_note_scale() const override { return false; }
  void play_hit_sound(const HitSound&) override {}
  void hit_effect(const Matrix&, float, framework::Color) override {}
  framework::Color pack_hit_color(play::judge::Judgement) const override { return framework::WHITE; }
};

// The phase is drawn by number, so the range must be kept in step with the enumerators.
framework::TouchPhase any_phase(FuzzedDataProvider& in) {
  return static_cast<framework::TouchPhase>(in.ConsumeIntegralInRange<int>(0, 4));
}

framework::Touch any_touch(FuzzedDataProvider& in, double now) {
  framework::Touch t;
  // Half of the ids come from 0 to 3, so that the same finger returns in later frames and in both
  // touch lists; the others may be any 64-bit value.
  t.id =
      in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint64_t>(0, 3) : in.ConsumeIntegral<std::uint64_t>();
  t.phase = any_phase(in);
  t.position = {in.ConsumeFloatingPointInRange<float>(-100, kW + 100),
                in.ConsumeFloatingPointInRange<float>(-100, kH + 100)};
  // Either up to 20 × 5 ms = 0.1 s before `now`, or minus infinity, the judge's mark for a pointer
  // without a time.
  t.time = in.ConsumeBool() ? now - in.ConsumeIntegralInRange<int>(0, 20) * 0.005
                            : -std::numeric_limits<double>::infinity();
  return t;
}

// A keyboard event uses its key code as its id, while gamepad buttons share one key code and
// differ by id alone. Presses and releases are drawn independently, so a release may come without
// a press and a press may repeat.
PolledInputEvent any_key(FuzzedDataProvider& in, double now) {
  PolledInputEvent e;
  if (in.ConsumeBool()) {
    e.key = in.ConsumeIntegralInRange<std::uint8_t>(0, 120);
    e.id = e.key;
  } else {
    e.key = kPadButtonKey;
    e.id = pad_button_id(in.ConsumeIntegralInRange<std::uint32_t>(0, 3),
                         in.ConsumeIntegralInRange<std::uint32_t>(0, 15));
  }
  e.pressed = in.ConsumeBool();
  e.time = now - in.ConsumeIntegralInRange<int>(0, 20) * 0.005;
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  tarvo_log::LogCapture quiet;  // the judge's debug lines
  std::vector<JudgeLine> lines(in.ConsumeIntegralInRange<std::size_t>(1, 3));
  for (JudgeLine& line : lines) {
    if (in.ConsumeBool()) line.object.rotation = AnimFloat::fixed(in.ConsumeFloatingPoint<float>());
    const int notes = in.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < notes; ++i) {
      Note n;
      const auto kind = static_cast<NoteType>(in.ConsumeIntegralInRange<int>(0, 3));
      n.time = any_time(in);
      // Needs n.time to be set already: a hold ends up to 1 s after its start, or at any time at
      // all, which may be before the start or NaN.
      n.kind = kind == NoteType::Hold
                   ? NoteKind::hold(in.ConsumeBool() ? n.time + in.ConsumeIntegralInRange<int>(0, 20) * 0.05
                                                     : any_time(in),
                                    0)
                   : NoteKind{kind};
      // The unusual widths include zero, negative and huge ones, though not NaN or infinity.
      n.judge_area = in.ConsumeBool() ? 1.0f : in.ConsumeFloatingPoint<float>();
      if (in.ConsumeBool())
        n.object.translation_x = AnimFloat::fixed(in.ConsumeFloatingPointInRange<float>(-1.5f, 1.5f));
      n.fake = in.ConsumeIntegralInRange<int>(0, 5) == 0;
      n.above = in.ConsumeBool();
      line.notes.push_back(std::move(n));
    }
  }
  // The judge is built from the finished chart, so that its line and note indices refer to this
  // model, which is the one passed to each update.
  ChartModel chart(0.0f, std::move(lines), BpmList(), ChartSettings{}, ChartExtra(), HitSoundMap());
  play::judge::Judge judge = play::judge::Judge::without_poller(chart);
  View view;
  // Half of the speeds are ordinary; the others may be zero, negative or extreme, and reach the
  // judge's division of time differences by the speed.
  view.cfg.speed =
      in.ConsumeBool() ? in.ConsumeFloatingPointInRange<float>(0.1f, 4.0f) : in.ConsumeFloatingPoint<float>();
  view.cfg.use_keyboard = in.ConsumeBool();
  view.cfg.raw_input = in.ConsumeBool();
  view.cfg.gamepad_enabled = in.ConsumeBool();
  view.cfg.key_preset = static_cast<engine::config::KeyPreset>(in.ConsumeIntegralInRange<int>(0, 3));
  // The mask keeps two mods out of the 32 random bits, giving four combinations.
  view.cfg.mods.bits =
      in.ConsumeIntegral<std::int32_t>() & (engine::config::Mods::AUTOPLAY | engine::config::Mods::FLIP_X);

  std::uint32_t fakes_seen = 0;
  // The cursor last seen on each line, which is the lowest value the next check accepts.
  std::vector<std::size_t> cursors(judge.lines.size(), 0);
  std::vector<BadNote> bad;
  // The performance counter runs apart from the chart time: it gains 1/60 s each step even when
  // view.t stands still or jumps.
  double now = 50;
  // Stops when the bytes run out, since an empty provider returns the lowest value of a range and
  // each further step would be another reset.
  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
      case 0:
        // reset() is not given the chart, so the notes' own statuses are cleared here as well, and
        // the remembered cursors return to 0 because a reset may move them back.
        judge.reset();
        for (JudgeLine& l : chart.lines)
          for (Note& n : l.notes) n.judge = JudgeStatus::not_judged();
        cursors.assign(cursors.size(), 0);
        break;
      case 1:
        // The remembered cursors stay as they are: a fast-forward may move a cursor forward but
        // not back.
        judge.fast_forward(chart, any_time(in));
        break;
      case 2:
        view.t = any_time(in);  // a seek, possibly backwards
        break;
      default:
        // An advance of 0 repeats the same chart time. After a seek to NaN or infinity the
        // addition changes nothing, so the time stays there until the next seek.
        view.t += in.ConsumeIntegralInRange<int>(0, 10) / 60.0;
    }
    now += 1.0 / 60;
    play::judge::JudgeInput input;
    input.now = now;
    input.viewport = {0, 0, static_cast<int>(kW), static_cast<int>(kH)};
    input.screen_width = kW;
    input.screen_height = kH;
    for (int k = in.ConsumeIntegralInRange<int>(0, 3); k > 0; --k)
      input.touches.push_back(any_touch(in, now));
    for (int k = in.ConsumeIntegralInRange<int>(0, 3); k > 0; --k)
      input.frame_touches.push_back(any_touch(in, now));
    for (int k = in.ConsumeIntegralInRange<int>(0, 3); k > 0; --k)
      input.frame_keys.push_back(any_key(in, now));
    for (int k = in.ConsumeIntegralInRange<int>(0, 2); k > 0; --k) input.raw_keys.push_back(any_key(in, now));
    if (in.ConsumeBool()) input.left_button = any_phase(in);
    input.mouse_position = {in.ConsumeFloatingPointInRange<float>(0, kW),
                            in.ConsumeFloatingPointInRange<float>(0, kH)};
    // `bad` is carried from step to step and not emptied. Under autoplay the input is not read,
    // but it has still been drawn from the bytes.
    judge.update(view, chart, bad, input);

    // 64 bits wide, so that adding four 32-bit counts cannot wrap and hide an excess.
    std::uint64_t total = 0;
    for (std::uint32_t c : judge.counts) {
      if (c > judge.num_of_notes) fail("a count exceeds the notes");
      total += c;
    }
    if (total > judge.num_of_notes) fail("more judgements than notes");
    if (judge.combo > judge.max_combo) fail("combo above its maximum");
    for (std::size_t i = 0; i < judge.lines.size(); ++i) {
      if (judge.lines[i].cursor < cursors[i]) fail("a cursor went back");
      // A cursor equal to the size is allowed: it means that no note of the line is left to judge.
      if (judge.lines[i].cursor > judge.lines[i].notes.size()) fail("a cursor past its notes");
      cursors[i] = judge.lines[i].cursor;
    }
    // take_log empties the log, so an entry is examined once, in the step that produced it.
    for (const play::judge::JudgeLogEntry& e : judge.take_log()) {
      if (e.line >= chart.lines.size() || e.note >= chart.lines[e.line].notes.size())
        fail("log entry outside the chart");
      // The bounds check above must come first, as fail() does not return. e.note indexes the
      // line's full note list, fakes included, not the judge's filtered one.
      if (chart.lines[e.line].notes[e.note].fake) ++fakes_seen;
    }
    if (fakes_seen != 0) fail("a fake note was judged");
  }
  return 0;
}
