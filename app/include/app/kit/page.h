#pragma once
// The pages of the main scene: the interface every page implements, the transition result
// that asks the main scene to push or pop a page, the state lent to every page operation,
// and the pending-scene slot through which a page hands a scene up behind a short fade to
// black. Window thread only.

#include <any>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/charts_view.h"
#include "app/kit/helpers.h"
#include "app/popup.h"
#include "engine/ext/shared_texture.h"
#include "play/scene/scene.h"
#include "ui/ui.h"
#include "framework/input.h"
#include "support/error.h"
#include "support/frame_task.h"

namespace tarvo::page {

// A page title: a literal, or a text looked up in the current language.
class Label {
 public:
  Label(const char* literal) : value_(std::string_view(literal)) {}  // NOLINT: literals are titles
  Label(std::string owned) : value_(std::move(owned)) {}             // NOLINT
  std::string_view text() const {
    return std::visit([](const auto& v) { return std::string_view(v); }, value_);
  }
  bool is_literal() const { return std::holds_alternative<std::string_view>(value_); }

 private:
  std::variant<std::string_view, std::string> value_;
};

// Lent by the main scene to a page for one operation at a time.
struct SharedState {
  std::vector<charts_view::ChartEntry> chart_items;
  popup::Fader fader = popup::Fader::make(0.2f, 0.7f);
  // F, C, B, A, S, V, FC, AP.
  std::array<engine::SharedTexture, 8> rank_icons;
  float t = 0;   // the main scene's clock
  float rt = 0;  // its raw time source; scroll views run on it

  // The main scene's start-up of it: `main_font` becomes the fallback font, the bold font
  // ("bold.ttf" of the data folder when it reads and parses, else the built-in one) and
  // its checksum are installed, and the rank icons are loaded. Built in the main scene.
  static support::FrameTask<support::Result<SharedState>> create(SharedFont main_font);
};

// Rebuilds `state.chart_items` from the data record: one entry per chart, in its order.
void load_local_chart_items(SharedState& state);

class Page;

namespace next_page {
struct None {};
struct Push {
  std::unique_ptr<Page> page;
};
struct Pop {};
}  // namespace next_page
using NextPage = std::variant<next_page::None, next_page::Push, next_page::Pop>;

class Page {
 public:
  virtual ~Page() = default;

  virtual Label label() = 0;
  // Whether the main scene's music may go on while this page is on top.
  virtual bool can_play_bgm() { return true; }
  // The result of a scene pushed from this page, of the page popped above it, or of the
  // main scene's work this page asked for; told apart by its type and dropped by default.
  virtual support::Result<void> on_result(std::any result, SharedState& state);
  // What this page hands the page below when it is popped (to its on_result); taken once
  // as the pop starts. Empty by default, and an empty value is not handed down.
  virtual std::any take_result() { return {}; }
  virtual support::Result<void> enter(SharedState& state);
  virtual support::Result<void> update(SharedState& state) = 0;
  // True when the page consumed the touch.
  virtual support::Result<bool> touch(const framework::Touch& touch, SharedState& state) = 0;
  virtual support::Result<void> render(ui::Ui& ui, SharedState& state) = 0;
  // Drawn above the main scene's top bar.
  virtual support::Result<void> render_top(ui::Ui& ui, SharedState& state);
  virtual support::Result<void> pause();
  virtual support::Result<void> resume();
  virtual NextPage next_page() { return next_page::None{}; }
  virtual play::scene::NextScene next_scene(SharedState& state);
  virtual support::Result<void> exit();
  // True when the page handled the back action itself.
  virtual bool on_back_pressed(SharedState& state);
};

// How long the fade to black before a hand-out (and back in after a return) takes.
inline constexpr float kSceneFade = 0.35f;

// A scene waiting to be handed up behind a fade to black; time is NaN while no fade runs.
struct PendingScene {
  // The scene to push (a song or profile scene); a pushed scene is all a page hands up here.
  std::unique_ptr<play::scene::Scene> scene;
  float time = std::numeric_limits<float>::quiet_NaN();

  // Stores a push of `scene` from t; a scene still waiting is destroyed first.
  template <class S>
  void set_next_scene(float t, std::unique_ptr<S> next) {
    scene.reset();
    time = t;
    scene = std::move(next);
  }
  // The waiting scene once the fade is over (t ≥ time + 0.35 s, with reduced motion too);
  // None before, the slot unchanged.
  play::scene::NextScene take(const SharedState& state) { return take(state.t); }
  play::scene::NextScene take(float t);
  // The page was entered: fade in from black.
  void entered(float t) { time = t; }
  // The fade, over the whole Ui area, after the page's content.
  void render(ui::Ui& ui, float t);
};

}  // namespace tarvo::page
