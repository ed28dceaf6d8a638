#pragma once
// The stack of scenes the frame loop drives: the top scene is updated, touched and drawn
// once per frame, the transitions it asks for are applied, one play clock serves every
// scene, and the engine's overlays (toasts, the shown dialog, the text-input dialog, the
// loading overlay) are drawn over the top scene. Window thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ext/viewport.h"
#include "play/scene/scene.h"
#include "engine/time.h"
#include "framework/input.h"
#include "framework/texture.h"
#include "support/error.h"

namespace ui {
class Ui;
class TextPainter;
}  // namespace ui

namespace play::scene {

// The engine's overlays as the stack uses them: the per-thread slots of the shown dialog,
// the text-input dialog, the toasts and the loading overlay. Each call borrows its slot for
// that call alone, never across a call into a scene.
class Overlays {
 public:
  virtual ~Overlays() = default;

  // The text-input dialog: this frame's keyboard, a touch (consumed or not), drawing.
  virtual void input_dialog_keys() = 0;
  virtual bool input_dialog_touch(const framework::Touch& touch, float now) = 0;
  virtual void render_input_dialog(ui::Ui& ui, const engine::TimeManager& clock) = 0;

  // The shown dialog. `dialog_touch` answers whether the dialog is to close.
  virtual bool dialog_shown() = 0;
  virtual bool dialog_touch(const framework::Touch& touch, double time) = 0;
  virtual void close_dialog() = 0;
  // Its scroll view, and the shown-at time of a countdown not yet started.
  virtual void update_dialog(double now) = 0;
  virtual void render_dialog(ui::Ui& ui, double now) = 0;

  virtual void draw_toasts(ui::Ui& ui) = 0;

  // The loading overlay. `draw_loading` draws it when there is one and answers whether its
  // handle has been given up.
  virtual bool loading_shown() = 0;
  virtual bool draw_loading(ui::Ui& ui, const engine::TimeManager& clock) = 0;
  virtual void clear_loading() = 0;
};

// The overlays of the engine's per-thread slots.
std::unique_ptr<Overlays> engine_overlays();

class SceneStack {
 public:
  using TargetSource = std::function<std::optional<framework::RenderTarget>()>;

  // The application's stack: the first scene on a fresh clock, no render target. The
  // first scene is not entered here; the application enters it.
  explicit SceneStack(std::unique_ptr<Scene> first, engine::TimeManager clock = engine::TimeManager(),
                      std::unique_ptr<Overlays> overlays = engine_overlays());

  support::Result<void> update();
  support::Result<void> render(ui::TextPainter& painter);
  support::Result<void> pause();
  support::Result<void> resume();
  // Puts up `scene` alone (the crash scene): every scene, saved time, touch, pause and exit
  // request goes, and so does the shown dialog.
  void replace_all(std::unique_ptr<Scene> scene);

  std::size_t size() const { return scenes.size(); }
  Scene& top() { return *scenes.back(); }

  engine::TimeManager clock;
  std::vector<std::unique_ptr<Scene>> scenes;  // bottom first
  std::vector<double> saved_times;             // one per Push in effect
  std::optional<std::vector<framework::Touch>> unconsumed_touches;
  TargetSource target_source = [] { return std::optional<framework::RenderTarget>(); };
  double last_update_time = 0;
  std::optional<engine::Viewport> viewport;
  bool paused = false;
  bool exit_requested = false;
  bool draw_overlays = true;

 private:
  support::Result<void> apply(NextScene next);
  support::Result<void> pop(std::size_t count);
  support::Result<void> deliver(std::vector<framework::Touch>& touches);

  std::unique_ptr<Overlays> overlays_;
};

}  // namespace play::scene
