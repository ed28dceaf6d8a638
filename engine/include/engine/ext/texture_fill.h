#pragma once
// How a texture fills a rectangle (ScaleType): the texture coordinates that crop, fit or
// letterbox it, and the fill the toolkit draws with.

#include <cstdint>

#include "framework/color.h"
#include "framework/math.h"
#include "framework/texture.h"
#include "support/record.h"

namespace engine {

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

}  // namespace engine
