#include "framework/text.h"

#include <cmath>

#include "framework/camera.h"
#include "framework/context.h"
#include "framework/texture.h"
#include "support/saturate.h"
#include "window/text.h"

namespace framework {

Font& font_at(std::optional<std::size_t> index) { return get_context().fonts.at(index.value_or(0)); }

support::Result<std::size_t> load_ttf_font_from_bytes(std::span<const std::uint8_t> bytes) {
  GlobalContext& g = get_context();
  auto atlas = std::make_shared<SharedAtlas>(Atlas(FilterMode::Linear, atlas_side_limit()));
  g.fonts.push_back(TRY(Font::load_from_bytes(atlas, bytes)));
  Font& f = g.fonts.back();
  for (char32_t c = 0; c < 255; ++c) f.cache_glyph(c, 15);
  return g.fonts.size() - 1;
}

void populate_font_cache(std::optional<std::size_t> font, std::span<const char32_t> characters,
                         std::uint16_t size) {
  Font& f = font_at(font);
  for (char32_t c : characters) f.cache_glyph(c, size);
}

TextDimensions measure_text(std::string_view text, std::optional<std::size_t> font, std::uint16_t font_size,
                            float font_scale) {
  return font_at(font).measure_text(text, font_size, font_scale, font_scale, screen_dpi_scale());
}

void draw_text_ex(std::string_view text, float x, float y, const TextParams& params) {
  if (text.empty()) return;
  Font& font = font_at(params.font);
  const float dpi = screen_dpi_scale();
  const std::uint16_t p = font_pixel_size(params.font_size, dpi);
  const float s = params.font_scale, sx = s * params.font_scale_aspect;
  const float sr = std::sin(params.rotation), cr = std::cos(params.rotation);
  // Cache every glyph first, so the atlas texture is brought up to date once per text.
  std::vector<char32_t> chars = window::decode_utf8(text);
  for (char32_t ch : chars) font.cache_glyph(ch, p);
  Texture2D tex = font.atlas()->borrow_mut()->texture();
  float pen = 0;
  for (char32_t ch : chars) {
    const CharacterInfo info = font.character(ch, p);
    if (info.in_atlas) {
      Rect r = *font.atlas()->peek().get(info.sprite_id);
      float gx = static_cast<float>(info.offset_x) * sx + pen;
      float gy = -(static_cast<float>(info.offset_y) + r.h) * s;
      float X = (gx * cr - gy * sr) / dpi + x;
      float Y = (gx * sr + gy * cr) / dpi + y;
      DrawTextureParams dp;
      dp.dest_size = Vec2{r.w / dpi * sx, r.h / dpi * s};
      dp.source = r;
      dp.rotation = params.rotation;
      dp.pivot = Vec2{X, Y};
      draw_texture_ex(tex, X, Y, params.color, dp);
    }
    pen += info.advance * sx;
  }
}

void draw_text(std::string_view text, float x, float y, float font_size, Color color) {
  TextParams p;
  p.font_size = support::saturating_cast<std::uint16_t>(font_size);
  p.color = color;
  draw_text_ex(text, x, y, p);
}

Vec2 get_text_center(std::string_view text, std::optional<std::size_t> font, std::uint16_t font_size,
                     float font_scale, float rotation) {
  TextDimensions d = measure_text(text, font, font_size, font_scale);
  float w = d.width, h = d.height;
  return {w / 2 * std::cos(rotation) + h / 2 * std::sin(rotation),
          w / 2 * std::sin(rotation) - h / 2 * std::cos(rotation)};
}

std::tuple<std::uint16_t, float, float> camera_font_scale(float world_font_size) {
  auto [W, H] = get_quad_context().screen_size();
  Mat4 m = projection_matrix().inverse();
  float ew = std::abs(m.at(0, 0) * 2 + m.at(1, 0) * 2);
  float eh = std::abs(m.at(0, 1) * 2 + m.at(1, 1) * 2);
  return {support::saturating_cast<std::uint16_t>(world_font_size * H / eh), eh / H, (H / W) * (ew / eh)};
}

std::vector<char32_t> preload_characters() {
  static constexpr std::u32string_view chars =
      U"qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM1234567890!@#$%^&*(){}[].,:";
  return {chars.begin(), chars.end()};
}

}  // namespace framework
