/*
 * Works out which part of a texture, in 0..1 coordinates, is stretched over a target rectangle, by
 * comparing their width-to-height ratios. TextureShading stores that result beside the target it
 * was computed for, so a target of another shape needs a new one.
 */
#include "engine/ext/texture_fill.h"

#include <cmath>

namespace engine {

framework::Rect texture_fill_uv(float texture_width, float texture_height, const framework::Rect& target,
                                ScaleType scale) {
  const framework::Rect whole{0, 0, 1, 1};
  const float rt = target.w / target.h;
  const float ri = texture_width / texture_height;
  // An empty (or not-yet-loaded) texture or a degenerate target would give NaN or infinite
  // coordinates; the whole texture is the sound answer.
  if (!(std::isfinite(rt) && rt > 0 && std::isfinite(ri) && ri > 0)) return whole;
  switch (scale) {
    case ScaleType::CropCenter:
      // For a 100x100 texture in a 100x200 target, rt is 0.5 and ri is 1, so w is 0.5 and the
      // middle half {0.25, 0, 0.5, 1} is shown.
      if (rt > ri) {
        const float h = ri / rt;
        return {0, 0.5f - h / 2, 1, h};
      } else {
        const float w = rt / ri;
        return {0.5f - w / 2, 0, w, 1};
      }
    case ScaleType::Inside:
      // The same sizes give h = 2 and {0, -0.5, 1, 2}, which reaches past the texture above and
      // below.
      if (rt > ri) {
        const float w = rt / ri;
        return {0.5f - w / 2, 0, w, 1};
      } else {
        const float h = ri / rt;
        return {0, 0.5f - h / 2, 1, h};
      }
    case ScaleType::Fit:
      return whole;
  }
  return whole;
}

TextureShading TextureShading::create(framework::Texture2D texture, framework::Rect target, ScaleType scale,
                                      framework::Color color) {
  const framework::Rect uv = texture_fill_uv(texture.width(), texture.height(), target, scale);
  return {texture, uv, target, color};
}

}  // namespace engine
