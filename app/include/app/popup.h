#pragma once
// The drop-down and context menu: a small dark panel with a shadow and a list of text
// options in its own scroll view, opened with a short slide and fade. Also the appear and
// disappear animation record (`Fader`) that the main scene's page transitions and the
// staggered list items share. Window thread only.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/buttons.h"
#include "ui/scroll.h"
#include "ui/ui.h"

namespace tarvo::popup {

using framework::Rect;
using framework::Touch;
using ui::Ui;

inline constexpr float kNoStart = std::numeric_limits<float>::quiet_NaN();

// Moves a drawing by `distance` and fades it while an animation runs; every use within a
// frame is delayed 0.04 s more than the one before, so list items come in one by one.
struct Fader {
  std::uint64_t counter = 0;
  float distance = 0;
  float start = kNoStart;
  float duration = 0;
  bool back = false;
  bool sub = false;

  static Fader make(float distance, float duration) {
    Fader f;
    f.distance = distance;
    f.duration = duration;
    return f;
  }

  // The signed progress a: 0 at rest on screen (or -1 / 1 off it); see apply.
  float value(float t) const;
  // The end of a running animation: `back` once, when `duration` has passed (at once with
  // reduced motion); nothing otherwise.
  std::optional<bool> update(float t);
  void start_at(float t, bool going_back) {
    start = t;
    back = going_back;
  }
  bool running() const { return !std::isnan(start); }

  // Draws `draw(ui)` translated by distance × a in y with its alpha multiplied by 1 − |a|,
  // then restores the transform and alpha and counts the use.
  template <class F>
  decltype(auto) apply(Ui& ui, float t, F&& draw) {
    const float a = value(t);
    const auto saved_transform = ui.transform;
    const float saved_alpha = ui.alpha;
    ui.dy(distance * a);
    ui.alpha *= 1 - std::abs(a);
    struct Restore {
      Ui& ui;
      ui::Mat3 transform;
      float alpha;
      std::uint64_t& counter;
      ~Restore() {
        ui.transform = transform;
        ui.alpha = alpha;
        ++counter;
      }
    } restore{ui, saved_transform, saved_alpha, counter};
    return draw(ui);
  }
};

struct PopupOption {
  std::string label;
  ui::RectButton button;
};

inline constexpr std::uint64_t kNoSelection = std::numeric_limits<std::uint64_t>::max();

class Popup {
 public:
  Popup();

  ui::Scroll scroll;
  std::vector<PopupOption> options;
  Fader fader;
  Rect rect{0, 0, 0, 0};  // untransformed Ui units
  std::uint64_t selected = kNoSelection;
  std::optional<Rect> bounds;
  float inset = 0.024f;
  float text_size = 0.6f;
  float row_height = 0.1f;
  bool shown = false;
  bool changed = false;
  bool close_on_select = true;
  bool dismissing = false;

  void set_options(std::vector<std::string> labels);
  // Opens (or moves and re-opens) the panel at `r`, given in the caller's transform.
  void show(const Ui& ui, float t, Rect r);
  void close(float t);
  bool touch(const Touch& touch, float t);
  void update(float t);
  void render(Ui& ui, float t, float opacity);
  // Whether the panel is open or still animating.
  bool active() const { return shown || fader.running(); }
};

// A flat button showing the current choice, with a popup that opens under it.
class PopupButton {
 public:
  ui::ShadowButton button;
  Popup popup;
  std::optional<float> width;
  float popup_height = 0.34f;
  bool clicked = false;

  void render(Ui& ui, Rect r, float t);
  bool touch(const Touch& touch, float t);
  void update(float t) { popup.update(t); }
};

}  // namespace tarvo::popup
