// The main scene's page stack, touch routing, per-frame order and drawing.

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/kit/helpers.h"
#include "app/common.h"
#include "service/data/data.h"
#include "app/scene/main.h"
#include "log/log.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/utf8.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::main";

// In screen units, where the width runs from -1 to 1. A finger that stays within this distance of
// its start still counts as a tap on the button.
constexpr float kDragThreshold = 0.03f;
// Seconds without further movement before the button's position is written to disk.
constexpr double kPosSaveDelay = 1.0;
constexpr float kArrowSize = 0.08f;

// The window thread's copy of the player's choice: drawing takes no data lock.
bool reduced_motion() { return ui::REDUCED_MOTION; }
// Reads the shared player data, so the scene asks in enter and update and keeps the answer in
// mp_enabled_ for touches and drawing.
bool mp_enabled_in_settings() { return data::get_data()->config.mp_enabled; }

// The transition's eased progress for the arrow: 1 under reduced motion.
float transition_progress(const popup::Fader& f, float t, float speed) {
  if (reduced_motion()) return 1;
  // With start 2, duration 0.5 and t 2.25, speed 1 gives 0.5 and speed 1.6 gives 0.8. The clamp
  // holds the end value once the time is up.
  return std::clamp(speed * (t - f.start) / f.duration, 0.0f, 1.0f);
}

// Sets distance, top and the element counter around one page's drawing.
struct PageDrawScope {
  popup::Fader& fader;
  float distance;
  PageDrawScope(popup::Fader& f, bool below) : fader(f), distance(f.distance) {
    // The lower page moves the opposite way and less far: a distance of 1 becomes -0.6 for it. The
    // destructor puts the saved distance back, or the next page drawn would inherit the change.
    if (below) fader.distance *= -0.6f;
    fader.sub = !below;
    fader.counter = 0;
  }
  ~PageDrawScope() {
    fader.distance = distance;
    fader.sub = false;
  }
};

// Vertex colours arrive as 0 to 255 and are scaled to 0 to 1. pos hands on the position from
// before the matrices, which the fragment shader uses to place the stripes.
constexpr std::string_view kBackgroundVertex = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
varying lowp vec4 color;
varying mediump vec2 uv;
varying highp vec2 pos;
uniform mat4 Model;
uniform mat4 Projection;
void main() {
    gl_Position = Projection * Model * vec4(position, 1);
    color = color0 / 255.0;
    uv = texcoord;
    pos = position.xy;
})";

// Thin diagonal stripes: along w, a line at 0.66 rad through the screen that drifts with
// the time, every 0.02 a band of 0.012 is moved 7 % of the way towards white.
constexpr std::string_view kBackgroundFragment = R"(#version 100
precision highp float;
varying lowp vec4 color;
varying mediump vec2 uv;
varying highp vec2 pos;
uniform sampler2D Texture;
uniform float time;
void main() {
    vec4 col = texture2D(Texture, uv) * color;
    float w = sin(0.66) * pos.y + cos(0.66) * pos.x - time;
    if (mod(w, 0.02) <= 0.012) {
        col.rgb = mix(col.rgb, vec3(1.0), 0.07);
    }
    gl_FragColor = col;
})";

struct BackgroundMaterial {
  // Kept apart from the result so that a failed build is remembered as well; the error alone could
  // not tell "not tried" from "tried and failed".
  bool built = false;
  support::Result<framework::Material> material = std::unexpected(support::Error("not built"));
};
thread_local BackgroundMaterial t_background;

}  // namespace

// Builds the material at the first call on a thread and returns the stored result from then on. A
// failure is stored too, so it is logged once instead of in each frame, and render then draws the
// plain background.
support::Result<framework::Material> background_material() {
  if (!t_background.built) {
    t_background.built = true;
    framework::MaterialParams params;
    params.pipeline_params.color_blend = framework::ALPHA_BLEND;
    params.uniforms = {{"time", window::UniformType::Float1}};
    t_background.material = framework::load_material(kBackgroundVertex, kBackgroundFragment, params);
    if (!t_background.material)
      QUIL_ERROR(kTarget, "the background material could not be built, drawing without stripes: {}",
                 t_background.material.error().message());
  }
  return t_background.material;
}

void forget_background_material_for_tests() { t_background = BackgroundMaterial{}; }

MainScene::MainScene(page::SharedState shared_state, engine::SharedTexture background_texture,
                     engine::SharedTexture back_icon_texture, icons::SharedIcons icon_set,
                     engine::SharedTexture mp, std::array<float, 2> mp_pos)
    : shared(std::move(shared_state)),
      background(std::move(background_texture)),
      back_icon(std::move(back_icon_texture)),
      icons(std::move(icon_set)),
      mp_icon(std::move(mp)),
      mp_button_pos(mp_pos) {}

// Pages get float times, while real_time_ stays a double for the deadline of the position save.
// Callers repeat this after work that may have changed or outlasted the earlier reading.
void MainScene::set_time(const engine::TimeManager& clock) {
  shared.t = static_cast<float>(clock.now());
  real_time_ = clock.real_time();
  shared.rt = static_cast<float>(real_time_);
}

support::Result<void> MainScene::enter(engine::TimeManager& clock,
                                       std::optional<framework::RenderTarget> target) {
  target_ = target;
  // Read here as well as in update, since a touch or a draw may come before the first update.
  mp_enabled_ = mp_enabled_in_settings();
  set_time(clock);
  if (!pages.empty()) TRY(pages.back()->enter(shared));
  mark_mp_panel_entered();
  return {};
}

support::Result<void> MainScene::pause(engine::TimeManager& clock) {
  // The clock is stopped before its time is copied, so the page's pause sees the time at which it
  // stands still. resume keeps the same order.
  clock.pause();
  set_time(clock);
  if (pages.empty()) return {};
  return pages.back()->pause();
}

support::Result<void> MainScene::resume(engine::TimeManager& clock) {
  clock.resume();
  set_time(clock);
  if (pages.empty()) return {};
  return pages.back()->resume();
}

support::Result<void> MainScene::on_result(engine::TimeManager& clock, std::any result) {
  set_time(clock);
  if (pages.empty()) return {};
  return pages.back()->on_result(std::move(result), shared);
}

// Only begins the way back: the page stays on the stack, still drawn, until update_transition
// removes it. Its result is delivered at once, so with pages A and B, A receives B's result while
// B is still fading out.
support::Result<void> MainScene::start_pop() {
  shared.fader.start_at(shared.t, true);
  if (pages.size() < 2) return {};
  std::any result = pages.back()->take_result();
  if (!result.has_value()) return {};
  return pages[pages.size() - 2]->on_result(std::move(result), shared);
}

void MainScene::reload_local_charts() { page::load_local_chart_items(shared); }

// ---- touches ----

support::Result<bool> MainScene::touch_mp_button(const framework::Touch& touch) {
  // An open panel comes before the button, so it can take touches that land on both.
  if (mp_panel_touch(touch, shared.rt)) return true;
  // A completed press opens the panel unless the finger has dragged the button. In that case the
  // release falls through to the branch that ends the drag.
  if (mp_button.touch(touch) && !mp_drag_moved) {
    show_mp_panel(shared.rt);
    mp_drag.reset();
    mp_drag_moved = false;
    return true;
  }
  if (!mp_drag) {
    if (mp_button.pressing && *mp_button.pressing == touch.id) {
      // The press is remembered with the finger's and the button's start positions. Whether it
      // becomes a drag is decided by later movement.
      mp_drag = MpDrag{touch.id, touch.position, mp_button_pos};
      return true;
    }
    return false;
  }
  // While one finger holds the button, touches of other fingers are consumed and change nothing.
  if (touch.id != mp_drag->id) return true;
  if (touch.phase == framework::TouchPhase::Ended || touch.phase == framework::TouchPhase::Cancelled) {
    mp_drag.reset();
    mp_drag_moved = false;
    return true;
  }
  const framework::Vec2 delta{touch.position.x - mp_drag->start.x, touch.position.y - mp_drag->start.y};
  if (!mp_drag_moved) {
    // From (0.50, 0.20) to (0.52, 0.22) is about 0.028, still a tap; to (0.53, 0.22) is about
    // 0.036, a drag. Once passed, the limit is not asked again, so the button can return close to
    // its start.
    if (std::hypot(delta.x, delta.y) <= kDragThreshold) return true;
    mp_drag_moved = true;
  }
  // Counted from the start positions and not from the last event, so rounding does not add up.
  // render_mp_button brings the result back inside the screen.
  mp_button_pos = {mp_drag->button_start[0] + delta.x, mp_drag->button_start[1] + delta.y};
  // Each movement pushes the save back: moves at 10.0 and 10.4 seconds lead to one write, due at
  // 11.4.
  mp_pos_save_at = real_time_ + kPosSaveDelay;
  return true;
}

support::Result<bool> MainScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  // During a transition the touch is reported as not consumed and nothing in the scene reacts. The
  // checks after this go from what covers the screen down to the page.
  if (transition_running()) return false;
  if (import_task) return true;
  set_time(clock);
  if (deeplink_download) {
    // Dropping the optional ends the wait for the download and takes its overlay away. The touch
    // is consumed even when it misses the cancel button.
    if (deeplink_download->cancel.touch(touch, shared.rt)) deeplink_download.reset();
    return true;
  }
  if (deeplink_opening) {
    if (deeplink_opening->cancel.touch(touch, shared.rt)) deeplink_opening.reset();
    return true;
  }
  if (mp_enabled_) {
    auto consumed = TRY(touch_mp_button(touch));
    if (consumed) return true;
  }
  set_time(clock);
  if (pages.empty()) return false;
  // The page is asked before the back button, so it can keep a touch in that corner for itself.
  if (TRY(pages.back()->touch(touch, shared))) return true;
  if (back_button.touch(touch) && pages.size() > 1) {
    ui::play_button_sound();
    // A page that returns true has dealt with the press itself and stays; otherwise the way back
    // begins.
    if (!pages.back()->on_back_pressed(shared)) TRY(start_pop());
    return true;
  }
  return false;
}

// ---- update ----

support::Result<void> MainScene::update_pages() {
  // Both pages are visible during a transition, so the one below is kept up to date as well,
  // before the top one.
  if (transition_running() && pages.size() > 1) TRY(pages[pages.size() - 2]->update(shared));
  if (!pages.empty()) TRY(pages.back()->update(shared));
  return {};
}

support::Result<void> MainScene::update_transition() {
  popup::Fader& f = shared.fader;
  if (!f.running()) {
    if (pages.empty()) return {};
    // Asked only while no transition runs, so a page cannot start a second push or pop on top of a
    // running one.
    page::NextPage next = pages.back()->next_page();
    if (auto* push = std::get_if<page::next_page::Push>(&next)) {
      std::unique_ptr<page::Page> page = std::move(push->page);
      // A page that cannot enter never reaches the stack.
      TRY(page->enter(shared));
      pages.push_back(std::move(page));
      f.start_at(shared.t, false);
    } else if (std::holds_alternative<page::next_page::Pop>(next)) {
      TRY(start_pop());
    }
    return {};
  }
  if (!(shared.t - f.start > f.duration || reduced_motion())) return {};
  // Marks the transition as over before the steps that can fail, so an error from exit or enter
  // does not make the same pop happen again.
  f.start = popup::kNoStart;
  // After a push there is nothing left to do: the new page was entered before it was put on the
  // stack.
  if (!f.back) return {};
  std::unique_ptr<page::Page> popped = std::move(pages.back());
  pages.pop_back();
  // The error of exit is held back until the page is destroyed. It is then returned before the
  // page below is entered.
  auto exited = popped->exit();
  popped.reset();
  TRY(exited);
  if (!pages.empty()) TRY(pages.back()->enter(shared));
  return {};
}

support::Result<void> MainScene::save_mp_pos(double now) {
  if (!mp_pos_save_at || now < *mp_pos_save_at) return {};
  // Cleared before writing, so a failed save is reported once and not tried again in each frame;
  // the next drag sets a new deadline.
  mp_pos_save_at.reset();
  auto path = TRY(mp_pos_path(*root));
  const std::string text = format_mp_pos(mp_button_pos);
  ::platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    support::Error error = ::platform::os_error("", errno);
    return std::unexpected(std::move(error.context("failed to save the multiplayer button position")));
  }
  auto written = ::platform::write_all(fd.get(), text);
  if (!written)
    return std::unexpected(
        std::move(written.error().context("failed to save the multiplayer button position")));
  return {};
}

void apply_music_volume_change(data::ChangeReader& seen, const std::function<void(float)>& set_volume,
                               float volume) {
  // Returns before take, so without a setter the change stays unread in the reader.
  if (!set_volume) return;
  if (seen.take()) set_volume(volume);
}

support::Result<void> MainScene::update(engine::TimeManager& clock) {
  TRY(recover_ui_audio());
  if (background_music_volume)
    apply_music_volume_change(music_volume_seen, background_music_volume,
                              data::get_data()->config.volume_bgm);
  mp_enabled_ = mp_enabled_in_settings();
  set_time(clock);
  if (mp_enabled_) TRY(mp_panel_update(shared));
  // The time is read again because the panel's update may have taken a while, and the pages should
  // not work with the earlier value.
  set_time(clock);
  TRY(update_pages());
  // Comes after the pages' update, so a push or pop requested there starts in the same frame.
  TRY(update_transition());
  TRY(update_single_import());
  TRY(update_picked_file());
  TRY(update_respack_import());
  TRY(update_deeplinks());
  TRY(update_batch());
  TRY(save_mp_pos(clock.real_time()));
  return {};
}

// ---- drawing ----

float back_arrow_cut(const popup::Fader& f, std::size_t pages, float t) {
  // The arrow slides just between one page and two. Deeper in the stack it is already there and
  // stays whole.
  if (pages != 2 || !f.running()) return 0;
  const float p = transition_progress(f, t, 1.0f);
  // Cubic ease. Halfway, p is 0.5 and q is 0.125: a push gives e = 0.875 and a cut of 0.01, a pop
  // gives e = 0.125 and a cut of 0.07. A cut of 0 shows the whole arrow and 0.08 hides it.
  const float q = (1 - p) * (1 - p) * (1 - p);
  const float e = f.back ? q : 1 - q;
  return std::clamp((1 - e) * kArrowSize, 0.0f, kArrowSize);
}

void render_title(const popup::Fader& f, ui::Ui& ui, float t, std::string_view label, bool top) {
  auto& bold = ui::bold_painter_slot();
  const float b = kArrowSize - ui.aspect;
  // Measured on a fixed letter, so the line has the same height for each label and two titles
  // slide by equal steps.
  const float h = ui.text("L").size(1.2f).measure_using(bold).h;
  float s = 0;
  if (f.running()) {
    // At speed 1.6 the titles arrive after 62.5 % of the transition's duration.
    const float q = transition_progress(f, t, 1.6f);
    float c = (1 - q) * (1 - q) * (1 - q);
    if (!f.back) c = 1 - c;
    // s is an offset in line heights. On a push c goes from 0 to 1: the new title rises from one
    // line below (1) to its place (0), while the old one leaves upwards (0 to -1). On a pop c runs
    // back and so do both titles.
    s = top ? 1 - c : -c;
  }
  // Clips to one line's height, so a title outside its place is hidden instead of drawn over the
  // page.
  ui.scissor({-1, b - h / 2, 2, h}, [&](ui::Ui& ui) {
    float x = -0.87f;
    const float y = b - h / 2 + s * h;
    for (std::size_t i = 0; i < label.size();) {
      const auto scalar = support::decode_utf8_at(label, i);
      // A byte that does not decode is taken alone, with length 1; with a length of 0 the loop
      // would never end.
      const std::size_t length = scalar ? scalar->length : 1;
      const std::string ch(label.substr(i, length));
      i += length;
      const framework::Rect r = ui.text(ch)
                                    .pos(x, y)
                                    .anchor(0, 0)
                                    .baseline(false)
                                    .size(1.2f)
                                    .color(framework::WHITE)
                                    .draw_using(bold);
      // The drawn width decides where the next character starts, plus a small gap. This is why the
      // label is drawn one character at a time.
      x += r.w + 0.012f;
    }
  });
}

void MainScene::render_pages(ui::Ui& ui, bool below, support::Result<void>& status) {
  // With below set there must be at least two pages; render checks this before calling.
  page::Page& page = *pages[below ? pages.size() - 2 : pages.size() - 1];
  PageDrawScope scope(shared.fader, below);
  auto rendered = page.render(ui, shared);
  // Keeps the first error and lets the other page still be drawn; render returns it after both.
  if (!rendered && status) status = std::move(rendered);
}

void MainScene::render_back_arrow(ui::Ui& ui) {
  const framework::Rect square = page::back_arrow_rect(ui.aspect);
  const float y = square.y;
  // The touch area is the full square even while the arrow is partly cut.
  back_button.set(ui, square);
  const float cut = back_arrow_cut(shared.fader, pages.size(), shared.t);
  if (cut >= kArrowSize) return;
  // The texture stays mapped on the whole square; only the part below the cut is filled.
  ui.fill_rect({square.x, y + cut, kArrowSize, kArrowSize - cut},
               ui::Shading(back_icon.texture(), square, engine::ScaleType::Fit));
}

void MainScene::render_mp_button(ui::Ui& ui) {
  // References, so the clamping below also corrects the stored position. A position saved on a
  // taller screen is thus pulled back into view, and the next drag starts from there.
  float& x = mp_button_pos[0];
  float& y = mp_button_pos[1];
  x = std::clamp(x, -1.0f, 1.0f);
  y = std::clamp(y, -ui.aspect, ui.aspect);
  ui.fill_circle(x, y, 0.06f, framework::Color{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1});
  mp_button.set(ui, {x - 0.06f, y - 0.06f, 0.12f, 0.12f});
  const framework::Rect icon{x - 0.04f, y - 0.04f, 0.08f, 0.08f};
  ui.fill_rect(icon, ui::Shading(mp_icon.texture(), icon, engine::ScaleType::Fit));
  mp_panel_render(ui, shared);
}

support::Result<void> MainScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  const engine::Viewport& vp = ui.viewport;
  framework::Camera2D camera;
  // The negative factor makes y grow downwards. For a view of 1920 by 1080 it is about -1.78, so y
  // runs from -0.5625 at the top to 0.5625 at the bottom.
  camera.zoom = {1.0f, -static_cast<float>(vp.width) / static_cast<float>(vp.height)};
  camera.viewport_rect = framework::IRect{vp.x, vp.y, vp.width, vp.height};
  camera.render_target = target_;
  framework::set_camera(camera);

  const float a = ui.aspect;
  const framework::Rect whole{-1, -a, 2, 2 * a};
  if (auto material = background_material()) {
    // Wraps after about 251 seconds (2 pi / 0.025). The remainder is taken in double, so the float
    // handed to the shader stays small and keeps its precision however long the program runs.
    const float time = static_cast<float>(std::fmod(clock.real_time() * 0.025, 2 * std::numbers::pi));
    material->set_uniform("time", time);
    framework::gl_use_material(*material);
    ui.fill_rect(whole, ui::Shading(background.texture(), whole, engine::ScaleType::Fit));
    // Without this the stripes would also appear on what is drawn next.
    framework::gl_use_default_material();
  } else {
    ui.fill_rect(whole, ui::Shading(background.texture(), whole, engine::ScaleType::Fit));
  }

  set_time(clock);
  support::Result<void> status;
  const bool running = transition_running();
  if (!pages.empty()) {
    // Lower page first, so the top page covers it.
    if (running && pages.size() > 1) render_pages(ui, true, status);
    render_pages(ui, false, status);
    TRY(status);
    if (running && pages.size() > 1) {
      page::Label below = pages[pages.size() - 2]->label();
      render_title(shared.fader, ui, shared.t, below.text(), false);
    }
    page::Label top = pages.back()->label();
    render_title(shared.fader, ui, shared.t, top.text(), true);
    if (pages.size() > 1) render_back_arrow(ui);
    // Drawn after the titles and the arrow, so what the page puts here lies above them. The button
    // and the overlays still come later and cover it.
    TRY(pages.back()->render_top(ui, shared));
  }
  if (mp_enabled_) render_mp_button(ui);
  render_overlays(ui);
  return {};
}

play::scene::NextScene MainScene::next_scene(engine::TimeManager& clock) {
  set_time(clock);
  // A scene set by the main scene itself goes first. Neither the panel nor the page is asked in
  // that call, so their requests are left for a later one.
  if (pending_scene) {
    play::scene::NextScene next = std::move(*pending_scene);
    pending_scene.reset();
    return next;
  }
  std::optional<play::scene::NextScene> panel = take_mp_panel_scene();
  play::scene::NextScene from_page =
      pages.empty() ? play::scene::NextScene(play::scene::next::None{}) : pages.back()->next_scene(shared);
  // The panel's scene wins; the page's of the same frame is dropped.
  if (panel && !std::holds_alternative<play::scene::next::None>(*panel)) return std::move(*panel);
  return from_page;
}

}  // namespace tarvo::scene
