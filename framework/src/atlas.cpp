#include "framework/atlas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "window/diagnostics.h"

namespace framework {

Atlas::Atlas(FilterMode filter, std::uint32_t max_side)
    : image_(Image::gen_image_color(START_SIDE, START_SIDE, BLANK)),
      filter_(filter),
      max_side_(std::max(std::min(max_side, MAX_SIDE), START_SIDE)) {}

bool Atlas::cache_sprite(std::uint64_t key, const Image& sprite) {
  std::uint32_t w = sprite.width, h = sprite.height;
  if (w + 2 > max_side_ || h > max_side_) {
    window::log_to_stderr(
        fmt::format("atlas: a {}x{} sprite does not fit a {}-pixel atlas, skipped", w, h, max_side_));
    return false;
  }
  while (!place(key, sprite)) {
    if (std::uint64_t{image_.width} * 2 > max_side_ || std::uint64_t{image_.height} * 2 > max_side_) {
      window::log_to_stderr(fmt::format("atlas: no room left for a {}x{} sprite, skipped", w, h));
      return false;
    }
    grow();
  }
  return true;
}

// Rows start at y = 0; sprites sit 2 pixels from the left edge and 4 pixels apart (2 after
// the first sprite of a row that was opened for them); rows are max_line_height + 4 apart.
bool Atlas::place(std::uint64_t key, const Image& sprite) {
  std::uint32_t w = sprite.width, h = sprite.height;
  std::uint32_t W = image_.width, H = image_.height;
  std::uint32_t x, y, cx, cy, line;
  if (cursor_x_ + w < W) {
    line = std::max(max_line_height_, h);
    x = cursor_x_ + 2;
    y = cursor_y_;
    cx = cursor_x_ + w + 4;
    cy = cursor_y_;
  } else {
    cy = cursor_y_ + max_line_height_ + 4;
    x = 2;
    y = cy;
    cx = w + 2;
    line = h;
  }
  if (std::uint64_t{y} + h > H || std::uint64_t{x} + w > W) return false;
  cursor_x_ = cx;
  cursor_y_ = cy;
  max_line_height_ = line;
  dirty_ = true;
  for (std::uint32_t r = 0; r < h; ++r)
    std::memcpy(image_.bytes.data() + (std::size_t{y + r} * W + x) * 4,
                sprite.bytes.data() + std::size_t{r} * w * 4, std::size_t{w} * 4);
  sprites_[key] = Rect{float(x), float(y), float(w), float(h)};
  return true;
}

void Atlas::grow() {
  std::vector<std::pair<std::uint64_t, Rect>> old(sprites_.begin(), sprites_.end());
  sprites_.clear();
  cursor_x_ = cursor_y_ = max_line_height_ = 0;
  Image old_image = std::move(image_);
  image_ = Image::gen_image_color(static_cast<std::uint16_t>(old_image.width * 2),
                                  static_cast<std::uint16_t>(old_image.height * 2), BLANK);
  // Every old sprite fitted the smaller atlas, so it fits the larger one (after more
  // growth at worst; the cap was checked before growing).
  for (auto& [k, r] : old) {
    Image piece = old_image.sub_image(r);
    while (!place(k, piece)) grow();
  }
}

std::optional<Rect> Atlas::get(std::uint64_t key) const {
  auto it = sprites_.find(key);
  if (it == sprites_.end()) return std::nullopt;
  return it->second;
}

std::optional<Rect> Atlas::get_uv_rect(std::uint64_t key) const {
  auto r = get(key);
  if (!r) return std::nullopt;
  // Relative to the texture the sprite is drawn from (the image until one exists).
  float tw = texture_ ? texture_->width() : float(image_.width);
  float th = texture_ ? texture_->height() : float(image_.height);
  return Rect{r->x / tw, r->y / th, r->w / tw, r->h / th};
}

}  // namespace framework
