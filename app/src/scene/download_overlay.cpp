#include "app/scene/download_overlay.h"

#include <utility>

namespace tarvo::scene {

using ui::Color;
using ui::Rect;

void draw_download_overlay(ui::Ui& ui, float t, const std::string& status, std::string cancel_label,
                           ui::ShadowButton& cancel, ui::LoadingParams spinner) {
  ui.fill_rect({-1, -ui.aspect, 2, 2 * ui.aspect}, Color{0, 0, 0, 0.6f});
  ui.loading(0, -0.06f, t, Color{1, 1, 1, 1}, spinner);
  ui.text(status).pos(0, 0.02f).anchor(0.5f, 0).size(0.6f).color(Color{1, 1, 1, 1}).draw();

  const Rect text = ui.text(cancel_label).pos(0, 0.12f).anchor(0.5f, 0).size(0.7f).measure();
  const Rect button{text.x - 0.02f, text.y - 0.02f, text.w + 0.04f, text.h + 0.04f};
  // The light chip at the label's full size: a reference height equal to the button's
  // keeps the label from shrinking.
  const auto content = ui::ShadowButton::text_label(std::move(cancel_label), button, true, 0.6f, button.h);
  cancel.render_flat(ui, button, t, content);
}

}  // namespace tarvo::scene
