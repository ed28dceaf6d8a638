#include "scene/game/hud.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ui/frame_input.h"
#include "ui/text.h"
#include "framework/context.h"

namespace play::scene {

namespace {

using chart::core::UIElement;
using framework::Vec2;

constexpr double kDoubleTap = 0.7;
constexpr float kPauseX = -0.94f;
constexpr float kPauseRadius = 0.05f;

// The positions every element is laid out from, in the chart area's units.
struct Layout {
  float a = 1;      // the chart area's width over its height
  float top = 0;    // −1/A
  float u = 0;      // 0.02/A
  float slide = 0;  // how far the top row is up and the bottom row down
  float pause_y = 0;
};

Layout layout_of(const GameScene& scene, const engine::TimeManager& clock) {
  Layout l;
  l.a = scene.res.aspect_ratio;
  l.top = -1.0f / l.a;
  l.u = 0.02f / l.a;
  l.slide = hud_slide(scene.state, clock.now(), scene.res.track_length);
  l.pause_y = l.top + 3.5f * l.u - l.slide + 0.024f;
  return l;
}

// Whether every entry of the transform is a number no larger than a billion. Beyond that
// an element covers (or leaves) the screen many times over, and a float vertex it moves can
// overflow (a scale of 1e38 takes a corner past the largest float); such a transform is
// left out as one that is not a number.
bool drawable(const ui::Mat3& m) {
  constexpr float kLargest = 1e9f;
  for (float v : m.m)
    if (!(std::fabs(v) <= kLargest)) return false;
  return true;
}

ui::Color with_alpha_factor(ui::Color c, float k) { return {c.r, c.g, c.b, c.a * k}; }

// Runs `draw` with the colour the element takes: white when no line carries it, else the
// line's colour under the line's transform and alpha, which are put back afterwards.
// `pivots` gives (rotation pivot, scaling pivot); it is asked only for an attached element,
// since some pivots cost a text measurement. An element whose transform is not finite
// (a line value that is not), or so large that its vertices could overflow, is left out
// for the frame rather than drawn to nowhere.
template <class Pivots, class Draw>
void element(GameScene& scene, ui::Ui& ui, UIElement e, Pivots&& pivots, Draw&& draw) {
  const std::optional<LineLook> look = line_look(scene.chart, scene.res, e);
  if (!look) {
    draw(ui::WHITE);
    return;
  }
  const auto [pr, ps] = pivots();
  const ui::Mat3 m = attach_matrix(*look, pr, ps);
  if (!drawable(m)) return;
  const ui::Mat3 saved_transform = ui.transform;
  const float saved_alpha = ui.alpha;
  ui.transform = ui.transform * m;
  ui.alpha *= look->alpha;
  draw(look->color);
  ui.transform = saved_transform;
  ui.alpha = saved_alpha;
}

// A text's rectangle measured at the origin with anchor (0, 0).
ui::Rect measured(ui::Ui& ui, std::string text, float size, bool hud_painter) {
  ui::DrawText t = ui.text(std::move(text));
  t.size(size);
  return hud_painter ? t.measure_using(ui::hud_painter_slot()) : t.measure();
}

float mid_x(const ui::Rect& m) { return m.x + m.w / 2; }
float mid_y(const ui::Rect& m) { return m.y + m.h / 2; }

}  // namespace

ui::Mat3 about_pivot(const Mat2& m, Vec2 p) {
  return ui::Mat3{{m.m00, m.m01, p.x - (m.m00 * p.x + m.m01 * p.y),  //
                   m.m10, m.m11, p.y - (m.m10 * p.x + m.m11 * p.y),  //
                   0, 0, 1}};
}

std::optional<LineLook> line_look(const chart::core::ChartModel& chart, const chart::core::Resource& res,
                                  UIElement element) {
  const std::optional<std::uint32_t> index = chart.attach_ui[static_cast<std::size_t>(element)];
  if (!index || *index >= chart.lines.size()) return std::nullopt;
  const chart::core::JudgeLine& line = chart.lines[*index];
  LineLook look;
  std::tie(look.x, look.y) = line.now_position(res, chart.lines);
  look.rotation = line.now_rotation(chart.lines);
  look.scale_x = line.object.scale_x.now_opt().value_or(1.0f);
  look.scale_y = line.object.scale_y.now_opt().value_or(1.0f);
  const float alpha = line.object.alpha.now_opt().value_or(1.0f);
  // A negative alpha (and one that is not a number) hides the element.
  look.alpha = alpha > 0 ? alpha : 0.0f;
  if (const auto c = line.color.now_opt()) look.color = ui::Color{c->r, c->g, c->b, c->a};
  return look;
}

ui::Mat3 attach_matrix(const LineLook& look, Vec2 rotation_pivot, Vec2 scale_pivot) {
  const float phi = look.rotation * -0.017453292f;
  const float c = std::cos(phi), s = std::sin(phi);
  const ui::Mat3 r = about_pivot(Mat2{c, -s, s, c}, rotation_pivot);
  const ui::Mat3 scale = about_pivot(Mat2{look.scale_x, 0, 0, look.scale_y}, scale_pivot);
  return ui::Mat3::translation(look.x, -look.y) * r * scale;
}

float hud_slide(GameState state, double t, double track_length) {
  double f = 1.0;
  if (state == GameState::Starting) {
    if (t <= 0.7) {
      const double k = 1.0 - t / 0.7;
      f = 1.0 - k * k * k;
    }
  } else if (state == GameState::Ending) {
    const double m = std::min(t - track_length - 0.5, 1.0);
    f = 1.0 - m * m;
  }
  return static_cast<float>(0.4 * (1.0 - f));
}

std::string score_text(std::uint32_t score) { return fmt::format("{:07}", score); }

std::string accuracy_text(double accuracy) { return fmt::format("{:05.2f}%", accuracy * 100.0); }

support::Result<void> hud_pause_press(GameScene& scene, engine::TimeManager& clock) {
  if (!scene.res.config.interactive || clock.paused() || scene.resume_countdown) return {};
  const Layout l = layout_of(scene, clock);
  // Touches are mapped through the current viewport: the chart area's, as for the judge.
  framework::QuadGl& gl = framework::get_context().quad_gl;
  const std::optional<framework::IRect> previous = gl.get_viewport();
  gl.viewport(scene.res.camera.viewport_rect);
  const std::vector<framework::Touch> touches = ui::current_touches();
  gl.viewport(previous);
  for (const framework::Touch& touch : touches) {
    if (touch.phase != framework::TouchPhase::Started) continue;
    // Not below the radius, so a button without a place (no chart area yet) takes no press.
    if (!(std::hypot(touch.position.x - kPauseX, touch.position.y - l.pause_y) < kPauseRadius)) continue;
    const auto t = static_cast<float>(clock.now());
    if (!scene.res.config.double_click_to_pause || t - scene.last_pause_tap <= kDoubleTap) {
      scene.last_pause_tap = -std::numeric_limits<float>::infinity();
      if (!scene.music.paused()) TRY(scene.music.pause());
      clock.pause();
    } else {
      scene.last_pause_tap = t;
    }
    break;  // only the first press counts
  }
  return {};
}

void draw_hud(GameScene& scene, const engine::TimeManager& clock, ui::Ui& ui) {
  const chart::core::Resource& res = scene.res;
  const bool fix = res.info.use_attach_ui_fix.value_or(false);
  const Layout l = layout_of(scene, clock);
  const float top = l.top, u = l.u, s = l.slide, yp = l.pause_y;
  ui::PainterSlot& hud = ui::hud_painter_slot();

  const float saved_alpha = ui.alpha;
  ui.alpha *= res.alpha;

  // Drawn invisibly first in the Ui's painter.
  ui.text("MAGIC BUGFIX TEXT").pos(0, 0).anchor(0, 0).size(1.0f).color({0, 0, 0, 0}).draw();
  if (clock.now() - scene.last_pause_tap <= kDoubleTap)
    ui.fill_circle(kPauseX, yp, kPauseRadius, ui::Color{1, 1, 1, 0.5f});
  const float h0 = fix ? 0.0f : measured(ui, "0", 1.0f, true).h;

  // Score and accuracy.
  const float ys = top + 2.2f * u - s;
  const std::string score = score_text(scene.judge.score());
  element(
      scene, ui, UIElement::Score,
      [&] {
        if (fix) return std::pair{Vec2{0.97f, ys}, Vec2{0.97f, ys}};
        const ui::Rect m = measured(ui, score, 0.8f, true);
        return std::pair{Vec2{0.97f, ys}, Vec2{0.97f - mid_x(m), ys + mid_y(m)}};
      },
      [&](ui::Color c) {
        ui.text(score).pos(0.97f, ys).anchor(1, 0).size(0.8f).color(c).draw_using(hud);
        if (res.config.show_acc)
          ui.text(accuracy_text(scene.judge.accuracy()))
              .pos(1 - 0.03f, ys + 0.07f)
              .anchor(1, 0)
              .size(0.4f)
              .color(with_alpha_factor(c, 0.7f))
              .draw_using(hud);
      });

  // The pause button's two bars.
  const Vec2 pause_corner{-0.9625f, yp - 0.024f};
  element(
      scene, ui, UIElement::Pause,
      [&] { return std::pair{pause_corner, fix ? pause_corner : Vec2{kPauseX, yp}}; },
      [&](ui::Color c) {
        ui.fill_rect({-0.9625f, yp - 0.024f, 0.015f, 0.048f}, c);
        ui.fill_rect({-0.9325f, yp - 0.024f, 0.015f, 0.048f}, c);
      });

  // The combo counter.
  if (scene.judge.combo > 2) {
    const float yn = top + 2 * u - s;
    const std::string number = fmt::format("{}", scene.judge.combo);
    const char* label = res.config.mods.contains(engine::config::Mods::AUTOPLAY) ? "AUTOPLAY" : "COMBO";
    // The number's box: as drawn, or measured when its line left it out this frame.
    auto number_text = [&](Vec2 pos, Vec2 anchor) {
      return ui.text(number).pos(pos.x, pos.y).anchor(anchor.x, anchor.y).size(1.0f);
    };
    auto draw_number = [&](Vec2 pos, Vec2 anchor, Vec2 pivot) {
      std::optional<ui::Rect> r;
      element(
          scene, ui, UIElement::ComboNumber, [&] { return std::pair{pivot, pivot}; },
          [&](ui::Color c) { r = number_text(pos, anchor).color(c).draw_using(hud); });
      if (!r) r = number_text(pos, anchor).measure_using(hud);
      return r->y + r->h;
    };
    auto draw_label = [&](Vec2 pos, Vec2 anchor, Vec2 pivot) {
      element(
          scene, ui, UIElement::Combo, [&] { return std::pair{pivot, pivot}; },
          [&](ui::Color c) {
            ui.text(label).pos(pos.x, pos.y).anchor(anchor.x, anchor.y).size(0.4f).color(c).draw_using(hud);
          });
    };
    if (!fix) {
      const float b = draw_number({0, yn}, {0.5f, 0}, {0, yn + h0 / 2});
      draw_label({0, b + 0.01f}, {0.5f, 0}, {0, b + 0.01f + 0.2f * h0});
    } else {
      const float yc = yn + mid_y(measured(ui, number, 1.0f, false));
      const float b = draw_number({0, yc}, {0.5f, 0.5f}, {0, yc});
      // Measured as "COMBO" also when "AUTOPLAY" is shown.
      const float ylc = b + 0.01f + mid_y(measured(ui, "COMBO", 0.4f, false));
      draw_label({0, ylc}, {0.5f, 0.5f}, {0, ylc});
    }
  }
  ui.text("").pos(0, 0).anchor(0, 0).size(1.0f).draw_using(hud);

  // Name and level on the bottom row.
  const float yb = 1.0f / l.a - 2.8f * u + s;
  element(
      scene, ui, UIElement::Name,
      [&] {
        const Vec2 pr{-0.97f, yb};
        if (fix) return std::pair{pr, pr};
        const ui::Rect m = measured(ui, res.info.name, 0.5f, false);
        return std::pair{pr, Vec2{-0.97f + mid_x(m), yb - mid_y(m)}};
      },
      [&](ui::Color c) {
        ui.text(res.info.name).pos(-0.97f, yb).anchor(0, 1).size(0.5f).max_width(0.8f).color(c).draw();
      });
  element(
      scene, ui, UIElement::Level,
      [&] {
        const Vec2 pr{0.97f, yb};
        if (fix) return std::pair{pr, pr};
        const ui::Rect m = measured(ui, res.info.level, 0.5f, false);
        return std::pair{pr, Vec2{0.97f - mid_x(m), yb - mid_y(m)}};
      },
      [&](ui::Color c) { ui.text(res.info.level).pos(0.97f, yb).anchor(1, 1).size(0.5f).color(c).draw(); });

  // The progress bar stays white on a line, and does not slide.
  double progress = 2.0 * res.time / res.track_length;
  if (!(progress > 0)) progress = 0;  // not a number (no track length) counts as the start
  const float p = static_cast<float>(std::min(progress, 2.0));
  element(
      scene, ui, UIElement::Bar, [&] { return std::pair{Vec2{-1, top + u / 2}, Vec2{0, top + u / 2}}; },
      [&](ui::Color) {
        ui.fill_rect({-1, top, p, u}, ui::Color{1, 1, 1, 0.6f});
        ui.fill_rect({p - 1 - 0.003f, top, 0.006f, u}, ui::WHITE);
      });

  ui.alpha = saved_alpha;
}

}  // namespace play::scene
