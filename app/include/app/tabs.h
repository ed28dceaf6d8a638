#pragma once
// The vertical tab strip of the full-screen pages: a column of titles at the left edge, a
// white highlight that slides between them, and a dark panel in which the selected tab's
// content is drawn; a switch cross-slides the old and the new content. Generic over the
// per-tab state the owning page keeps. Window thread only.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/tween.h"
#include "ui/buttons.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace tarvo::tabs {

using framework::Color;
using framework::Rect;
using framework::Touch;
using ui::Ui;

// A value moving from `from` to `to` between two times along a curve.
struct TweenedValue {
  chart::core::Tween curve = chart::core::static_tween(chart::core::Easing::CubicOut);
  float from = 0;
  float to = 0;
  float start = -std::numeric_limits<float>::infinity();
  float end = 0.001f;

  static TweenedValue resting(float value) {
    TweenedValue v;
    v.from = v.to = value;
    return v;
  }
  float now(float t) const;
  // From wherever the value is at t towards `target`, over `duration`.
  void set(float target, float t, float duration = 0.5f) {
    from = now(t);
    to = target;
    start = t;
    end = t + duration;
  }
};

// The title pass and the touch handling, shared by every content type.
namespace detail {
struct StripState {
  TweenedValue highlight_top = TweenedValue::resting(0);
  TweenedValue highlight_bottom = TweenedValue::resting(0);
  TweenedValue switch_progress = TweenedValue::resting(1);
  std::uint64_t selected = 0;
  std::uint64_t previous = 0;
  bool moving_down = false;
  bool changed = false;
};
// y of the top of title i.
float title_y(const Ui& ui, std::size_t i);
// Moves the highlight and the content for a click on title n (n != selected).
void switch_to(StripState& s, std::uint64_t n, float t);
// Draws the highlight rect H (shadow and white fill) and returns it.
Rect draw_highlight(Ui& ui, const StripState& s, float t);
// The cross-slide of the content panel: calls draw(index) once or twice under the
// moving transform and alpha.
template <class F>
void draw_contents(Ui& ui, const StripState& s, float t, F&& draw) {
  const float p = ui::REDUCED_MOTION ? 1.0f : s.switch_progress.now(t);
  const auto slide = [&](std::uint64_t index, float dy, float alpha) {
    const auto saved_transform = ui.transform;
    const float saved_alpha = ui.alpha;
    ui.dy(dy);
    ui.alpha *= alpha;
    draw(index);
    ui.transform = saved_transform;
    ui.alpha = saved_alpha;
  };
  if (p < 1) slide(s.previous, s.moving_down ? -0.06f * p : 0.06f * p, 1 - p);
  slide(s.selected, s.moving_down ? 0.06f * (1 - p) : -0.06f * (1 - p), p);
}
}  // namespace detail

template <class Content>
struct TabEntry {
  // Looks the title up in the current language at every draw.
  std::string (*label)();
  Content content;
  ui::RectButton button;
};

template <class Content>
class Tabs : public detail::StripState {
 public:
  using Entry = TabEntry<Content>;
  // The (label, content) pairs in display order; at least one.
  explicit Tabs(std::vector<std::pair<std::string (*)(), Content>> entries) {
    tabs.reserve(entries.size());
    for (auto& [label, content] : entries) tabs.push_back(Entry{label, std::move(content), {}});
  }

  std::vector<Entry> tabs;

  void render_titles(Ui& ui, Color colour, bool with_backgrounds) {
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      const float y = detail::title_y(ui, i);
      if (i == selected) {
        highlight_top.to = y;
        highlight_bottom.to = y + 0.125f;
      }
      const Rect r{-0.94f, y, 0.2f, 0.125f};
      tabs[i].button.set(ui, r);
      if (with_backgrounds) ui.fill_rect(r, Color{0, 0, 0, 0.4f * colour.a});
      ui.text(tabs[i].label()).pos(-0.84f, y + 0.0625f).anchor(0.5f, 0.5f).size(0.5f).color(colour).draw();
    }
  }

  // `draw_content(ui, content)` draws one tab's content inside `panel`.
  template <class F>
  void render(Ui& ui, float t, Rect panel, F&& draw_content) {
    render_titles(ui, Color{1, 1, 1, 1}, true);
    const Rect h = detail::draw_highlight(ui, *this, t);
    ui.scissor(h, [&](Ui& u) { render_titles(u, Color{0, 0, 0, 1}, false); });
    ui.fill_path(ui::rounded_rect_path(panel, 0.005f), Color{0, 0, 0, 0.4f});
    ui.scissor(panel, [&](Ui& u) {
      detail::draw_contents(u, *this, t, [&](std::uint64_t index) { draw_content(u, tabs[index].content); });
    });
  }

  bool touch(const Touch& touch, float t) {
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      if (!tabs[i].button.touch(touch)) continue;
      ui::play_button_sound();
      if (i != selected) detail::switch_to(*this, i, t);
      return true;
    }
    return false;
  }

  const Content& selected_content() const { return tabs[selected].content; }
  Content& selected_content_mut() { return tabs[selected].content; }
  bool take_changed() { return std::exchange(changed, false); }
};

}  // namespace tarvo::tabs
