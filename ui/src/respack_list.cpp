/*
 * Draws one button per entry and a last "+" row, moving the Ui transform down after each entry and
 * restoring it at the end, and returns the size taken up.
 */
#include "ui/respack_list.h"

#include <string>

namespace ui {

std::pair<float, float> render_respack_list(Ui& ui, float width, float margin,
                                            std::span<const ResPackListEntry> entries, std::size_t selected,
                                            ShadowButton& add_button, float t) {
  const Mat3 saved = ui.transform;
  const Rect row{margin, 0, width - 2 * margin, 0.1f};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].button->render_flat(
        ui, row, t, ShadowButton::text_label(std::string(entries[i].name), row, i == selected, 0.7f, 0.1f));
    ui.dy(margin + 0.1f);
  }
  add_button.render_flat(ui, row, t, ShadowButton::text_label("+", row, false, 0.8f, 0.1f));
  ui.transform = saved;
  // The add row counts too: three entries and a margin of 0.02 give 4 * 0.12 = 0.48.
  return {width - 2 * margin, static_cast<float>(entries.size() + 1) * (margin + 0.1f)};
}

}  // namespace ui
