#pragma once
// Small shared pieces of the engine: texture handles whose GPU texture is always freed on
// the window thread, the texture fill behind ScaleType, the current drawing target's
// viewport, the time-text reader, opening links and files with the desktop's handler, and
// ordered floats for sort keys.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/color.h"
#include "framework/image.h"
#include "framework/math.h"
#include "framework/quad_gl.h"
#include "framework/texture.h"
#include "support/error.h"
#include "support/record.h"

namespace quil {

// A reference-counted handle of one texture. Copies share it; when the last copy goes, on
// whatever thread, the texture is queued and deleted by the next delete_pending_textures on
// the window thread.
class SharedTexture {
 public:
  // An empty texture: the placeholder of something not loaded yet.
  SharedTexture() : SharedTexture(create(framework::Texture2D::empty())) {}
  static SharedTexture create(framework::Texture2D texture);
  // Uploads the RGBA8 picture. Window thread only, like every texture creation.
  static SharedTexture from_image(const framework::Image& image);

  // Generates the mipmaps and sets the minifying filter to linear-mipmap-linear.
  const SharedTexture& with_mipmap() const;
  // Sets both the minifying and the magnifying filter.
  const SharedTexture& with_filter(framework::FilterMode filter) const;

  const framework::Texture2D& texture() const { return holder_->texture; }
  std::uint32_t id() const { return holder_->texture.raw.texture; }
  float width() const { return holder_->texture.width(); }
  float height() const { return holder_->texture.height(); }

 private:
  struct Holder {
    explicit Holder(framework::Texture2D t) : texture(t) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder();
    framework::Texture2D texture;
  };
  explicit SharedTexture(std::shared_ptr<const Holder> h) : holder_(std::move(h)) {}
  std::shared_ptr<const Holder> holder_;
};

// Deletes, in the order they were released, the textures whose last handle went since the
// last call. Once per frame on the window thread, after update and render.
void delete_pending_textures();
// How many textures wait for deletion.
std::size_t pending_texture_count();

// How a texture fills a rectangle.
enum class ScaleType : std::uint8_t { CropCenter, Inside, Fit };
constexpr auto enum_spec(ScaleType) {
  return support::enum_names("ScaleType", "cropCenter", "inside", "fit");
}

// The texture rectangle (in 0..1 texture coordinates) that shows a texture of the given
// pixel size in the target. An empty texture or target shows the whole texture.
framework::Rect texture_fill_uv(float texture_width, float texture_height, const framework::Rect& target,
                                ScaleType scale);

// The texture fill of the toolkit's rectangle and path filling.
struct TextureShading {
  framework::Texture2D texture;
  framework::Rect uv;
  framework::Rect target;
  framework::Color color;

  static TextureShading create(framework::Texture2D texture, framework::Rect target, ScaleType scale,
                               framework::Color color);
};

struct Viewport {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// The batcher's viewport override when set; else the whole of the render target being
// drawn into; else the logical screen.
Viewport current_viewport();
// That viewport's width over its height.
float viewport_aspect();
// The same rule over given inputs: the override, the render target's pixel size, the
// logical screen size (truncated; NaN gives 0, beyond the 32-bit range saturates).
Viewport choose_viewport(std::optional<framework::IRect> override_viewport,
                         std::optional<std::pair<std::uint32_t, std::uint32_t>> target_size,
                         float screen_width, float screen_height);

// "s", "m:s" or "h:m:s": seconds a finite non-negative decimal number, minutes and hours
// unsigned 32-bit integers (an optional "+"). Nothing when the text does not read.
std::optional<double> parse_time(std::string_view text);

// Opens an http or https link with the desktop's default handler (xdg-open, started with
// an argument vector). Any other text is refused: a link from a chart or a server must not
// be able to open local files or other URL handlers.
support::Result<void> open_url(std::string_view url);
// Opens a file or folder that the program chose (it must exist) with the default handler.
support::Result<void> open_path(const std::filesystem::path& path);

// A float that is never NaN, so it orders totally (sort keys, maxima).
class NotNan {
 public:
  double value() const { return v_; }
  std::strong_ordering operator<=>(const NotNan& o) const {
    if (v_ < o.v_) return std::strong_ordering::less;
    if (v_ > o.v_) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
  }
  bool operator==(const NotNan& o) const { return v_ == o.v_; }

 private:
  friend NotNan not_nan(double v);
  explicit NotNan(double v) : v_(v) {}
  double v_;
};

// Panics on NaN: callers pass values their readers have already checked.
NotNan not_nan(double v);

}  // namespace quil
