#pragma once
// Drawing text: the loaded fonts, text parameters, measuring, and font scaling under the
// camera.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/color.h"
#include "framework/font.h"

namespace framework {

struct TextParams {
  std::optional<std::size_t> font;  // index in the font storage; none = the default font
  std::uint16_t font_size = 20;
  float font_scale = 1.0f;
  float font_scale_aspect = 1.0f;
  float rotation = 0.0f;  // radians
  Color color = WHITE;
};

// Loads a font into the storage (own atlas) with code points 0..254 cached at 15 pixels.
support::Result<std::size_t> load_ttf_font_from_bytes(std::span<const std::uint8_t> bytes);
Font& font_at(std::optional<std::size_t> index);
void populate_font_cache(std::optional<std::size_t> font, std::span<const char32_t> characters,
                         std::uint16_t size);
TextDimensions measure_text(std::string_view text, std::optional<std::size_t> font, std::uint16_t font_size,
                            float font_scale = 1.0f);
// x, y: the start of the baseline, logical pixels.
void draw_text_ex(std::string_view text, float x, float y, const TextParams& params);
void draw_text(std::string_view text, float x, float y, float font_size, Color color);
Vec2 get_text_center(std::string_view text, std::optional<std::size_t> font, std::uint16_t font_size,
                     float font_scale, float rotation);
// (font size, font_scale, font_scale_aspect) for text of this world size under the camera.
std::tuple<std::uint16_t, float, float> camera_font_scale(float world_font_size);
// The 79 characters worth caching ahead of time.
std::vector<char32_t> preload_characters();

}  // namespace framework
