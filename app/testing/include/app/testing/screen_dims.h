#pragma once
// The full-screen black fills of what is batched on the framework's quad renderer: the dims
// a scene, a panel or a loading overlay lays over everything below it.

#include <cmath>
#include <cstddef>
#include <vector>

#include "framework/context.h"
#include "framework/quad_gl.h"

namespace tarvo::testing {

// Their alphas, in drawing order, for the screen as it is now.
inline std::vector<float> screen_dims() {
  std::vector<float> out;
  const auto& quad = framework::get_context().quad_gl;
  const float a = framework::screen_height() / framework::screen_width();
  for (std::size_t i = 0; i < quad.draw_calls_count(); ++i) {
    const auto dc = quad.draw_call(i);
    for (std::size_t k = 0; k + 3 < dc.vertices.size(); ++k) {
      const auto& v = dc.vertices[k];
      if (v.color[0] || v.color[1] || v.color[2] || v.color[3] == 0) continue;
      const auto& right = dc.vertices[k + 1];
      const auto& bottom = dc.vertices[k + 3];
      if (std::abs(v.position[0] + 1) < 1e-4f && std::abs(v.position[1] + a) < 1e-4f &&
          std::abs(right.position[0] - 1) < 1e-4f && std::abs(bottom.position[1] - a) < 1e-4f)
        out.push_back(v.color[3] / 255.0f);
    }
  }
  return out;
}

}  // namespace tarvo::testing
