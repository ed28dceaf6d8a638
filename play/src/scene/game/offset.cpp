// The offset panel: live steps of the chart's offset, the estimate from the music on a
// worker thread, and the plot of its candidates.

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string_view>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "auto-offset/audio/superflux.h"
#include "engine/ext/viewport.h"
#include "play/scene/game.h"
#include "ui/message.h"
#include "play/scene/offset_overlay.h"
#include "ui/offset_analysis.h"
#include "ui/text.h"
#include "ui/text_button.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "l10n/local.h"
#include "support/panic.h"
#include "support/saturate.h"
#include "support/thread.h"

QUIL_L10N_MODULE(play::scene::game_texts, play_scene_game)

namespace play::scene {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;

constexpr Color kPanelColor{0.51f, 0.51f, 0.51f, 1.0f};
constexpr Color kSuggestionColor{0.0f, 1.0f, 0.0f, 0.7f};
constexpr Color kPeakColor{1.0f, 0.9f, 0.55f, 0.72f};
constexpr Color kLevelColor{1.0f, 0.82f, 0.32f, 0.62f};
constexpr float kLevels[] = {0.35f, 0.6f, 0.75f};
constexpr const char* kLevelTexts[] = {"0.35", "0.6", "0.75"};

// The analysis window and hop of the onset signal, and the width of a note's pulse.
constexpr std::size_t kFrameSize = 2048;
constexpr std::size_t kHopSize = 1024;
constexpr double kNoteSigma = 0.02;

struct StepButton {
  const char* id;
  float x;
  float side;
  float change;
  const char* label;
};
// Mirrored pairs about the panel's middle: x of an add button is 0.55 − x of its sub − side.
constexpr std::array<StepButton, 6> kSteps{{
    {"lg_sub", 0.114f, 0.052f, -0.05f, "-"},
    {"lg_add", 0.384f, 0.052f, 0.05f, "+"},
    {"sm_sub", 0.058f, 0.044f, -0.005f, "-"},
    {"sm_add", 0.448f, 0.044f, 0.005f, "+"},
    {"ti_sub", 0.013f, 0.034f, -0.001f, "-"},
    {"ti_add", 0.503f, 0.034f, 0.001f, "+"},
}};

// The panel's buttons look and answer as the toolkit's text buttons (the form face, its
// press state in the widget map under the same id), but their faces go out together and
// their labels later with the panel's other texts: face and label one button at a time
// change texture at every shape, and the 22 draw calls that makes cost more than all the
// rest of the panel.
class PanelButtons {
 public:
  bool add(ui::Ui& ui, std::string_view id, Rect rect, std::string_view label) {
    std::optional<std::uint64_t>& state = ui::widget_state(id);
    Color face = ui::FORM_COLOR;
    face.a = state ? 0.5f : 1.0f;  // the state the previous frame left
    ui.fill_path(ui::rounded_rect_path(rect, 0.01f), face);
    labels_[count_++] = {rect, label};
    return ui.button(rect, state);
  }
  void draw_labels(ui::Ui& ui) const {
    for (std::size_t i = 0; i < count_; ++i) {
      const auto& [rect, label] = labels_[i];
      ui.text(std::string(label))
          .pos(rect.x + rect.w / 2, rect.y + rect.h / 2)
          .anchor(0.5f, 0.5f)
          .size(0.42f)
          .color(ui::WHITE)
          .max_width(rect.w)
          .baseline(false)
          .draw();
    }
  }

 private:
  std::array<std::pair<Rect, std::string_view>, 10> labels_{};
  std::size_t count_ = 0;
};

auto_offset::NoteKind analysis_kind(chart::core::NoteType type) {
  switch (type) {
    case chart::core::NoteType::Click:
      return auto_offset::NoteKind::Click;
    case chart::core::NoteType::Hold:
      return auto_offset::NoteKind::Hold;
    case chart::core::NoteType::Flick:
      return auto_offset::NoteKind::Flick;
    case chart::core::NoteType::Drag:
      return auto_offset::NoteKind::Drag;
  }
  return auto_offset::NoteKind::Click;
}

std::string text_of(std::string_view key) {
  return std::string(game_texts::module_l10n().format(key).view());
}

OffsetTexts panel_texts() {
  return OffsetTexts{text_of("adjust-offset"),      text_of("auto-offset-btn"), text_of("analysis-prompt"),
                     text_of("analysis-computing"), text_of("offset-cancel"),   text_of("offset-reset"),
                     text_of("offset-save")};
}

}  // namespace

auto_offset::OffsetEstimate estimate_from_music(const AnalysisJob& job) {
  const auto onsets = auto_offset::superflux(job.samples, job.sample_rate, kFrameSize, kHopSize);
  const auto notes = auto_offset::weighted_gaussian(job.notes, kNoteSigma);
  const double duration =
      job.sample_rate == 0 ? 0.0
                           : static_cast<double>(job.samples.size()) / static_cast<double>(job.sample_rate);
  return auto_offset::estimate_offset(onsets, notes, duration, {job.range, job.step, job.base});
}

void run_offset_analysis(AnalysisJob job) {
  // Whatever goes wrong here must end in the slot: an exception leaving the thread would
  // end the process, and a slot left empty would keep the panel computing for good.
  auto caught = support::catch_panic([&] {
    if (job.music) {
      const auto frames = job.music->frames();
      job.samples.reserve(frames.size());
      for (const auto& f : frames) job.samples.push_back((f.left + f.right) * 0.5f);
    }
    return job.estimate ? job.estimate(job) : estimate_from_music(job);
  });
  support::Result<auto_offset::OffsetEstimate> result = auto_offset::OffsetEstimate{};
  if (caught)
    result = std::move(*caught);
  else
    result = std::unexpected(
        support::Error(std::string(caught.error().payload_or_unknown())).context("offset analysis failed"));
  std::lock_guard lock(job.slot->mutex);
  job.slot->result = std::move(result);
}

support::Result<void> start_detached(std::function<void()> body) {
  auto thread = support::spawn_named_thread("offset-analysis", std::move(body));
  if (!thread) return std::unexpected(std::move(thread).error());
  thread->detach();
  return {};
}

std::string offset_ms_text(double seconds, bool sign) {
  const std::int32_t ms = support::saturating_cast<std::int32_t>(std::round(seconds * 1000.0));
  return sign ? fmt::format("{:+}ms", ms) : fmt::format("{}ms", ms);
}

float estimate_peak(const auto_offset::OffsetEstimate& estimate) {
  float m = static_cast<float>(estimate.peak);
  for (const auto& p : estimate.curve) m = std::fmax(m, p.score);  // fmax passes NaN over
  return m;
}

std::vector<float> visible_score_levels(float m) {
  const float top = std::fmax(m, 0.4f);
  std::vector<float> out;
  for (const float level : kLevels)
    if (level <= top) out.push_back(level);
  return out;
}

OffsetOverlay::OffsetOverlay() { scroll.horizontal = true; }

void OffsetOverlay::update(const chart::core::ChartModel& chart, const chart::core::Resource& res,
                           float offset, float time) {
  if (start_requested) {
    start_requested = false;
    start(chart, res, offset);
  }
  if (pending) take_result();
  scroll.update(time);
}

void OffsetOverlay::start(const chart::core::ChartModel& chart, const chart::core::Resource& res,
                          float offset) {
  AnalysisJob job;
  for (const auto& line : chart.lines)
    for (const auto& note : line.notes)
      // A time that is not a number fails the comparison and stays out too.
      if (!note.fake && note.time >= 0.0) job.notes.push_back({note.time, analysis_kind(note.kind.type)});
  std::stable_sort(
      job.notes.begin(), job.notes.end(),
      [](const auto_offset::AnalysisNote& a, const auto_offset::AnalysisNote& b) { return a.time < b.time; });
  job.music = res.music;
  job.sample_rate = res.music.sample_rate();
  job.base = static_cast<double>(offset + chart.offset);
  job.estimate = estimator;

  pending = std::make_shared<AnalysisSlot>();
  job.slot = pending;
  state = AnalysisComputing{};
  centred = false;
  auto started = starter([job = std::move(job)]() mutable { run_offset_analysis(std::move(job)); });
  if (!started) {
    // Reported like a failed analysis, from the same slot.
    std::lock_guard lock(pending->mutex);
    pending->result = std::unexpected(std::move(started).error().context("offset analysis failed"));
  }
}

void OffsetOverlay::take_result() {
  std::unique_lock lock(pending->mutex, std::try_to_lock);
  if (!lock.owns_lock() || !pending->result) return;
  support::Result<auto_offset::OffsetEstimate> result = std::move(*pending->result);
  lock.unlock();
  pending.reset();
  if (result) {
    state = AnalysisDone{std::move(*result)};
  } else {
    state = AnalysisIdle{};
    ui::show_error(result.error());
  }
}

OffsetAnswer OffsetOverlay::render(ui::Ui& ui, const chart::core::ChartModel& chart, float& value,
                                   bool enabled, const OffsetTexts& texts) {
  const ui::Mat3 saved = ui.transform;
  // What the panel shows is the value as the frame found it; the step buttons change it.
  const float shown = value;
  float v = value;

  // The lower right corner; below, lengths are counted from the panel's top left.
  ui.dx(0.43f);
  ui.dy(ui.aspect - 0.42f);
  ui.fill_rect(Rect{0, 0, 0.55f, 0.4f}, kPanelColor);

  auto title = ui.text(texts.title).pos(0.245f, 0.02f).anchor(1, 0).size(0.7f).color(ui::WHITE);
  const Rect t = title.measure();
  // The plot below the title; the value below the plot, 0.25 down whatever the title's size.
  const float plot_y = 0.06f + t.h / 2;
  const Rect plot{0, 0, 0.55f, 0.17f - t.h / 2};
  const float value_y = plot_y + plot.h + 0.02f;
  auto value_text =
      ui.text(offset_ms_text(shown)).pos(0.275f, value_y).anchor(0.5f, 0).size(0.6f).color(ui::WHITE);
  const Rect vr = value_text.measure();
  const float cy = vr.y + vr.h / 2;
  const float bottom_y = value_y + 0.07f;
  const float third = 0.49f / 3;

  // Title and analyse button mirror each other about the panel's middle.
  PanelButtons buttons;
  if (buttons.add(ui, "auto-offset", Rect{0.305f, t.y, t.w, t.h}, texts.analyse) && !computing())
    start_requested = true;
  for (const auto& b : kSteps)
    if (buttons.add(ui, b.id, Rect{b.x, cy - b.side / 2, b.side, b.side}, b.label) && enabled) {
      v += b.change;
      value = v;
    }
  const bool cancel = buttons.add(ui, "cancel", Rect{0.02f, bottom_y, third, 0.06f}, texts.cancel);
  const bool reset =
      buttons.add(ui, "reset", Rect{0.02f + (third + 0.01f), bottom_y, third, 0.06f}, texts.reset);
  const bool save =
      buttons.add(ui, "save", Rect{0.02f + 2 * (third + 0.01f), bottom_y, third, 0.06f}, texts.save);

  if (const auto* done = std::get_if<AnalysisDone>(&state)) {
    const auto& e = done->estimate;
    const float c = chart.offset;
    ui.with(ui::Mat3::translation(0, plot_y), [&](ui::Ui& u) {
      scroll.set_size(plot.w, plot.h);
      scroll.render(u, [&](ui::Ui& content) {
        ui::UiPlotPainter painter(content);
        // The content is twice as wide as the view, so the plot is dragged sideways.
        ui::OffsetAnalysisView::draw_plot(c, shown, painter, Rect{0, 0, 2 * plot.w, plot.h}, e);
        return Vec2{2 * plot.w, plot.h};
      });
      const Rect s = u.text(offset_ms_text(e.best_offset - static_cast<double>(c), true))
                         .pos(0.54f, 0)
                         .anchor(1, 0)
                         .size(0.35f)
                         .color(kSuggestionColor)
                         .draw();
      const float m = estimate_peak(e);
      u.text(fmt::format("{:.3f}", m))
          .pos(0.54f, s.y + s.h + 0.003f)
          .anchor(1, 0)
          .size(0.3f)
          .color(kPeakColor)
          .draw();
      // The labels stay in place while the plot scrolls beneath them.
      // The visible levels are the lowest few, in the order of their texts.
      const float top = std::fmax(m, 0.4f);
      const std::vector<float> levels = visible_score_levels(m);
      for (std::size_t i = 0; i < levels.size(); ++i) {
        const float y = (1 - levels[i] / top) * 0.84f * plot.h + 0.08f * plot.h + 0.015f * 0.84f * plot.h;
        u.text(kLevelTexts[i]).pos(0.01f, y).anchor(0, 0).size(0.3f).color(kLevelColor).draw();
      }
      return 0;
    });
    if (!centred && !e.curve.empty()) {
      const double first = e.curve.front().offset, last = e.curve.back().offset;
      const double at =
          2.0 * plot.w * (e.best_offset - first) / std::max(last - first, 0.000001) - plot.w / 2;
      scroll.x_scroller.offset = static_cast<float>(std::clamp(at, 0.0, static_cast<double>(plot.w)));
      centred = true;
    }
  } else {
    scroll.set_size(plot.w, plot.h);
    ui.text(computing() ? texts.computing : texts.prompt)
        .pos(0.275f, plot_y + plot.h / 2 - 0.03f)
        .anchor(0.5f, 0.5f)
        .size(0.5f)
        .color(ui::WHITE)
        .draw();
  }
  title.draw();
  value_text.draw();
  buttons.draw_labels(ui);

  ui.transform = saved;
  const OffsetAction action = save     ? OffsetAction::Save
                              : reset  ? OffsetAction::Reset
                              : cancel ? OffsetAction::Cancel
                                       : OffsetAction::None;
  return {action, v};
}

void render_offset_overlay(GameScene& scene, ui::Ui& ui) {
  auto& gl = framework::get_context().quad_gl;
  framework::push_camera_state();
  gl.viewport(std::nullopt);
  // The panel is laid out over the whole picture being composed, whatever the chart area:
  // with the override cleared, that is the viewport.
  framework::Camera2D cam;
  cam.zoom = {1.0f, -engine::viewport_aspect()};
  cam.render_target =
      scene.res.chart_target ? std::optional(scene.res.chart_target->target) : scene.res.camera.render_target;
  framework::set_camera(cam);

  const bool enabled = scene.state == GameState::Playing && scene.res.config.interactive;
  const OffsetAnswer answer =
      scene.tweak_offset.render(ui, scene.chart, scene.info_offset, enabled, panel_texts());
  switch (answer.action) {
    case OffsetAction::Cancel:
      scene.pending_next = NextScene{next::PopWithResult{std::optional<float>{}}};
      break;
    case OffsetAction::Reset:
      scene.info_offset = 0.0f;
      break;
    case OffsetAction::Save:
      scene.pending_next = NextScene{next::PopWithResult{std::optional<float>{answer.value}}};
      break;
    case OffsetAction::None:
      break;
  }
  framework::pop_camera_state();
}

}  // namespace play::scene
