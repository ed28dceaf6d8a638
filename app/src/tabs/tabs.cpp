/*
 * Moves a tab strip's highlight from one tab to another. switch_to restarts the tweens of its top
 * and bottom edges, and draw_highlight samples both at the current time to place the box.
 */
#include "app/tabs.h"

#include <algorithm>

namespace tarvo::tabs {

float TweenedValue::now(float t) const {
  float progress = (t - start) / (end - start);
  // With start equal to end, as under reduced motion, the first instant gives 0/0, which counts as
  // finished.
  if (std::isnan(progress)) progress = 1;
  progress = std::min(progress, 1.0f);
  return from + (to - from) * curve->y(progress);
}

namespace detail {

float title_y(const Ui& ui, std::size_t i) { return -ui.aspect + 0.16f + 0.125f * static_cast<float>(i); }

void switch_to(StripState& s, std::uint64_t n, float t) {
  const bool down = n > s.selected;
  // The edge that leads the move takes 0.24 and the other 0.35, so the box stretches on its way.
  // Moving up swaps them.
  float top = 0.35f, bottom = 0.24f;
  if (!down) std::swap(top, bottom);
  if (ui::REDUCED_MOTION) top = bottom = 0;
  s.moving_down = down;
  s.previous = s.selected;
  s.selected = n;
  // A switch during a running slide goes on from where each edge is now.
  s.highlight_top.from = s.highlight_top.now(t);
  s.highlight_top.start = t;
  s.highlight_top.end = t + top;
  s.highlight_bottom.from = s.highlight_bottom.now(t);
  s.highlight_bottom.start = t;
  s.highlight_bottom.end = t + bottom;
  s.switch_progress.from = 0;
  s.switch_progress.to = 1;
  s.switch_progress.start = t;
  s.switch_progress.end = t + 0.4f;
  s.changed = true;
}

Rect draw_highlight(Ui& ui, const StripState& s, float t) {
  const float top = s.highlight_top.now(t);
  const float bottom = s.highlight_bottom.now(t);
  const Rect h{-0.947f, top + 0.012f, 0.214f, bottom - top - 0.024f};
  ui.shadow(h, {0.005f, 0.008f, 0.5f});
  ui.fill_path(ui::rounded_rect_path(h, 0.008f), Color{1, 1, 1, 1});
  return h;
}

}  // namespace detail
}  // namespace tarvo::tabs
