#pragma once
// Immediate-mode buttons. The owner keeps one small record per button, draws it every
// frame (which records where the button ended up on screen) and hands it every touch; the
// touch is tested against the recorded quad, so a button hit-tests correctly under any
// transform without inverting a matrix. Window thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "ui/ui.h"

namespace ui {

// Turns the press animation (and the UI's other animations that consult it) into
// immediate changes. A plain flag of the window thread: written and read there only.
inline bool REDUCED_MOTION = false;

// How long a press or release animation runs, in seconds.
inline constexpr float kPressAnimation = 0.2f;

// Whether q lies inside the quad p0..p3 of either winding; points on an edge are inside
// and a point or quad that is not a number is outside.
bool point_in_quad(const std::array<Vec2, 4>& quad, Vec2 q);

struct RectButton {
  std::optional<std::uint64_t> pressing;
  // The rect as last drawn, in global units: top-left, top-right, bottom-right,
  // bottom-left of the local rect.
  std::optional<std::array<Vec2, 4>> quad;

  // Records the quad of `rect` under the Ui's 4 × 4 matrix and then its transform.
  void set(const Ui& ui, Rect rect);
  bool contains(Vec2 p) const { return quad && point_in_quad(*quad, p); }
  // Updates `pressing`; true when the pressing touch ends inside.
  bool touch(const Touch& touch);
};

// Where and when a touch that may become a long press started; kept by the owner.
struct LongPressStart {
  Vec2 position;
  float time = 0;
};
using LongPressState = std::optional<LongPressStart>;

// A non-owning reference to a content routine: content(ui, path of the button face).
class ContentRef {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, ContentRef>)
  ContentRef(F&& f)  // NOLINT: any callable of the right shape
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, Ui& ui, const Path& path) {
          (*static_cast<std::remove_reference_t<F>*>(o))(ui, path);
        }) {}
  void operator()(Ui& ui, const Path& path) const { call_(object_, ui, path); }

 private:
  void* object_;
  void (*call_)(void*, Ui&, const Path&);
};

// The label-chip content: a filled chip with a centred label, white with grey text when
// chosen, else translucent dark with white text.
struct TextLabel {
  std::string text;
  Rect rect;
  bool chosen = false;
  float size = 1;
  float reference_height = 1;

  // The label's text size: shrunk when the rect is lower than the reference height.
  float text_size() const;
  void operator()(Ui& ui, const Path& path) const;
};

class ShadowButton {
 public:
  ShadowButton() = default;
  explicit ShadowButton(ShadowConfig config, bool play_sound = true)
      : config(config), play_sound(play_sound) {}

  RectButton inner;
  std::optional<float> animation_start;
  ShadowConfig config{0.005f, 0.005f, 0.7f};
  bool pressed = false;
  bool play_sound = true;

  bool touch(const Touch& touch, float t);
  // 1 at rest (up), 0 fully pressed; runs between them in 0.2 s.
  float progress(float t);
  // The button sinks, shrinks and loses its shadow while pressed.
  void render(Ui& ui, Rect rect, float t, ContentRef content);
  // The same without sink and shadow.
  void render_flat(Ui& ui, Rect rect, float t, ContentRef content);
  bool touch_long_press(const Touch& touch, float t, LongPressState& state);
  // Once per frame, so that a finger held perfectly still also fires.
  bool check_long_press(float t, LongPressState& state);

  static TextLabel text_label(std::string text, Rect rect, bool chosen, float size, float reference_height) {
    return {std::move(text), rect, chosen, size, reference_height};
  }

 private:
  void fire_long_press(float t, LongPressState& state);
};

}  // namespace ui
