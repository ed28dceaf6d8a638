#pragma once
// For app tests that draw on a real (hidden) window under the test X server with Mesa: a
// runner of one body in the window's first frame, and an off-screen target seen in UI
// units whose pixels can be read back.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

#include "engine/ext/viewport.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/texture.h"
#include "framework/testing/gl_window.h"
#include "support/frame_task.h"
#include "window/conf.h"

namespace tarvo::testing {

// Runs `body` in the first frame of a hidden 1280 × 720 window, then resets the context.
inline void in_gl_window(std::function<void()> body) {
  framework::testing::in_first_routine_frame(std::move(body), framework::testing::hidden_conf("app gl test"),
                                             ui::forget_materials_for_tests);
}

using Pixel = std::array<int, 4>;

// A render target cleared to `clear`, seen in UI units: x from −1 to 1, y from −h/w to h/w
// downward.
struct GlTarget {
  framework::RenderTarget rt;
  int w, h;
  GlTarget(int width, int height, framework::Color clear)
      : rt(framework::render_target(width, height)), w(width), h(height) {
    framework::Camera2D cam;
    cam.zoom = {1, -static_cast<float>(w) / static_cast<float>(h)};
    cam.render_target = rt;
    framework::set_camera(cam);
    framework::clear_background(clear);
  }
  ~GlTarget() {
    framework::set_default_camera();
    rt.destroy();
  }
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;

  engine::Viewport viewport() const { return {0, 0, w, h}; }
  framework::Image pixels() const {
    framework::get_internal_gl().flush();
    return rt.texture.get_texture_data();
  }
  // The pixel under the UI point (x, y).
  Pixel at_ui(const framework::Image& img, float x, float y) const {
    const int px = static_cast<int>((x + 1) / 2 * static_cast<float>(w));
    const int py = static_cast<int>(static_cast<float>(h) / 2 + y * static_cast<float>(w) / 2);
    // Rows are read back from the bottom.
    const std::size_t row = img.height - 1 - static_cast<std::size_t>(py);
    const std::uint8_t* p = &img.bytes[(row * img.width + static_cast<std::size_t>(px)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Whether each colour channel of `got` lies within 2 of (r, g, b), on the 0–255 scale; the
// failure names the channels.
inline ::testing::AssertionResult near_colour(const Pixel& got, float r, float g, float b) {
  if (std::abs(got[0] - r) <= 2 && std::abs(got[1] - g) <= 2 && std::abs(got[2] - b) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want ("
                                       << r << ", " << g << ", " << b << ") within 2";
}

}  // namespace tarvo::testing
