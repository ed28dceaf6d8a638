#pragma once
// The rating dialog: rows of five stars counted in half stars (0 to 10). Rate mode (the
// song scene) has one row, Cancel and Confirm; filter mode (the library) has a lower and
// an upper bound kept in order and a button over to the tags filter. It reports presses
// through its fields; the owner decides what they mean. Window thread only.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "engine/ext/shared_texture.h"
#include "ui/buttons.h"
#include "ui/ui.h"

namespace tarvo::rate {

// The value a touch at x over a row drawn at `row` (screen units) selects: each star 0.1
// wide with a gap of 0.03, its left half the half star, its right half the whole one, the
// gap shared by the neighbours; limited to 0–10.
std::int16_t star_value(float touch_x, framework::Rect row);

struct StarRow {
  bool active = false;
  float touch_x = 0;
  framework::Rect rect{};  // where touches count, in screen units, from the last draw
  std::int16_t value = 0;

  void touch(const framework::Touch& touch);
  // Takes the dragged value, then draws the five stars; returns the touch rectangle.
  framework::Rect render(ui::Ui& ui, const framework::Texture2D& star);
};

enum class Confirmed : std::uint8_t { None = 0, Cancelled = 1, Confirmed = 2 };

class RateDialog {
 public:
  // Rate mode: one row at 0. Filter mode: the bounds 3 and 10.
  RateDialog(bool filter, engine::SharedTexture star);

  ui::ShadowButton cancel, confirm, filter_by_tags;
  std::uint64_t counter = 0;
  float slide = -0.4f;
  float start = std::numeric_limits<float>::quiet_NaN();
  float duration = 0.5f;
  bool fade_out = false;
  bool drawing = false;
  engine::SharedTexture star;
  StarRow first;
  std::optional<StarRow> second;
  bool shown = false;
  bool to_tags = false;
  Confirmed confirmed = Confirmed::None;

  bool animating() const { return start == start; }  // not NaN
  void open(float t) {
    start = t;
    fade_out = false;
  }
  void close(float t) {
    shown = false;
    start = t;
    fade_out = true;
  }
  // The owner's per-frame end of a running animation.
  void finish_animation(float t);
  Confirmed take_confirmed() { return std::exchange(confirmed, Confirmed::None); }
  bool take_to_tags() { return std::exchange(to_tags, false); }

  // The panel: (-0.45, -0.24, 0.9, 0.48) in rate mode, (-0.45, -0.32, 0.9, 0.64) in
  // filter mode.
  framework::Rect panel() const;

  bool touch(const framework::Touch& touch, float t);
  void render(ui::Ui& ui, float t);
};

}  // namespace tarvo::rate
