#pragma once
// The scroll view: a rectangle of the UI (local origin at its top-left) whose content is
// drawn by a callback, shifted by the scroll offsets and clipped to the rectangle. One axis
// follows touches and the wheel. Owners call, each frame, `touch` for every touch, `update`
// once and `render` once; render captures the transform that maps later touches and learns
// the content size. Window thread only.

#include <array>
#include <cstdint>
#include <optional>

#include "ui/ui.h"

namespace ui {

// How content outside the view is hidden: not at all, by a pixel scissor, or by the clip
// material's per-fragment rectangle.
enum class ClipMode : std::uint8_t { None = 0, Scissor = 1, Shader = 2 };

enum class DragState : std::uint8_t { Pressed = 0, Dragging = 1, Idle = 2 };

// One axis of scrolling with its drag and fling physics.
struct ScrollAxis {
  struct Sample {
    float time = 0;
    float position = 0;
  };
  static constexpr std::size_t kSamples = 10;

  // The recent touch positions of the current drag, oldest first, at most kSamples.
  std::array<Sample, kSamples> samples{};
  std::size_t sample_count = 0;
  std::optional<float> goto_;  // a target offset to glide to
  std::uint64_t touch_id = 0;
  float start_pos = 0;
  float start_offset = 0;
  DragState state = DragState::Idle;
  float offset = 0;
  float extent = 0;
  float limit = 0;  // the largest resting offset, from the last render
  float speed = 0;
  float last_time = 0;
  std::optional<float> page;  // the offset snaps to multiples of it
  bool pulled_start = false;
  bool pulled_end = false;
  bool dirty = true;

  // A touch at p along the axis; true when it drags.
  bool touch(std::uint64_t id, framework::TouchPhase phase, float p, float t);
  // The wheel movement w and the physics step to time t.
  void update(float t, float w);
  // The velocity of a least-squares quadratic fit of the stored samples; 0 with fewer
  // than three distinct times.
  float fling_velocity() const;

 private:
  void add_sample(float t, float p);
};

class Scroll {
 public:
  ScrollAxis x_scroller;
  ScrollAxis y_scroller;
  // The inverse of the Ui transform of the last render, which maps global points into the
  // view; none before the first render.
  std::optional<Mat3> inverse;
  Vec2 size{2.0f, 2.0f};
  bool horizontal = false;
  ClipMode clip = ClipMode::Scissor;

  // Sets the view's size and each axis's extent.
  void set_size(float width, float height) {
    size = {width, height};
    x_scroller.extent = width;
    y_scroller.extent = height;
  }
  ScrollAxis& driven() { return horizontal ? x_scroller : y_scroller; }
  const ScrollAxis& driven() const { return horizontal ? x_scroller : y_scroller; }
  float offset() const { return driven().offset; }
  bool pulled_start() const { return driven().pulled_start; }
  bool pulled_end() const { return driven().pulled_end; }
  void set_goto(std::optional<float> target) { driven().goto_ = target; }
  // Forgets a drag in progress on both axes, so that a widget opening over the view (a
  // menu, a chip's text request) takes over the finger.
  void cancel_drag() {
    for (ScrollAxis* axis : {&x_scroller, &y_scroller}) {
      axis->state = DragState::Idle;
      axis->sample_count = 0;
    }
  }
  void set_page(std::optional<float> page) { driven().page = page; }

  // A touch in the Ui's global units; true while it drags the content (consumed).
  bool touch(const Touch& touch, float t);
  // Takes the frame's wheel when the mouse is over the view, then steps the physics.
  void update(float t);
  // Whether a global point lies inside the view as last drawn.
  bool contains(Vec2 p) const;

  // Draws `content` (Ui& → Vec2, the content's width and height from its own origin)
  // shifted by both offsets and clipped to (0, 0, size), then stores both limits.
  template <class F>
  void render(Ui& ui, F&& content) {
    capture(ui);
    Vec2 extent{0, 0};
    const auto shifted = [&](Ui& u) {
      extent = u.with(Mat3::translation(-x_scroller.offset, -y_scroller.offset), content);
    };
    switch (clip) {
      case ClipMode::None:
        shifted(ui);
        break;
      case ClipMode::Scissor:
        ui.scissor(Rect{0, 0, size.x, size.y}, shifted);
        break;
      case ClipMode::Shader:
        begin_mask(ui);
        shifted(ui);
        end_mask();
        break;
    }
    store_limits(extent);
  }

 private:
  void capture(const Ui& ui);
  void begin_mask(const Ui& ui);
  static void end_mask();
  void store_limits(Vec2 content);
};

}  // namespace ui
