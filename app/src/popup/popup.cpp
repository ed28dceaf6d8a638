/*
 * Draws a scrolling list of options in a floating panel, and a button that opens it beneath
 * itself. Showing the panel stores its place in global coordinates; touches are then tested
 * against that rect and drawing starts from an identity transform, whatever transform the owner
 * has. Closing drops the shown flag at once, while drawing goes on until the fader stops. Option
 * buttons get their places during drawing, so a touch meets the layout of the last frame drawn.
 */
#include "app/popup.h"

#include <algorithm>

#include "ui/sound.h"
#include "ui/text.h"

namespace tarvo::popup {

using framework::Color;
using framework::TouchPhase;
using ui::Mat3;

// Eases out with a cubic: halfway through, p = 0.5 gives c = 0.125. With sub set the result runs
// from 1 to 0 on opening and from 0 to 1 on closing, so that halfway through opening it is 0.125;
// without sub it runs from 0 to -1 and back. An idle fader gives 0, and each step of counter
// delays the start by 0.04.
float Fader::value(float t) const {
  if (std::isnan(start)) return 0;
  const float p = ui::REDUCED_MOTION
                      ? 1.0f
                      : std::clamp((t - 0.04f * static_cast<float>(counter) - start) / duration, 0.0f, 1.0f);
  const float c = (1 - p) * (1 - p) * (1 - p);
  const float a = back ? c : 1 - c;
  return sub ? 1 - a : -a;
}

// Yields the direction of the animation on the one call that ends it, and nothing on the others,
// because ending it clears start.
std::optional<bool> Fader::update(float t) {
  if (!std::isnan(start) && (t - start > duration || ui::REDUCED_MOTION)) {
    start = kNoStart;
    return back;
  }
  return std::nullopt;
}

Popup::Popup() { fader = Fader::make(0.04f, 0.4f); }

void Popup::set_options(std::vector<std::string> labels) {
  options.clear();
  options.reserve(labels.size());
  for (auto& label : labels) options.push_back(PopupOption{std::move(label), {}});
}

// The panel is pushed back inside the bounds: with bounds from 0 to 1 and a panel 0.4 wide, an x
// of 0.8 becomes 0.6.
void Popup::show(const Ui& ui, float t, Rect r) {
  Rect g = ui.rect_to_global(r);
  if (bounds) {
    // Bounds smaller than the panel cannot hold it: it then keeps to their top-left corner
    // rather than to whichever edge the clamp would pick.
    const Rect& b = *bounds;
    g.x = b.w >= g.w ? std::clamp(g.x, b.x, b.x + b.w - g.w) : b.x;
    g.y = b.h >= g.h ? std::clamp(g.y, b.y, b.y + b.h - g.h) : b.y;
  }
  rect = g;
  shown = true;
  fader.start_at(t, false);
}

void Popup::close(float t) {
  shown = false;
  fader.start_at(t, true);
}

namespace {
bool outside(const Rect& r, framework::Vec2 p) {
  return p.x < r.x || p.x >= r.x + r.w || p.y < r.y || p.y >= r.y + r.h;
}
}  // namespace

bool Popup::touch(const Touch& touch, float t) {
  // A press that began outside the panel is swallowed whole and closes it on release, so nothing
  // beneath reacts to the rest of the gesture.
  if (dismissing) {
    if (touch.phase == TouchPhase::Ended) {
      close(t);
      dismissing = false;
    }
    return true;
  }
  if (!shown) return false;
  if (touch.phase == TouchPhase::Started && outside(rect, touch.position)) {
    dismissing = true;
    return true;
  }
  // The list is asked before the options, so a touch it claims for scrolling does not also pick a
  // row.
  if (scroll.touch(touch, t)) return true;
  if (outside(rect, touch.position)) return false;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (!options[i].button.touch(touch)) continue;
    ui::play_button_sound();
    // Picking the current option again still plays the sound and may close the panel, but does not
    // raise changed.
    if (i != selected) {
      selected = i;
      changed = true;
    }
    if (close_on_select) close(t);
    return true;
  }
  return true;
}

void Popup::update(float t) {
  if (shown) {
    // The panel is drawn outside the owner's transform, so the wheel is tested against
    // the panel's own place.
    const auto stored = scroll.inverse;
    scroll.inverse = Mat3::translation(-rect.x, -rect.y);
    scroll.update(t);
    scroll.inverse = stored;
  } else {
    scroll.update(t);
  }
  (void)fader.update(t);
}

void Popup::render(Ui& ui, float t, float opacity) {
  if (!shown && !fader.running()) return;
  scroll.set_size(rect.w, rect.h);
  fader.counter = 0;
  const Mat3 saved_transform = ui.transform;
  const float saved_alpha = ui.alpha;
  // rect is already global, so the owner's transform must not be applied a second time.
  ui.transform = Mat3::identity();
  ui.dx(rect.x);
  ui.dy(rect.y);
  fader.sub = true;
  fader.apply(ui, t, [&](Ui& u) {
    const Rect panel{0, 0, rect.w, rect.h};
    u.shadow(panel, {0.01f, 0.01f, 0.7f * opacity});
    u.fill_path(ui::rounded_rect_path(panel, 0.01f), Color{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, opacity});
    scroll.render(u, [&](Ui& s) {
      const float w = rect.w;
      const float h = row_height;
      const Mat3 top = s.transform;
      for (std::size_t i = 0; i < options.size(); ++i) {
        if (i > 0) s.fill_rect({0.02f, -0.001f, w - 0.04f, 0.002f}, Color{1, 1, 1, 0.7f * opacity});
        options[i].button.set(s, {0, 0, w, h});
        if (i == selected)
          s.fill_rect({0.007f, 0.007f, w - 0.014f, h - 0.014f}, Color{0, 0, 0, 0.4f * opacity});
        s.text(options[i].label)
            .pos(inset, h / 2)
            .anchor(0, 0.5f)
            .size(text_size)
            .max_width(w - 2 * inset)
            .multiline(true)
            .color(Color{1, 1, 1, opacity})
            .draw();
        s.dy(h);
      }
      s.transform = top;
      // This is the content size for the scroll: rows have a fixed height, however long their
      // labels are.
      return framework::Vec2{rect.w, static_cast<float>(options.size()) * row_height};
    });
  });
  fader.sub = false;
  ui.transform = saved_transform;
  ui.alpha = saved_alpha;
}

void PopupButton::render(Ui& ui, Rect r, float t) {
  // An index the owner never set (or left stale after replacing the options) would have
  // no label; the face stays empty instead of reading past the list.
  std::string label =
      popup.selected < popup.options.size() ? popup.options[popup.selected].label : std::string();
  auto face = ui::ShadowButton::text_label(std::move(label), r, false, popup.text_size, r.h);
  button.render_flat(ui, r, t, face);
  if (clicked) {
    // The panel starts 0.1 further left and is 0.1 wider, so without a set width its right edge
    // meets the button's: x 0.2 and width 0.3 give 0.1 and 0.4, both ending at 0.5.
    popup.show(ui, t, {r.x - 0.1f, r.y + r.h + 0.007f, width.value_or(r.w) + 0.1f, popup_height});
    clicked = false;
  }
}

bool PopupButton::touch(const Touch& touch, float t) {
  // Touches are also held back while the closing panel is still fading.
  if (!popup.shown) return popup.fader.running();
  if (popup.touch(touch, t)) return true;
  return !outside(popup.rect, touch.position);
}

}  // namespace tarvo::popup
