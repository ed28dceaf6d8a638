/*
 * Drives a stack of scenes in which the top one alone gets touches, updates and drawing. update()
 * first carries out the transition the top scene asks for, then delivers the frame's touches, then
 * updates the scene; render() draws it and lays the overlays over it. The scenes share one clock,
 * whose time is saved on a push and restored on a pop. Touches nobody consumed are kept from
 * update() for the Ui of the next render(). While paused is set, both do nothing.
 */
#include "play/scene/scene_stack.h"

#include <type_traits>
#include <utility>

#include "log/log.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "ui/frame_input.h"
#include "ui/ui.h"
#include "framework/camera.h"

namespace play::scene {

namespace {
constexpr const char* kTarget = "quil::scene";
}  // namespace

// ---- Scene defaults --------------------------------------------------------------------

support::Result<void> Scene::pause(engine::TimeManager& clock) {
  clock.pause();
  return {};
}

support::Result<void> Scene::resume(engine::TimeManager& clock) {
  // Resuming a clock that is already running is skipped.
  if (clock.paused()) clock.resume();
  return {};
}

// A scene that expects no result lets the value drop.
support::Result<void> Scene::on_result(engine::TimeManager&, std::any) { return {}; }

// False means not consumed, so the touch goes on to the Ui of the next render.
support::Result<bool> Scene::touch(engine::TimeManager&, const framework::Touch&) { return false; }

framework::Camera2D scene_camera(const ui::Ui& ui, std::optional<framework::RenderTarget> target) {
  framework::Camera2D camera;
  // The negative y zoom makes y grow downwards. x spans -1 to 1 and y spans plus or minus height /
  // width: for 1600 x 900 the zoom is about -1.778 and y reaches 0.5625.
  camera.zoom = {1.0f, -static_cast<float>(ui.viewport.width) / static_cast<float>(ui.viewport.height)};
  camera.render_target = std::move(target);
  camera.viewport_rect =
      framework::IRect{ui.viewport.x, ui.viewport.y, ui.viewport.width, ui.viewport.height};
  return camera;
}

// ---- SceneStack ------------------------------------------------------------------------

SceneStack::SceneStack(std::unique_ptr<Scene> first, engine::TimeManager clock_,
                       std::unique_ptr<Overlays> overlays)
    : clock(std::move(clock_)), overlays_(std::move(overlays)) {
  // The scene is not entered here; whoever builds the stack has to call its enter.
  scenes.push_back(std::move(first));
  last_update_time = clock.now();
}

support::Result<void> SceneStack::pop(std::size_t count) {
  // Popping the last scene would leave the frame loop nothing to drive.
  if (count >= scenes.size()) {
    QUIL_WARN(kTarget, "refused to pop {} scenes of {}", count, scenes.size());
    return std::unexpected(
        support::Error(fmt::format("cannot pop {} scenes: only {} below the top", count, scenes.size() - 1)));
  }
  for (std::size_t i = 0; i < count; ++i) {
    scenes.pop_back();
    // Each seek overrides the one before, so after several pops the clock stands where it was when
    // the scene now on top was covered.
    if (!saved_times.empty()) {
      clock.seek_to(saved_times.back());
      saved_times.pop_back();
    }
  }
  return {};
}

support::Result<void> SceneStack::apply(NextScene next) {
  return std::visit(
      [this](auto&& n) -> support::Result<void> {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, next::None>) {
          return {};
        } else if constexpr (std::is_same_v<N, next::Pop> || std::is_same_v<N, next::PopN>) {
          std::size_t count = 1;
          if constexpr (std::is_same_v<N, next::PopN>) count = n.count;
          TRY(pop(count));
          // The uncovered scene is entered again, so enter can run more than once in a scene's
          // life.
          return scenes.back()->enter(clock, target_source());
        } else if constexpr (std::is_same_v<N, next::PopWithResult> ||
                             std::is_same_v<N, next::PopNWithResult>) {
          std::size_t count = 1;
          if constexpr (std::is_same_v<N, next::PopNWithResult>) count = n.count;
          TRY(pop(count));
          // The result comes before enter, so the scene can already act on it there.
          TRY(scenes.back()->on_result(clock, std::move(n.value)));
          return scenes.back()->enter(clock, target_source());
        } else if constexpr (std::is_same_v<N, next::Exit>) {
          exit_requested = true;
          return {};
        } else if constexpr (std::is_same_v<N, next::Push>) {
          // Noted before enter, which may reset the clock, as LoadingScene's does. A failed enter
          // takes the entry back, so that scenes and times stay in step.
          saved_times.push_back(clock.now());
          if (auto r = n.scene->enter(clock, target_source()); !r) {
            saved_times.pop_back();
            return r;
          }
          scenes.push_back(std::move(n.scene));
          return {};
        } else {
          // A new kind of transition does not compile until it has a branch of its own.
          static_assert(std::is_same_v<N, next::Replace>);
          // Entered before the swap, so a failure leaves the old scene on top. saved_times stays
          // untouched: the newcomer takes over the entry of the scene it replaces.
          TRY(n.scene->enter(clock, target_source()));
          scenes.back() = std::move(n.scene);
          return {};
        }
      },
      std::move(next));
}

support::Result<void> SceneStack::deliver(std::vector<framework::Touch>& touches) {
  const double now = clock.now();
  // Spreads the touches evenly over the time since the last update: three touches between 10.00
  // and 10.03 are given 10.01, 10.02 and 10.03. touches must not be empty, as the step divides by
  // its size; update() checks that.
  const double step = (now - last_update_time) / static_cast<double>(touches.size());
  const engine::TimeManager::Marks saved = clock.marks();
  std::optional<support::Error> error;
  std::vector<framework::Touch> left;
  for (std::size_t k = 0; k < touches.size(); ++k) {
    const framework::Touch& touch = touches[k];
    const double t = last_update_time + static_cast<double>(k + 1) * step;
    if (overlays_->input_dialog_touch(touch, static_cast<float>(now))) continue;
    // A shown dialog keeps touches from the scene. It is asked about anew for each touch, as an
    // earlier one may have closed it.
    if (overlays_->dialog_shown()) {
      if (overlays_->dialog_touch(touch, t)) overlays_->close_dialog();
      continue;
    }
    clock.seek_to(t);
    auto consumed = scenes.back()->touch(clock, touch);
    if (!consumed) {
      QUIL_WARN(kTarget, {tarvo_log::field("error", consumed.error())}, "failed to handle touch");
      // The remaining touches are still delivered; the last error is returned after the loop.
      error = std::move(consumed.error());
      continue;
    }
    if (!*consumed) left.push_back(touch);
  }
  // Undoes the seeks made for single touches, and comes before the error return so that a failure
  // leaves the clock right too.
  clock.restore(saved);
  touches = std::move(left);
  if (error) return std::unexpected(std::move(*error));
  return {};
}

support::Result<void> SceneStack::update() {
  if (paused) return {};
  overlays_->input_dialog_keys();
  // Done before the touches are read, so they reach the scene that is on top after the change.
  TRY(apply(scenes.back()->next_scene(clock)));

  ui::collect_frame_input();
  std::vector<framework::Touch> touches = ui::current_touches();
  // Under the loading overlay neither dialogs nor the scene are offered the touches, which all
  // stay in unconsumed_touches.
  if (!touches.empty() && !overlays_->loading_shown()) TRY(deliver(touches));
  unconsumed_touches = std::move(touches);
  // The next delivery spreads its touches from this moment, so it is read after deliver() has
  // restored the clock.
  last_update_time = clock.now();

  if (overlays_->dialog_shown()) overlays_->update_dialog(clock.now());
  // The scene goes on updating beneath a shown dialog.
  return scenes.back()->update(clock);
}

support::Result<void> SceneStack::render(ui::TextPainter& painter) {
  if (paused) return {};
  ui::Ui ui(painter, viewport);
  // Handed over once: a second render without an update in between gets no touches.
  ui.touches = std::exchange(unconsumed_touches, std::nullopt);
  const auto transform = ui.transform;
  auto rendered = scenes.back()->render(clock, ui);
  // The scene may leave ui shifted, as LoadingScene::render does, and the overlays use the same
  // ui.
  ui.transform = transform;
  TRY(rendered);
  if (!draw_overlays) return {};

  framework::push_camera_state();
  framework::Camera2D camera;
  const engine::Viewport& vp = ui.viewport;
  // The same view as scene_camera gives, but with no render target set, whatever target the scene
  // drew to.
  camera.zoom = {1.0f, -static_cast<float>(vp.width) / static_cast<float>(vp.height)};
  camera.viewport_rect = framework::IRect{vp.x, vp.y, vp.width, vp.height};
  framework::set_camera(camera);
  framework::get_internal_gl().flush();
  // Later draws cover earlier ones: toasts lie lowest, then the dialog, the text input and the
  // loading overlay.
  overlays_->draw_toasts(ui);
  if (overlays_->dialog_shown()) overlays_->render_dialog(ui, clock.now());
  overlays_->render_input_dialog(ui, clock);
  if (overlays_->draw_loading(ui, clock)) overlays_->clear_loading();
  framework::pop_camera_state();
  return {};
}

support::Result<void> SceneStack::pause() {
  // Set before the scene is told, so frames stop even if its pause fails.
  paused = true;
  return scenes.back()->pause(clock);
}

support::Result<void> SceneStack::resume() {
  paused = false;
  return scenes.back()->resume(clock);
}

// Removes the old scenes from the bottom up, along with the times, touches, flags and dialog that
// belonged to them, before the new scene is entered.
void SceneStack::replace_all(std::unique_ptr<Scene> scene) {
  while (!scenes.empty()) scenes.erase(scenes.begin());
  saved_times.clear();
  unconsumed_touches.reset();
  paused = false;
  exit_requested = false;
  overlays_->close_dialog();
  // The crash scene goes up whatever its enter says; the failure is kept in the log.
  if (auto r = scene->enter(clock, std::nullopt); !r)
    QUIL_WARN(kTarget, {tarvo_log::field("error", r.error())}, "failed to enter the scene");
  scenes.push_back(std::move(scene));
  last_update_time = clock.now();
}

// ---- the overlays ---------------------------------------------------------------------

namespace {

// The engine's per-thread slots: the shown dialog, the text-input dialog, the toasts and
// the loading overlay.
class EngineOverlays final : public Overlays {
 public:
  // The object holds no state of its own: its methods forward to the ui functions, so several
  // instances act on the same slots.
  void input_dialog_keys() override { ui::input_dialog_keys(); }
  bool input_dialog_touch(const framework::Touch& touch, float now) override {
    return ui::input_dialog_touch(touch, now);
  }
  void render_input_dialog(ui::Ui& ui, const engine::TimeManager& clock) override {
    ui::render_input_dialog(clock, ui);
  }
  bool dialog_shown() override { return ui::dialog_shown(); }
  // The dialog's slot empties itself when the dialog closes.
  bool dialog_touch(const framework::Touch& touch, double time) override {
    (void)ui::touch_shown_dialog(touch, static_cast<float>(time));
    // deliver() calls close_dialog() only on true, which is not needed here; its next
    // dialog_shown() sees the emptied slot.
    return false;
  }
  void close_dialog() override { ui::clear_shown_dialog(); }
  void update_dialog(double now) override { ui::update_shown_dialog(static_cast<float>(now)); }
  void render_dialog(ui::Ui& ui, double now) override {
    ui::render_shown_dialog(ui, static_cast<float>(now));
  }
  void draw_toasts(ui::Ui& ui) override { ui::draw_toasts(ui); }
  bool loading_shown() override { return ui::is_loading_shown(); }
  bool draw_loading(ui::Ui& ui, const engine::TimeManager& clock) override {
    return draw_loading_overlay(ui, clock);
  }
  void clear_loading() override { ui::clear_loading_overlay(); }
};

}  // namespace

std::unique_ptr<Overlays> engine_overlays() { return std::make_unique<EngineOverlays>(); }

}  // namespace play::scene
