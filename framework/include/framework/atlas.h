#pragma once
// Texture atlases: many small pictures (glyphs, interface sprites) packed into one texture
// so their quads batch into one draw call.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "framework/image.h"
#include "framework/texture.h"

namespace framework {

// Packs many small pictures (glyphs, interface sprites) into one texture so their quads
// batch into one draw call. The image is the truth; the texture follows it on `texture()`.
// The largest atlas side this GL context allows: min(GL_MAX_TEXTURE_SIZE, 4096), asked once.
std::uint32_t atlas_side_limit();

class Atlas {
 public:
  static constexpr std::uint32_t START_SIDE = 512;
  static constexpr std::uint32_t MAX_SIDE = 4096;

  // `max_side` caps the growth of each side (the caller passes min(GL_MAX_TEXTURE_SIZE, 4096)).
  explicit Atlas(FilterMode filter = FilterMode::Linear, std::uint32_t max_side = MAX_SIDE);

  std::uint64_t new_unique_id() { return ++unique_id_; }

  // Packs the sprite and records its rectangle under the key (a known key gets the new
  // rectangle). A sprite that cannot fit even a fully grown atlas is refused with one
  // warning; false is returned and nothing changes.
  bool cache_sprite(std::uint64_t key, const Image& sprite);

  // The sprite's rectangle in pixels, or divided by the atlas size.
  std::optional<Rect> get(std::uint64_t key) const;
  std::optional<Rect> get_uv_rect(std::uint64_t key) const;

  // The up-to-date atlas texture: uploads the image, or replaces the texture when the atlas
  // grew. Needs the graphics context.
  Texture2D texture();
  std::optional<Texture2D> current_texture() const { return texture_; }

  const Image& image() const { return image_; }
  std::uint32_t width() const { return image_.width; }
  std::uint32_t height() const { return image_.height; }
  std::uint32_t cursor_x() const { return cursor_x_; }
  std::uint32_t cursor_y() const { return cursor_y_; }
  bool dirty() const { return dirty_; }
  bool contains(std::uint64_t key) const { return sprites_.contains(key); }

 private:
  bool place(std::uint64_t key, const Image& sprite);
  void grow();

  Image image_;
  std::unordered_map<std::uint64_t, Rect> sprites_;
  std::uint32_t cursor_x_ = 0;
  std::uint32_t cursor_y_ = 0;
  std::uint32_t max_line_height_ = 0;
  bool dirty_ = false;
  std::optional<Texture2D> texture_;
  FilterMode filter_;
  std::uint32_t max_side_;
  std::uint64_t unique_id_ = 100000;
};

}  // namespace framework
