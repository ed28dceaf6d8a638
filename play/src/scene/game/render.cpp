// The game scene's frame picture: the background over the whole window, the chart area in
// its letterbox, the chart composed in an off-screen target (multisampled when asked),
// notes judged Bad, particles, the overlays and the global screen effects, then one copy
// of the picture to the scene's output.

#include <algorithm>

#include "log/log.h"
#include "play/scene/game.h"
#include "ui/chart_painter.h"
#include "ui/frame_input.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/shapes.h"
#include "framework/texture.h"
#include "scene/game/hud.h"
#include "scene/game/pause.h"
#include "window/native/gl/gl_functions.h"

namespace play::scene {

namespace {

constexpr const char* kTarget = "quil::scene::game";
constexpr window::gl::GLenum kMaxSamples = 0x8D57;  // GL_MAX_SAMPLES

// Maps x from -1 to 1 across the viewport's width and y to the same scale, so shapes keep their
// proportions. For 1600x900 the y zoom is 1.78 and the picture's edge lies at y = 0.5625; y_sign
// picks which way y runs.
framework::Camera2D ui_camera(const engine::Viewport& vp, float y_sign) {
  framework::Camera2D cam;
  cam.zoom = {1.0f, y_sign * static_cast<float>(vp.width) / static_cast<float>(vp.height)};
  return cam;
}

framework::DrawTextureParams dest(float w, float h) {
  framework::DrawTextureParams p;
  p.dest_size = framework::Vec2{w, h};
  return p;
}

// The blurred illustration over the whole target, cover-fitted, darkened.
void draw_cover(const engine::SharedTexture& tex, float a) {
  const auto& t = tex.texture();
  const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
  // A texture without a size would divide by zero below; the dark rectangle is still drawn then.
  if (tw > 0 && th > 0) {
    const float target = a;  // height / width of the area
    float w = 2.0f, h = 2.0f * target;
    // Cover fit: one side matches the area and the other overhangs. With a = 0.5625, a square
    // picture gets w = 2 and h = 2, against an area 1.125 high; a 2:1 picture gets h = 1.125 and w
    // = 2.25.
    if (th / tw > target)
      h = w * th / tw;
    else
      w = h * tw / th;
    framework::draw_texture_ex(t, -w / 2, -h / 2, framework::WHITE, dest(w, h));
  }
  framework::draw_rectangle(-1.0f, -a, 2.0f, 2.0f * a, framework::Color{0, 0, 0, 0.3f});
}

}  // namespace

// Caps the wanted sample count at what the current GL context reports: 8 asked with a maximum of 4
// gives 4. Requests of 0 or 1 return 1 without a GL query.
std::uint32_t usable_sample_count(std::uint32_t asked) {
  if (asked <= 1) return 1;
  static bool warned = false;
  window::gl::GlFunctions* table = window::gl::detail::current_table;
  window::gl::GLint max = 0;
  if (table != nullptr && table->glRenderbufferStorageMultisample != nullptr &&
      table->glGetIntegerv != nullptr)
    table->glGetIntegerv(kMaxSamples, &max);
  // max stays 0 when a needed GL function is absent, so that case ends here too.
  if (max < 2) {
    if (!std::exchange(warned, true))
      QUIL_WARN(kTarget, "this graphics context has no multisampling; drawing with one sample");
    return 1;
  }
  return std::min<std::uint32_t>(asked, static_cast<std::uint32_t>(max));
}

support::Result<void> GameScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  TRY(hud_pause_press(*this, clock));
  if (res.config.show_avg_fps) {
    const double r = clock.real_time();
    // Time is summed during unpaused play, but last_frame_time moves on every frame. The length of
    // a pause therefore never enters the average that hand_over() computes.
    if (state == GameState::Playing && !clock.paused()) {
      frame_time_sum += r - last_frame_time;
      ++frame_count;
    }
    last_frame_time = r;
  }

  const engine::Viewport vp = ui.viewport;
  // An all-zero last_vp marks the time before the first sizing. The count is capped here so that
  // update_size() and the pass choice below already see the usable value.
  if (res.last_vp == std::array<std::int32_t, 4>{0, 0, 0, 0})
    res.config.sample_count = usable_sample_count(res.config.sample_count);
  const bool changed = res.update_size({vp.x, vp.y, vp.width, vp.height});
  if (changed || mode == GameMode::Watch) framework::set_camera(res.camera);

  auto& gl = framework::get_context().quad_gl;
  const bool has_target = res.chart_target.has_value();
  std::optional<window::RenderPass> chart_pass;
  if (has_target) {
    chart_pass =
        res.config.sample_count >= 2 ? res.chart_target->input() : res.chart_target->target.render_pass;
  } else {
    chart_pass = res.camera.render_pass();
  }

  // Background over the whole Ui viewport, letterbox bars included.
  framework::push_camera_state();
  {
    framework::Camera2D cam = ui_camera(vp, -1.0f);
    if (has_target) {
      cam.render_target = res.chart_target->target;
      // The camera must name the same pass as the chart, or the clear and the background would
      // land in a different one from the notes.
      if (res.config.sample_count >= 2) cam.render_target->render_pass = *chart_pass;
    } else {
      cam.render_target = res.camera.render_target;
      cam.viewport_rect = framework::IRect{vp.x, vp.y, vp.width, vp.height};
    }
    framework::set_camera(cam);
    framework::clear_background(framework::Color{0, 0, 0, 1});
    draw_cover(res.background, static_cast<float>(vp.height) / static_cast<float>(vp.width));
  }
  framework::pop_camera_state();

  gl.render_pass(chart_pass);
  std::optional<framework::IRect> chart_vp = res.camera.viewport_rect;
  if (has_target && chart_vp) {
    // The camera's rectangle is in window coordinates, while the off-screen target starts at its
    // own corner. With vp.x = 100, a chart at x = 180 sits at 80 in the target.
    chart_vp->x -= vp.x;
    chart_vp->y -= vp.y;
  }
  gl.viewport(chart_vp);

  const float a = res.aspect_ratio;
  // Darkens the chart area over the background and follows the fade: a dim of 0.6 at alpha 0.5
  // gives 0.3.
  framework::draw_rectangle(-1.0f, -1.0f / a, 2.0f, 2.0f / a,
                            framework::Color{0, 0, 0, res.alpha * res.info.background_dim});
  {
    ui::UiChartPainter painter(ui);
    chart.render(painter, res);
  }

  // From here on drawing goes to the target's own pass, which with two or more samples is not the
  // pass the chart was drawn in.
  gl.render_pass(has_target ? std::optional(res.chart_target->target.render_pass) : res.camera.render_pass());
  // The predicate also does the drawing: each note is rendered once per frame and dropped when its
  // render() returns false.
  std::erase_if(bad_notes, [this](const chart::core::BadNote& b) { return !b.render(res); });

  // Real time, so particles keep moving while the play clock is paused. The stamp is taken even
  // with particles off.
  const double r = clock.real_time();
  const double dt = r - last_update_time;
  last_update_time = r;
  if (res.config.particle) res.emitter.draw(static_cast<float>(dt));

  // The HUD, the pause menu with the exercise controls, and the resume countdown.
  draw_hud(*this, clock, ui);
  if (clock.paused()) TRY(render_pause_menu(*this, clock, ui));
  render_resume_countdown(*this, clock, ui);

  if (res.config.touch_debug) {
    for (const auto& t : ui::current_touches())
      ui.fill_circle(t.position.x, t.position.y, 0.04f,
                     ui::GradientShading::solid(framework::Color{0.9f, 0.16f, 0.22f, 0.4f}));
    for (const auto& [x, y] : touch_points)
      ui.fill_circle(x, y, 0.04f, ui::GradientShading::solid(framework::Color{0.0f, 0.47f, 0.95f, 0.4f}));
  }

  if (mode == GameMode::TweakOffset) render_offset_overlay(*this, ui);

  if (!res.no_effect && !effects.empty()) {
    framework::push_camera_state();
    framework::set_camera(ui_camera(vp, 1.0f));
    for (auto& effect : effects) effect.render(res);
    framework::pop_camera_state();
  }

  if (has_target) {
    // Queued drawing has to reach the target before its texture is sampled, or the copy would lack
    // the latest shapes.
    framework::get_internal_gl().flush();
    framework::push_camera_state();
    // Drops the chart's viewport set earlier; the copy covers the whole Ui viewport, bars
    // included.
    gl.viewport(std::nullopt);
    framework::Camera2D cam = ui_camera(vp, 1.0f);
    cam.render_target = res.camera.render_target;
    cam.viewport_rect = framework::IRect{vp.x, vp.y, vp.width, vp.height};
    framework::set_camera(cam);
    const float ua = static_cast<float>(vp.height) / static_cast<float>(vp.width);
    framework::draw_texture_ex(res.chart_target->target.texture, -1.0f, -ua, framework::WHITE,
                               dest(2.0f, 2.0f * ua));
    framework::pop_camera_state();
  }
  return {};
}

}  // namespace play::scene
