#pragma once
// GPU textures: handles, render targets, screen snapshots, drawing textures through the
// batcher and moving textures into the global atlas.

#include <cstdint>
#include <optional>
#include <span>

#include "framework/color.h"
#include "framework/image.h"
#include "framework/math.h"
#include "window/graphics/context.h"

namespace framework {

using window::FilterMode;

// A GPU texture handle; copies name the same texture, freed only by `destroy`.
struct Texture2D {
  window::Texture raw;

  static Texture2D from_rgba8(std::uint16_t width, std::uint16_t height, std::span<const std::uint8_t> bytes);
  static Texture2D from_image(const Image& image);
  static support::Result<Texture2D> from_file_with_format(std::span<const std::uint8_t> bytes,
                                                          std::optional<ImageFormat> format);
  static Texture2D new_render_texture(std::uint32_t width, std::uint32_t height);
  static Texture2D empty() { return {}; }

  void update(const Image& image) const;
  void update_part(const Image& image, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) const;
  void set_filter(FilterMode filter) const;
  Image get_texture_data() const;
  // Copies the bound framebuffer into the texture.
  void grab_screen() const;
  // Frees the GL texture and takes it off the global texture list.
  void destroy() const;

  float width() const { return static_cast<float>(raw.width); }
  float height() const { return static_cast<float>(raw.height); }
  bool operator==(const Texture2D&) const = default;
};

struct RenderTarget {
  window::RenderPass render_pass;
  Texture2D texture;

  void destroy() const;
};

RenderTarget render_target(std::uint32_t width, std::uint32_t height);

// Draws everything batched, copies the window into a new texture and reads it back.
Image get_screen_data();

struct DrawTextureParams {
  std::optional<Vec2> dest_size;
  std::optional<Rect> source;
  float rotation = 0;
  bool flip_x = false;
  bool flip_y = false;
  std::optional<Vec2> pivot;
};

void draw_texture_ex(Texture2D texture, float x, float y, Color tint, const DrawTextureParams& params);
void draw_texture(Texture2D texture, float x, float y, Color tint);
void draw_texture_rec(Texture2D texture, float x, float y, float w, float h, float sx, float sy, float sw,
                      float sh, Color tint);

// Moves every texture of the global list into the global atlas.
void build_textures_atlas();

}  // namespace framework
