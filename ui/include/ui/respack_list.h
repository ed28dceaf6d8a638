#pragma once
// The content of the resource-pack page's scroll view: one label chip per installed pack,
// the selected one white, and a "+" chip (the page's import button) at the end. The page
// owns the buttons and hands them their touches itself. Window thread only.

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "ui/buttons.h"
#include "ui/ui.h"

namespace ui {

struct ResPackListEntry {
  ShadowButton* button;
  std::string_view name;
};

// Draws the chips from the Ui's origin down, rows of 0.1 plus one margin, within `width`
// less a margin on both sides, and returns the content size. A `selected` index beyond the
// list marks no chip. The transform is left as it was.
std::pair<float, float> render_respack_list(Ui& ui, float width, float margin,
                                            std::span<const ResPackListEntry> entries, std::size_t selected,
                                            ShadowButton& add_button, float t);

}  // namespace ui
