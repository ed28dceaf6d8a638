#include "ui/text_button.h"

#include <map>
#include <string>
#include <utility>

#include "ui/text.h"
#include "ui/ui.h"

namespace ui {

namespace {

using StateMap = std::map<std::string, std::optional<std::uint64_t>, std::less<>>;

// Never freed: a widget drawn from a later destructor of this thread still finds its map.
thread_local StateMap* t_states = new StateMap;

}  // namespace

std::optional<std::uint64_t>& widget_state(std::string_view id) {
  auto it = t_states->find(id);
  if (it == t_states->end()) it = t_states->emplace(std::string(id), std::nullopt).first;
  return it->second;
}

const std::optional<std::uint64_t>* find_widget_state(std::string_view id) {
  const auto it = t_states->find(id);
  return it == t_states->end() ? nullptr : &it->second;
}

void forget_widget_states_for_tests() { t_states->clear(); }

bool Ui::text_button(std::string_view id, Rect rect, std::string text) {
  std::optional<std::uint64_t>& state = widget_state(id);
  // A button wholly outside the scissor in force would leave no pixel: a long list in a
  // scroll view draws only its visible rows. Its touches are still followed.
  if (scissor_rect) {
    const framework::IRect visible = clip_for(rect);
    if (visible.w <= 0 || visible.h <= 0) return button(rect, state);
  }
  // The face shows the state the previous frame left: this frame's touches come last.
  Color face = FORM_COLOR;
  face.a = state ? 0.5f : 1.0f;
  fill_path(rounded_rect_path(rect, 0.01f), face);
  this->text(std::move(text))
      .pos(rect.x + rect.w / 2, rect.y + rect.h / 2)
      .anchor(0.5f, 0.5f)
      .size(0.42f)
      .color(WHITE)
      .max_width(rect.w)
      .baseline(false)
      .draw();
  return button(rect, state);
}

}  // namespace ui
