#pragma once
// The toolkit's two choice widgets: the combo box, whose list opens in the modal window,
// and the tab bar, a row of equal tabs of which one is selected.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "framework/math.h"
#include "framework/toolkit/root.h"

namespace framework::toolkit {

// Built by the caller each frame. Its open flag lives in the state store under
// derive_id(id, "combobox_state"); the list opens as the modal window derive_id(id, "combobox").
struct ComboBox {
  WidgetId id = 0;
  std::string_view label;  // drawn right of the box
  std::span<const std::string_view> variants;
  float ratio = 0.5f;  // share of the row taken by the box
  // Shown in the box while no entry is selected (an index past the variants, or none at all).
  std::string_view placeholder;

  // The selected index after this frame. An index past the variants shows the placeholder;
  // without variants the list never opens.
  std::size_t ui(ToolkitState& state, std::size_t& selected) const;
};

struct TabBar {
  WidgetId id = 0;
  std::span<const std::string_view> tabs;  // left to right
  Vec2 size;                               // of the whole bar
  // The caller's index; without one it is kept in tree_states under the id.
  std::uint32_t* selected = nullptr;

  // The selected index after this frame; a release over a tab selects it at once, while
  // this frame still draws the previous one as selected.
  std::uint32_t ui(ToolkitState& state) const;
};

}  // namespace framework::toolkit
