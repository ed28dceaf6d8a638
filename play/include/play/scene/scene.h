#pragma once
// Every screen is a scene behind one interface. The scene stack drives the top one once
// per frame, hands it the frame's touches and draws it; the scenes below sleep until they
// are uncovered. Window thread only.

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

#include "engine/time.h"
#include "framework/camera.h"
#include "framework/input.h"
#include "framework/texture.h"
#include "support/error.h"

namespace ui {
class Ui;
}

namespace play::scene {

class Scene;

// What the top scene asks the stack to do next, asked first in every update.
namespace next {
struct None {};
struct Pop {};
struct PopN {
  std::size_t count = 0;
};
// The value reaches the uncovered scene's on_result, which tells it apart by its type.
struct PopWithResult {
  std::any value;
};
struct PopNWithResult {
  std::size_t count = 0;
  std::any value;
};
struct Exit {};
struct Push {
  std::unique_ptr<Scene> scene;
};
struct Replace {
  std::unique_ptr<Scene> scene;
};
}  // namespace next

using NextScene = std::variant<next::None, next::Pop, next::PopN, next::PopWithResult, next::PopNWithResult,
                               next::Exit, next::Push, next::Replace>;

class Scene {
 public:
  virtual ~Scene() = default;

  // Called whenever the scene becomes the top: pushed, replacing another, uncovered by a
  // pop, installed by replace_all. Without a target the scene draws to the window.
  virtual support::Result<void> enter(engine::TimeManager& clock,
                                      std::optional<framework::RenderTarget> target) = 0;
  // The application went to the background and came back. By default the clock stops.
  virtual support::Result<void> pause(engine::TimeManager& clock);
  virtual support::Result<void> resume(engine::TimeManager& clock);
  // A value handed down by the scene popped above this one; dropped by default.
  virtual support::Result<void> on_result(engine::TimeManager& clock, std::any result);
  // True when the scene consumed the touch; by default it does not.
  virtual support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch);
  virtual support::Result<void> update(engine::TimeManager& clock) = 0;
  virtual support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) = 0;
  // Usually None; a prepared transition is handed out once.
  virtual NextScene next_scene(engine::TimeManager& clock) = 0;
};

// The camera of a scene drawn over the Ui's whole viewport in its units (y downward), into
// `target` or, without one, the window.
framework::Camera2D scene_camera(const ui::Ui& ui, std::optional<framework::RenderTarget> target);

}  // namespace play::scene
