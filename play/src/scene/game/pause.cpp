// The paused play screen: the dim layer and its three icons, what their presses do (leave,
// start over, or go on three seconds earlier), the exercise controls and the countdown
// that follows a resume.

#include "scene/game/pause.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/ext/texture_fill.h"
#include "log/log.h"
#include "ui/frame_input.h"
#include "ui/text.h"
#include "framework/context.h"
#include "framework/shapes.h"
#include "framework/texture.h"
#include "l10n/local.h"
#include "support/saturate.h"

QUIL_L10N_MODULE(play::scene::pause_texts, play_scene_game)

namespace play::scene {

namespace {

constexpr const char* kTarget = "quil::scene::game";

using framework::Color;
using framework::Rect;
using framework::Touch;
using framework::TouchPhase;

std::string text_of(std::string_view key) {
  return std::string(pause_texts::module_l10n().format(key).view());
}

void draw_icon(const engine::SharedTexture& icon, float x, float y, float alpha) {
  framework::DrawTextureParams params;
  params.dest_size = framework::Vec2{0.12f, 0.12f};
  framework::draw_texture_ex(icon.texture(), x, y, Color{1, 1, 1, alpha}, params);
}

enum class Pick : std::uint8_t { None, Exit, Retry, Resume };

// The icon the frame's new touches pick: the last touch that picks one wins, and a press on
// an inert icon picks nothing (it does not undo an earlier pick).
Pick pick_icon(const std::vector<Touch>& touches, float yb, bool retry_inert, bool resume_inert) {
  Pick picked = Pick::None;
  for (const Touch& t : touches) {
    if (t.phase != TouchPhase::Started || !(std::fabs(t.position.y - yb) <= 0.06f)) continue;
    const float x = t.position.x;
    Pick p = Pick::None;
    if (std::fabs(x + 0.17f) <= 0.06f)
      p = Pick::Exit;
    else if (std::fabs(x) <= 0.06f)
      p = retry_inert ? Pick::None : Pick::Retry;
    else if (std::fabs(x - 0.17f) <= 0.06f)
      p = resume_inert ? Pick::None : Pick::Resume;
    if (p != Pick::None) picked = p;
  }
  return picked;
}

// Play goes on three seconds before where it stopped, the music with it, under a countdown.
support::Result<void> resume_play(GameScene& s, engine::TimeManager& clock, double p) {
  if (s.mode == GameMode::Exercise) {
    const double now = clock.now();
    if (!(s.exercise_start <= now && now <= s.exercise_end)) {
      clock.seek_to(s.exercise_start);
      TRY(s.music.seek_to(s.exercise_start));
      p = s.exercise_start;
    }
  }
  TRY(s.music.play());
  s.res.time -= 3.0;
  if (p - 3.0 >= 0.0) {
    TRY(s.music.seek_to(p - 3.0));
  } else {
    // Less than three seconds of music lie behind: the clock runs up to its start again.
    TRY(s.music.pause());
    s.state = GameState::BeforeMusic;
  }
  const double t0 = clock.now();
  clock.speed = s.res.config.speed;
  clock.resume();
  clock.seek_to(t0 - 3.0);
  // Started 0.2 s back, so that the first digit is not a full second long.
  s.resume_countdown = clock.now() - 0.2;
  return {};
}

// The Ui's touches come in window coordinates; the controls are laid out in the chart
// area's, which a narrower chart stretches by f. Put back however the controls end.
class ChartAreaTouches {
 public:
  ChartAreaTouches(ui::Ui& ui, float f) : ui_(ui), f_(f), transform_(ui.transform) {
    for (Touch& t : ui_.ensure_touches()) {
      t.position.x *= f_;
      t.position.y *= f_;
    }
  }
  ~ChartAreaTouches() {
    ui_.transform = transform_;
    if (!ui_.touches) return;
    for (Touch& t : *ui_.touches) {
      t.position.x /= f_;
      t.position.y /= f_;
    }
  }
  ChartAreaTouches(const ChartAreaTouches&) = delete;
  ChartAreaTouches& operator=(const ChartAreaTouches&) = delete;

 private:
  ui::Ui& ui_;
  float f_;
  ui::Mat3 transform_;
};

// The new touch whose position lies in the square, left and top edges included.
std::optional<std::uint64_t> started_inside(const std::vector<Touch>& touches, Rect square) {
  for (const Touch& t : touches) {
    if (t.phase != TouchPhase::Started) continue;
    const float x = t.position.x, y = t.position.y;
    if (square.x <= x && x < square.x + square.w && square.y <= y && y < square.y + square.h) return t.id;
  }
  return std::nullopt;
}

// The drag's new value for a marker, or nothing when the marker has nowhere to go: the
// range keeps 3 s between its ends, and a range start within 3 s of the song's end leaves
// the range end no place (as an end near the beginning leaves the start none). Moving the
// marker anyway would turn the range around.
std::optional<double> dragged_value(const GameScene& s, std::int8_t handle, float x, double o, double L) {
  const double v = o + L * ((static_cast<double>(x) + 0.7) / 1.4);
  double lo = o, hi = s.res.track_length;
  if (handle != kCurrentTimeHandle && L > 3.0) {
    if (handle == kRangeStartHandle)
      hi = s.exercise_end - 3.0;
    else
      lo = s.exercise_start + 3.0;
  }
  if (!(lo <= hi) || std::isnan(v)) return std::nullopt;
  return std::clamp(v, lo, hi);
}

// A range button: its time text, filled white behind (half transparent while held).
void range_button(ui::Ui& ui, ui::RectButton& button, double value, float x, float anchor_x) {
  ui::DrawText label = ui.text(exercise_time_text(value));
  label.pos(x, 0).anchor(anchor_x, 0).size(0.8f);
  const Rect r = label.measure();
  button.set(ui, r);
  ui.fill_rect(Rect{r.x - 0.01f, r.y - 0.01f, r.w + 0.02f, r.h + 0.02f},
               Color{1, 1, 1, button.pressing ? 0.5f : 1.0f});
  label.color(Color{0, 0, 0, 1}).draw();
}

support::Result<void> exercise_controls(GameScene& s, engine::TimeManager& clock, ui::Ui& ui) {
  const float A = s.res.aspect_ratio;
  const float f = (framework::screen_width() / framework::screen_height()) / A;
  ChartAreaTouches scaled(ui, f);

  {
    const ui::Mat3 saved = ui.transform;
    ui.transform = ui::Mat3::translation(0.3f, -0.3f) * ui.transform;
    ui.slider(text_of("speed"), {0.5f, 2.0f}, 0.05f, s.res.config.speed, 0.5f);
    ui.transform = saved;
  }

  ui.dy(0.06f);
  const float o_f32 = std::min(s.offset(), 0.0f);
  const double o = o_f32;
  const double L = s.res.track_length - o;
  auto X = [o, L](double t) { return 1.4f * static_cast<float>((t - o) / L) - 0.7f; };

  ui.fill_rect(Rect{-0.7f, -0.06f, 1.4f, 0.03f}, Color{0.51f, 0.51f, 0.51f, 1});
  const float xs = X(s.exercise_start), xe = X(s.exercise_end), xt = X(clock.now());
  ui.fill_rect(Rect{xs, -0.06f, xe - xs, 0.03f}, ui::WHITE);

  struct Marker {
    std::int8_t handle;
    float x;
    Rect bar;
    float cy;
    Color color;
  };
  // The range start is tested first, then the range end, then the current time: where
  // squares overlap, that order decides.
  const Marker markers[] = {
      {kRangeStartHandle, xs, {xs - 0.005f, -0.125f, 0.01f, 0.19f}, -0.12f, {0.0f, 0.47f, 0.95f, 1}},
      {kRangeEndHandle, xe, {xe - 0.005f, -0.065f, 0.01f, 0.19f}, 0.12f, {0.9f, 0.16f, 0.22f, 1}},
      {kCurrentTimeHandle, xt, {xt - 0.005f, -0.065f, 0.01f, 0.13f}, 0.0f, {0.0f, 0.89f, 0.19f, 1}},
  };
  const std::vector<Touch> touches = ui::current_touches();
  for (const Marker& m : markers) {
    ui.fill_rect(m.bar, m.color);
    ui.fill_circle(m.x, m.cy, 0.03f, m.color);
    if (s.exercise_drag) continue;
    const Rect square = ui.rect_to_global(Rect{m.x - 0.03f, m.cy - 0.03f, 0.06f, 0.06f});
    if (auto id = started_inside(touches, square)) s.exercise_drag = std::pair{m.handle, *id};
  }

  ui.text(exercise_time_text(clock.now())).pos(0, -0.23f).anchor(0.5f, 0).size(0.8f).color(ui::WHITE).draw();

  if (s.exercise_drag) {
    const auto [handle, id] = *s.exercise_drag;
    const auto it =
        std::find_if(touches.rbegin(), touches.rend(), [id = id](const Touch& t) { return t.id == id; });
    if (it != touches.rend()) {
      if (const auto v = dragged_value(s, handle, it->position.x, o, L)) {
        if (handle == kRangeStartHandle) {
          s.exercise_start = *v;
        } else if (handle == kRangeEndHandle) {
          s.exercise_end = *v;
        } else {
          clock.seek_to(*v);
          TRY(s.music.seek_to(*v));
          s.bad_notes.clear();
          s.judge.reset();
          s.chart.reset();
          s.res.judge_line_color = s.res.res_pack.info.perfect_color();
        }
      }
      if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled) s.exercise_drag.reset();
    }
  }

  ui.dy(0.2f);
  const Rect r = ui.text(text_of("to")).pos(0, 0).anchor(0.5f, 0).size(0.8f).color(ui::WHITE).draw();
  range_button(ui, s.exercise_start_button, s.exercise_start, r.x - 0.02f, 1.0f);
  range_button(ui, s.exercise_end_button, s.exercise_end, r.x + r.w + 0.02f, 0.0f);
  return {};
}

}  // namespace

std::string exercise_time_text(double t) {
  const float v = static_cast<float>(t);
  const float m = std::fabs(v);
  const auto whole = support::saturating_cast<std::uint64_t>(m);
  return fmt::format("{}{:02}:{:02}:{:05.2f}", v < 0 ? "-" : "", (whole / 3600) % 100, (whole / 60) % 60,
                     std::fmod(m, 60.0f));
}

support::Result<void> render_pause_menu(GameScene& s, engine::TimeManager& clock, ui::Ui& ui) {
  const float A = s.res.aspect_ratio;
  const float a = s.res.alpha;
  const float yb = s.mode == GameMode::Exercise ? -0.3f : 0.0f;
  const bool retry_inert = s.mode == GameMode::SingleAttempt;
  const bool resume_inert = s.game_over;

  framework::draw_rectangle(-1.0f, -1.0f / A, 2.0f, 2.0f / A, Color{0, 0, 0, 0.6f});
  draw_icon(s.res.icon_back, -0.23f, yb - 0.06f, a);
  // The retry picture is stretched over a larger square and cut to the icon's, so only its
  // middle shows.
  ui.fill_rect(Rect{-0.06f, yb - 0.06f, 0.12f, 0.12f},
               ui::Shading(s.res.icon_retry.texture(), Rect{-0.08f, yb - 0.08f, 0.16f, 0.16f},
                           engine::ScaleType::Fit, Color{1, 1, 1, retry_inert ? 0.4f * a : a}));
  draw_icon(s.res.icon_resume, 0.11f, yb - 0.06f, resume_inert ? 0.4f * a : a);

  const Pick pick =
      s.res.config.interactive ? pick_icon(ui::current_touches(), yb, retry_inert, resume_inert) : Pick::None;
  if (pick != Pick::None) {
    const double p = s.mode == GameMode::Exercise ? clock.now() : s.music.position();
    if (pick != Pick::Exit && std::fabs(clock.speed - static_cast<double>(s.res.config.speed)) > 0.01) {
      // The player moved the speed slider: the old player keeps its old playback rate.
      QUIL_DEBUG(kTarget, "recreating music");
      auto fresh = s.res.create_music();
      if (!fresh) return std::unexpected(std::move(fresh).error());
      s.music = std::move(*fresh);
    }
    switch (pick) {
      case Pick::Exit:
        s.should_exit = true;
        break;
      case Pick::Retry:
        TRY(s.reset(clock));
        if (s.mode == GameMode::Exercise) s.judge.fast_forward(s.chart, s.exercise_start);
        break;
      case Pick::Resume:
        TRY(resume_play(s, clock, p));
        break;
      case Pick::None:
        break;
    }
  }

  if (s.mode == GameMode::Exercise) TRY(exercise_controls(s, clock, ui));
  return {};
}

void render_resume_countdown(GameScene& s, const engine::TimeManager& clock, ui::Ui& ui) {
  if (!s.resume_countdown) return;
  const double d = clock.now() - *s.resume_countdown;
  const auto n = support::saturating_cast<std::int32_t>(3.0 - std::floor(d));
  if (n <= 0) {
    s.resume_countdown.reset();
    return;
  }
  const float A = s.res.aspect_ratio;
  framework::draw_rectangle(-1.0f, -1.0f / A, 2.0f, 2.0f / A,
                            Color{0, 0, 0, static_cast<float>(1.0 - d / 3.0)});
  ui.text(std::to_string(n))
      .pos(0, 0)
      .anchor(0.5f, 0.5f)
      .size(1.0f)
      .color(Color{1, 1, 1, s.res.alpha})
      .draw();
}

}  // namespace play::scene
