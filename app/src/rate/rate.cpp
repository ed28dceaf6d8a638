/*
 * Shows a dialog with a row of five stars for giving a rating, or with two rows that set the lower
 * and upper bound of a rating filter; whether the second row exists decides the mode throughout.
 * Touches only record a finger's position on a row, and the next drawing turns it into a value
 * from 0 to 10, in half stars, using the rectangle it has just placed. Results are left in flags
 * for the owner to read. Opening and closing share one timer, which swallows touches while it
 * runs.
 */
#include "app/rate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "l10n/local.h"
#include "ui/text.h"
#include "support/saturate.h"

QUIL_L10N_MODULE(tarvo::rate, app_rate)

namespace tarvo::rate {

namespace {

using framework::Color;
using framework::Rect;
using framework::TouchPhase;
using ui::Mat3;
using ui::ShadowButton;
using ui::Ui;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Color kPanel{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1};

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }

void flat_button(Ui& ui, ShadowButton& button, Rect r, std::string text, float t) {
  auto label = ShadowButton::text_label(std::move(text), r, true, 0.5f, 0.09f);
  button.render_flat(ui, r, t, label);
}

// Forgets the button's place and any press it holds, so a button not drawn this frame keeps
// nothing from an earlier one.
void hide(ShadowButton& button) {
  button.inner.quad.reset();
  button.inner.pressing.reset();
}

}  // namespace

// Stars are 0.1 wide at a pitch of 0.13, and the added 0.03 puts each star at 0.03 to 0.13 of its
// step, with its centre at 0.08. Right of the centre counts as a full star, left of it as a half,
// and the gap is split at 0.015 between neighbours. A touch a quarter along the row gives a =
// 0.185, b = 1 and r = 0.055, hence 3, or one and a half stars. Beyond the ends the clamp holds
// the result to 0 or 10.
std::int16_t star_value(float touch_x, Rect row) {
  const float a = (touch_x - row.x) / row.w * 0.62f + 0.03f;
  const auto b = support::saturating_cast<std::int16_t>(std::trunc(a / 0.13f));
  const float r = a - 0.13f * static_cast<float>(b);
  // Doubled in 32 bits, since a saturated b of 32767 would not fit 16 once doubled.
  const std::int32_t half = 2 * static_cast<std::int32_t>(b);
  const std::int32_t v = r > 0.08f ? half + 2 : r > 0.015f ? half + 1 : half;
  return static_cast<std::int16_t>(std::clamp(v, 0, 10));
}

void StarRow::touch(const framework::Touch& touch) {
  const auto& p = touch.position;
  const bool inside = p.x >= rect.x && p.x < rect.x + rect.w && p.y >= rect.y && p.y < rect.y + rect.h;
  // Once active, the row follows the finger outside its rectangle too, so a drag can run past
  // either end.
  if (!active && !inside) return;
  if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
    active = false;
  } else {
    active = true;
    touch_x = p.x;
  }
}

Rect StarRow::render(Ui& ui, const framework::Texture2D& texture) {
  rect = ui.rect_to_global(Rect{-0.31f, 0.05f, 0.62f, 0.1f});
  if (active) value = star_value(touch_x, rect);
  for (int k = 0; k < 5; ++k) {
    const Rect r{0.13f * static_cast<float>(k - 2) - 0.05f, 0, 0.1f, 0.1f};
    if (value >= 2 * k + 2) {
      ui.fill_rect(r, ui::Shading(texture, r, engine::ScaleType::Fit));
      continue;
    }
    ui.fill_rect(r, ui::Shading(texture, r, engine::ScaleType::Fit, Color{1, 1, 1, 0.5f}));
    // The half star is a narrower rectangle with the texture still mapped to the whole star, so
    // its left half shows over the dimmed one. A value of 3 draws one full star, one half and
    // three dimmed.
    if (value == 2 * k + 1)
      ui.fill_rect(Rect{r.x, r.y, 0.05f, r.h}, ui::Shading(texture, r, engine::ScaleType::Fit));
  }
  return rect;
}

RateDialog::RateDialog(bool filter, engine::SharedTexture star_texture) : star(std::move(star_texture)) {
  if (filter) {
    first.value = 3;
    second.emplace();
    second->value = 10;
  }
}

void RateDialog::finish_animation(float t) {
  if (animating() && (t - start > duration || ui::REDUCED_MOTION)) {
    start = kNaN;
    shown = !fade_out;
  }
}

Rect RateDialog::panel() const {
  const float c = second ? -0.02f : -0.1f;
  return Rect{-0.45f, -0.34f - c, 0.9f, 0.68f + 2 * c};
}

bool RateDialog::touch(const framework::Touch& touch, float t) {
  if (animating()) return true;
  if (!shown) return false;
  const Rect r = panel();
  const auto& p = touch.position;
  const bool inside = -0.45f <= p.x && p.x < 0.45f && r.y <= p.y && p.y < r.y + r.h;
  if (!inside && touch.phase == TouchPhase::Started) {
    close(t);
    return true;
  }
  if (cancel.touch(touch, t)) {
    confirmed = Confirmed::Cancelled;
    close(t);
  } else if (confirm.touch(touch, t)) {
    // A rating of 0 cannot be confirmed; the touch is consumed and the dialog stays open.
    if (first.value != 0) confirmed = Confirmed::Confirmed;
  } else if (filter_by_tags.touch(touch, t)) {
    shown = false;
    to_tags = true;
    start = t;
    fade_out = true;
  } else {
    first.touch(touch);
    if (second) second->touch(touch);
  }
  return true;
}

void RateDialog::render(Ui& ui, float t) {
  counter = 0;
  if (shown || animating()) {
    // start is NaN once an animation has ended, which makes p and q NaN as well; dim and s below
    // take them only while one is running.
    const float p = ui::REDUCED_MOTION ? 1.0f : std::clamp((t - start) / duration, 0.0f, 1.0f);
    const float q = (1 - p) * (1 - p) * (1 - p);
    const float a = ui.aspect;
    const float dim = shown ? 0.7f : fade_out ? 0.7f * q : 0.7f * (1 - q);
    ui.fill_rect(Rect{-1, -a, 2, 2 * a}, Color{0, 0, 0, dim});
    const float s = !animating() ? 0.0f : fade_out ? 1 - q : q;
    drawing = true;
    counter = 1;
    const Mat3 saved = ui.transform;
    const float saved_alpha = ui.alpha;
    ui.dy(slide * s);
    ui.alpha *= 1 - std::abs(s);
    const Rect r = panel();
    ui.fill_path(ui::rounded_rect_path(r, 0.02f), kPanel);
    const Rect title = ui.text(tr(second ? "filter" : "rate"))
                           .pos(-0.41f, r.y + 0.033f)
                           .size(0.9f)
                           .draw_using(ui::bold_painter_slot());
    const Mat3 panel_origin = ui.transform;
    ui.dy(title.y + title.h + 0.04f);
    const framework::Texture2D& texture = star.texture();
    if (!second) {
      ui.dy(0.03f);
      (void)first.render(ui, texture);
    } else {
      const Rect lower = ui.text(tr("lower-bound")).anchor(0.5f, 0).size(0.5f).draw();
      ui.dy(lower.h + 0.02f);
      const Rect row = first.render(ui, texture);
      // Each bound pushes the other. The upper one is raised before its row is drawn, so it shows
      // the change in the same frame; dragging the lower to 7 with the upper at 5 gives 7 and 7.
      // The reverse push has to wait until the upper row has read its touch.
      second->value = std::max(second->value, first.value);
      ui.dy(row.h + 0.03f);
      const Rect upper = ui.text(tr("upper-bound")).anchor(0.5f, 0).size(0.5f).draw();
      ui.dy(upper.h + 0.02f);
      (void)second->render(ui, texture);
      first.value = std::min(first.value, second->value);
    }
    // The buttons are placed from the panel's bottom edge, so the shifts made for the texts and
    // rows are undone first.
    ui.transform = panel_origin;
    const float yb = r.y + r.h - 0.02f - 0.09f;
    if (!second) {
      hide(filter_by_tags);
      flat_button(ui, cancel, Rect{-0.43f, yb, 0.42f, 0.09f}, tr("cancel"), t);
      flat_button(ui, confirm, Rect{0.01f, yb, 0.42f, 0.09f}, tr("confirm"), t);
    } else {
      hide(cancel);
      hide(confirm);
      flat_button(ui, filter_by_tags, Rect{-0.43f, yb, 0.86f, 0.09f}, tr("filter-by-tags"), t);
    }
    ui.alpha = saved_alpha;
    ui.transform = saved;
    drawing = false;
  } else {
    hide(cancel);
    hide(confirm);
    hide(filter_by_tags);
  }
  // The bold painter is touched every frame, open or closed.
  (void)ui.text("").draw_using(ui::bold_painter_slot());
}

}  // namespace tarvo::rate
