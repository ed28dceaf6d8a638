#pragma once
// The window thread's widget-state map: the press state of every keyed widget of the form
// calls (`Ui::text_button`, `Ui::slider`, `Ui::checkbox`, the input rows), by id text.
// An entry is made, unpressed, the first time an id is used and lives as long as the
// thread; two widgets under one id share one press state.

#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/color.h"

namespace ui {

// The dark face of form buttons, (42, 50, 60) / 255.
inline constexpr framework::Color FORM_COLOR{42.0f / 255, 50.0f / 255, 60.0f / 255, 1};

// The entry of `id`, inserted when missing. The reference stays valid while the thread
// lives: entries are never removed (except by the test hook below).
std::optional<std::uint64_t>& widget_state(std::string_view id);
// The entry of `id` when it exists, without inserting it.
const std::optional<std::uint64_t>* find_widget_state(std::string_view id);
// Test hook: empties the calling thread's map.
void forget_widget_states_for_tests();

}  // namespace ui
