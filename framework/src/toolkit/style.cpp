#include "framework/toolkit/style.h"

namespace framework::toolkit {

namespace {
// A channel through its byte form; alpha may be scaled before the truncation.
float through_byte(float c, float scale = 1.0f) {
  float v = c * 255.0f * scale;
  if (!(v > 0.0f)) return 0.0f;
  if (v >= 255.0f) return 1.0f;
  return static_cast<float>(static_cast<std::uint8_t>(v)) / 255.0f;
}
}  // namespace

Color WidgetStyle::background_color(ElementFlags flags) const {
  if (flags & FLAG_FOCUSED) {
    if (flags & FLAG_CLICKED) return color_clicked;
    const bool hovered = flags & FLAG_HOVERED;
    if (flags & FLAG_SELECTED) return hovered ? color_selected_hovered : color_selected;
    return hovered ? color_hovered : color;
  }
  if (color_inactive) return *color_inactive;
  return {through_byte(color.r), through_byte(color.g), through_byte(color.b), through_byte(color.a, 0.8f)};
}

Color WidgetStyle::text_color_for(ElementFlags flags) const {
  if (flags & FLAG_CLICKED) return text_color_clicked;
  if (flags & FLAG_HOVERED) return text_color_hovered;
  if (flags & FLAG_FOCUSED) return text_color;
  return {text_color.r * 0.6f, text_color.g * 0.6f, text_color.b * 0.6f, text_color.a * 0.6f};
}

std::optional<SpriteId> WidgetStyle::background_sprite(ElementFlags flags) const {
  if ((flags & FLAG_CLICKED) && background_clicked) return background_clicked;
  if ((flags & FLAG_HOVERED) && background_hovered) return background_hovered;
  return background;
}

WidgetStyle StyleBuilder::build() const {
  WidgetStyle s;
  {
    auto borrowed = atlas->borrow_mut();
    auto add = [&](const std::optional<Image>& image) -> std::optional<SpriteId> {
      if (!image) return std::nullopt;
      SpriteId id = borrowed->new_unique_id();
      (void)borrowed->cache_sprite(id, *image);
      return id;
    };
    s.background = add(background);
    s.background_hovered = add(background_hovered);
    s.background_clicked = add(background_clicked);
  }
  s.font = font;
  s.color = color;
  s.color_hovered = color_hovered;
  s.color_clicked = color_clicked;
  s.color_selected = color_selected;
  s.color_selected_hovered = color_selected_hovered;
  s.text_color = text_color;
  s.text_color_hovered = text_color_hovered;
  s.text_color_clicked = text_color_clicked;
  s.color_inactive = color_inactive;
  s.background_margin = background_margin;
  s.margin = margin;
  s.font_size = font_size;
  s.background_over_content = background_over_content;
  return s;
}

Image combo_box_image() {
  Image img = Image::gen_image_color(16, 30, BLANK);
  auto grey = [&](int x, int y) {
    std::uint8_t* p = &img.bytes[(static_cast<std::size_t>(y) * 16 + static_cast<std::size_t>(x)) * 4];
    p[0] = p[1] = p[2] = 165;
    p[3] = 255;
  };
  for (int y = 0; y < 30; ++y) {
    for (int x : {0, 2, 15}) grey(x, y);
    if (y == 0 || y == 29)
      for (int x = 0; x < 16; ++x) grey(x, y);
    if (y >= 10 && y <= 19) {
      int k = (y - 10) / 2;
      for (int x = 4 + k; x <= 13 - k; ++x) grey(x, y);
    }
  }
  return img;
}

Image window_image() {
  Image img = Image::gen_image_color(3, 3, rgba(68, 68, 68, 255));
  std::uint8_t* centre = &img.bytes[(1 * 3 + 1) * 4];
  centre[0] = centre[1] = centre[2] = 238;
  centre[3] = 255;
  return img;
}

namespace {

struct Colours {
  Color color, hovered, clicked, selected, selected_hovered;
  std::optional<Color> inactive = std::nullopt;
};

StyleBuilder builder(const std::shared_ptr<SharedAtlas>& atlas, const std::shared_ptr<Font>& font,
                     const Colours& c) {
  StyleBuilder b;
  b.atlas = atlas;
  b.font = font;
  b.color = c.color;
  b.color_hovered = c.hovered;
  b.color_clicked = c.clicked;
  b.color_selected = c.selected;
  b.color_selected_hovered = c.selected_hovered;
  b.color_inactive = c.inactive;
  b.text_color = b.text_color_hovered = b.text_color_clicked = rgba(0, 0, 0, 255);
  b.font_size = 16;
  return b;
}

constexpr Color W = rgba(255, 255, 255, 255);
constexpr EdgeInsets TWO{2, 2, 2, 2};

}  // namespace

WidgetSkin make_default_skin(const std::shared_ptr<SharedAtlas>& atlas, const std::shared_ptr<Font>& font) {
  WidgetSkin skin;
  auto style = [&](const Colours& c, std::optional<EdgeInsets> margin = std::nullopt) {
    StyleBuilder b = builder(atlas, font, c);
    b.margin = margin;
    return b.build();
  };
  skin.label = style({W, W, W, W, W, rgba(0, 0, 0, 128)}, TWO);
  skin.button =
      style({rgba(204, 204, 204, 235), rgba(170, 170, 170, 235), rgba(187, 187, 187, 255), W, W}, TWO);
  skin.tab_bar = style({rgba(220, 220, 220, 235), rgba(170, 170, 170, 235), rgba(187, 187, 187, 235),
                        rgba(204, 204, 204, 235), rgba(180, 180, 180, 235)},
                       TWO);
  {
    StyleBuilder b = builder(atlas, font, {rgba(220, 220, 220, 255), W, W, W, W, rgba(238, 238, 238, 128)});
    b.background = combo_box_image();
    b.background_margin = EdgeInsets{1, 14, 1, 1};
    skin.combo_box = b.build();
  }
  {
    StyleBuilder b = builder(atlas, font, {W, W, W, W, W, rgba(238, 238, 238, 128)});
    b.background = window_image();
    b.background_margin = EdgeInsets{1, 1, 1, 1};
    skin.window = b.build();
  }
  skin.edit_box = style({W, W, W, rgba(200, 200, 200, 255), W});
  skin.window_title = style({rgba(68, 68, 68, 255), W, W, W, W, rgba(102, 102, 102, 127)});
  skin.scroll_bar = style({rgba(68, 68, 68, 255), W, W, W, W});
  skin.scroll_handle = style({rgba(204, 204, 204, 235), rgba(180, 180, 180, 235), rgba(170, 170, 170, 235), W,
                              W, rgba(204, 204, 204, 128)});
  skin.checkbox = style({rgba(200, 200, 200, 255), rgba(210, 210, 210, 255), rgba(150, 150, 150, 255),
                         rgba(128, 128, 128, 255), rgba(140, 140, 140, 255)});
  skin.group =
      style({rgba(34, 34, 34, 68), rgba(34, 153, 34, 68), W, rgba(34, 34, 255, 255), rgba(55, 55, 55, 68)});
  skin.margin = 2;
  skin.title_height = 14;
  skin.scroll_width = 10;
  skin.scroll_step = 3;
  return skin;
}

}  // namespace framework::toolkit
