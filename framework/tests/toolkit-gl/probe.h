#pragma once
// What the toolkit's display tests share: the frame driver's stage run on a 640 × 480
// window, each drawn frame read back from the back buffer and handed to the test's script.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "window/native/gl/gl_functions.h"
#include "window/run.h"

namespace toolkit_gl {

using Pixel = std::array<int, 3>;

constexpr int W = 640, H = 480;

// The back buffer as drawn, top row first, before the window layer swaps it.
struct Frame {
  std::vector<std::uint8_t> rgba;
  Pixel at(int x, int y) const {
    const std::size_t row = static_cast<std::size_t>(H - 1 - y);
    const std::uint8_t* p = &rgba[(row * W + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Which columns of a rectangle hold a dark (text) pixel.
  std::vector<bool> inked_columns(int x, int y, int w, int h) const {
    std::vector<bool> out(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i)
      for (int j = 0; j < h; ++j)
        out[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(i)] || at(x + i, y + j)[0] < 128;
    return out;
  }
};

// Runs the frame driver's stage and hands each drawn frame to the script; a window still
// open after 600 frames fails the test and closes.
class Probe final : public window::EventHandler {
 public:
  Probe(std::unique_ptr<window::EventHandler> stage,
        std::function<void(window::GraphicsContext&, int, const Frame&)> script)
      : stage_(std::move(stage)), script_(std::move(script)) {}
  void update(window::GraphicsContext& c) override { stage_->update(c); }
  void draw(window::GraphicsContext& c) override {
    stage_->draw(c);
    Frame f;
    f.rgba.resize(std::size_t{W} * H * 4);
    window::gl::glReadPixels(0, 0, W, H, window::gl::GL_RGBA, window::gl::GL_UNSIGNED_BYTE, f.rgba.data());
    script_(c, frame_++, f);
    if (frame_ > 600) {
      ADD_FAILURE() << "still open after 600 frames";
      c.order_quit();
    }
  }
  void resize_event(window::GraphicsContext& c, float w, float h) override { stage_->resize_event(c, w, h); }
  void key_down_event(window::GraphicsContext& c, window::KeyCode k, window::KeyMods m, bool r) override {
    stage_->key_down_event(c, k, m, r);
  }
  void key_up_event(window::GraphicsContext& c, window::KeyCode k, window::KeyMods m) override {
    stage_->key_up_event(c, k, m);
  }
  void char_event(window::GraphicsContext& c, char32_t ch, window::KeyMods m, bool r) override {
    stage_->char_event(c, ch, m, r);
  }
  void mouse_motion_event(window::GraphicsContext& c, float x, float y) override {
    stage_->mouse_motion_event(c, x, y);
  }
  void mouse_button_down_event(window::GraphicsContext& c, window::MouseButton b, float x, float y) override {
    stage_->mouse_button_down_event(c, b, x, y);
  }
  void mouse_button_up_event(window::GraphicsContext& c, window::MouseButton b, float x, float y) override {
    stage_->mouse_button_up_event(c, b, x, y);
  }

 private:
  std::unique_ptr<window::EventHandler> stage_;
  std::function<void(window::GraphicsContext&, int, const Frame&)> script_;
  int frame_ = 0;
};

}  // namespace toolkit_gl
