#pragma once
// The widget toolkit's styles: what a widget of each kind looks like in each state, the
// skin that holds one style per kind with the toolkit's spacing metrics, and the builder
// that puts a style's images into the toolkit atlas.

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/color.h"
#include "framework/font.h"
#include "framework/image.h"

namespace framework::toolkit {

using SpriteId = std::uint64_t;
using WidgetId = std::uint64_t;

// Margins in the order left, right, bottom, top; an unset one counts as all zeros.
struct EdgeInsets {
  float left = 0, right = 0, bottom = 0, top = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// The state bits the painter's style operations take.
using ElementFlags = std::uint32_t;
inline constexpr ElementFlags FLAG_FOCUSED = 1u << 0;
inline constexpr ElementFlags FLAG_HOVERED = 1u << 8;
inline constexpr ElementFlags FLAG_CLICKED = 1u << 16;
inline constexpr ElementFlags FLAG_SELECTED = 1u << 24;

// A colour given as bytes.
constexpr Color rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

struct WidgetStyle {
  std::optional<SpriteId> background;
  std::optional<SpriteId> background_hovered;
  std::optional<SpriteId> background_clicked;
  std::shared_ptr<Font> font;
  Color color;
  Color color_hovered;
  Color color_clicked;
  Color color_selected;
  Color color_selected_hovered;
  Color text_color;
  Color text_color_hovered;
  Color text_color_clicked;
  std::optional<Color> color_inactive;
  std::optional<EdgeInsets> background_margin;  // nine-slice margins of the image, also padding
  std::optional<EdgeInsets> margin;             // between the background and the content
  std::uint16_t font_size = 16;
  bool background_over_content = false;

  // The background colour for a state; outside a focused window the inactive colour, or the
  // normal one in bytes with its alpha at 80 %.
  Color background_color(ElementFlags flags) const;
  // Clicked and hovered text keeps its colour in any window; normal text fades to 60 % in
  // a window without the focus.
  Color text_color_for(ElementFlags flags) const;
  // The image of the state, falling back to the normal one; none draws a plain fill.
  std::optional<SpriteId> background_sprite(ElementFlags flags) const;

  EdgeInsets background_margin_or_zero() const { return background_margin.value_or(EdgeInsets{}); }
  EdgeInsets margin_or_zero() const { return margin.value_or(EdgeInsets{}); }
};

// One style per widget kind, then the spacing metrics.
struct WidgetSkin {
  WidgetStyle label;
  WidgetStyle button;
  WidgetStyle tab_bar;
  WidgetStyle combo_box;
  WidgetStyle window;
  WidgetStyle edit_box;
  WidgetStyle window_title;
  WidgetStyle scroll_bar;
  WidgetStyle scroll_handle;
  WidgetStyle checkbox;
  WidgetStyle group;
  float margin = 2;         // between widgets and rows
  float title_height = 14;  // of a window's title bar
  float scroll_width = 10;  // of the vertical scroll bar
  float scroll_step = 3;    // wheel multiplier
};

// The inputs of a style; `build` adds its images to the atlas under fresh sprite ids.
struct StyleBuilder {
  std::optional<Image> background;
  std::optional<Image> background_hovered;
  std::optional<Image> background_clicked;
  std::shared_ptr<SharedAtlas> atlas;
  std::shared_ptr<Font> font;
  Color color = WHITE;
  Color color_hovered = WHITE;
  Color color_clicked = WHITE;
  Color color_selected = WHITE;
  Color color_selected_hovered = WHITE;
  Color text_color = BLACK;
  Color text_color_hovered = BLACK;
  Color text_color_clicked = BLACK;
  std::optional<Color> color_inactive;
  std::optional<EdgeInsets> background_margin;
  std::optional<EdgeInsets> margin;
  std::uint16_t font_size = 16;
  bool background_over_content = false;

  WidgetStyle build() const;
};

// The combo box's 16 × 30 frame with its arrow, and the window's 3 × 3 frame.
Image combo_box_image();
Image window_image();

// The skin the toolkit starts with; its two images go into the atlas, the combo box's first.
WidgetSkin make_default_skin(const std::shared_ptr<SharedAtlas>& atlas, const std::shared_ptr<Font>& font);

}  // namespace framework::toolkit
