#pragma once
// The built game's window as a player meets it on the test's X server: found by its class,
// read back as a picture (saved as PNG on the way), pressed with the pointer (the platform
// tests' XTest player) and closed by the window manager's request. Places are given in the game's Ui units:
// x from -1 to 1 across, y from -h/w at the top to h/w at the bottom.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/image.h"
#include "framework/math.h"
#include "platform/testing/x_input.h"

// Last: the X headers define macros (None, Status, …) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace appmaingl {

// The first window below `under` of class `wm_class` that `accept` takes.
template <class Accept>
std::optional<Window> find_by_class(Display* x, Window under, const char* wm_class, const Accept& accept) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, under, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    if (XGetClassHint(x, children[i], &hint)) {
      if (hint.res_class && std::string(hint.res_class) == wm_class && accept(children[i]))
        found = children[i];
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    if (!found) found = find_by_class(x, children[i], wm_class, accept);
  }
  if (children) XFree(children);
  return found;
}

inline std::optional<Window> find_by_class(Display* x, Window under, const char* wm_class) {
  return find_by_class(x, under, wm_class, [](Window) { return true; });
}

struct Pixel {
  int r, g, b;
  int brightness() const { return r + g + b; }
  int distance(const Pixel& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

// The window's picture, top row first.
struct Shot {
  int w = 0, h = 0;
  std::vector<Pixel> pixels;
  const Pixel& at(int px, int py) const { return pixels[static_cast<std::size_t>(py) * w + px]; }
  float aspect() const { return static_cast<float>(h) / static_cast<float>(w); }
  int px(float x) const { return std::clamp(static_cast<int>((x + 1) / 2 * w), 0, w - 1); }
  int py(float y) const { return std::clamp(static_cast<int>(h / 2.0f + y * w / 2.0f), 0, h - 1); }
  // Ui units of a pixel row.
  float ui_y(int row) const { return (static_cast<float>(row) - h / 2.0f) * 2.0f / w; }
  const Pixel& ui(float x, float y) const { return at(px(x), py(y)); }
  // The mean brightness of a box in Ui units.
  double mean(float x0, float y0, float x1, float y1) const {
    double sum = 0;
    int n = 0;
    for (int y = py(y0); y <= py(y1); ++y)
      for (int x = px(x0); x <= px(x1); ++x, ++n) sum += at(x, y).brightness();
    return n ? sum / n : 0;
  }
  int brightest(float x0, float y0, float x1, float y1) const {
    int best = 0;
    for (int y = py(y0); y <= py(y1); ++y)
      for (int x = px(x0); x <= px(x1); ++x) best = std::max(best, at(x, y).brightness());
    return best;
  }
  // The mean difference per pixel and channel to `o` over every 8th pixel each way; a
  // picture of another size differs by 255.
  double difference(const Shot& o) const { return difference(o, -1, -aspect(), 1, aspect()); }
  // The mean over the 16 × 16 blocks of the difference of a block's mean brightness (per
  // channel) to `o`'s.
  double block_difference(const Shot& o) const {
    if (o.w != w || o.h != h || pixels.empty()) return 255;
    double total = 0;
    int n = 0;
    for (int by = 0; by + 16 <= h; by += 16)
      for (int bx = 0; bx + 16 <= w; bx += 16, ++n) {
        long sum = 0;
        for (int y = by; y < by + 16; ++y)
          for (int x = bx; x < bx + 16; ++x) sum += at(x, y).brightness() - o.at(x, y).brightness();
        total += std::abs(static_cast<double>(sum)) / (16 * 16 * 3);
      }
    return total / n;
  }
  // The same over a box in Ui units.
  double difference(const Shot& o, float x0, float y0, float x1, float y1) const {
    if (o.w != w || o.h != h || pixels.empty()) return 255;
    double sum = 0;
    int n = 0;
    for (int y = py(y0); y <= py(y1); y += 8)
      for (int x = px(x0); x <= px(x1); x += 8, ++n) sum += at(x, y).distance(o.at(x, y)) / 3.0;
    return n ? sum / n : 255;
  }
};

// The picture of `window`; saved as PNG to `png` unless that is empty.
inline Shot read_back(Display* x, Window window, const std::filesystem::path& png = {}) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, window, &attributes);
  Shot shot;
  XImage* image = XGetImage(x, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.w = image->width;
  shot.h = image->height;
  shot.pixels.reserve(static_cast<std::size_t>(shot.w) * shot.h);
  for (int py = 0; py < shot.h; ++py)
    for (int px = 0; px < shot.w; ++px) {
      const unsigned long v = XGetPixel(image, px, py);
      shot.pixels.push_back(Pixel{static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                                  static_cast<int>(v & 0xff)});
    }
  XDestroyImage(image);
  if (png.empty()) return shot;
  framework::Image saved;
  saved.width = static_cast<std::uint16_t>(shot.w);
  saved.height = static_cast<std::uint16_t>(shot.h);
  // Images keep GL's order, the bottom row first.
  for (int py = shot.h - 1; py >= 0; --py)
    for (int px = 0; px < shot.w; ++px) {
      const Pixel& p = shot.at(px, py);
      saved.bytes.insert(saved.bytes.end(), {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                                             static_cast<std::uint8_t>(p.b), 255});
    }
  static_cast<void>(saved.export_png(png.string()));
  return shot;
}

inline void close_window(Display* x, Window window) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &ev);
  XSync(x, False);
}

// A point of the Ui after the model matrix `m` (the 3D tilts of the home page).
inline framework::Vec2 through(const framework::Mat4& m, framework::Vec2 p) {
  const framework::Vec4 v = m * framework::Vec4{p.x, p.y, 0, 1};
  return {v.x / v.w, v.y / v.w};
}

// The game's window on the test's display, pressed and read as a player would.
class GameWindow {
 public:
  ~GameWindow() {
    if (x_) XCloseDisplay(x_);
  }

  // Opens the display and waits for the window of class RAVIVARURA (again after a restart:
  // the window of the program before is gone).
  void open() {
    if (x_) XCloseDisplay(x_);
    window_.reset();
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr) << "cannot open the display";
    ASSERT_TRUE(input_.connected()) << "the input player cannot reach the display";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!window_ && std::chrono::steady_clock::now() < deadline) {
      window_ = find_by_class(x_, DefaultRootWindow(x_), "RAVIVARURA");
      if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(window_) << "no window of class RAVIVARURA";
  }

  Shot shot(const std::filesystem::path& png = {}) const { return read_back(x_, *window_, png); }

  // Waits until two pictures 150 ms apart hardly differ (the screen's animations have
  // ended) and returns the last; none when `limit` passes first. Blocks of 16 × 16 pixels
  // are compared by their mean, so the backdrop's drifting stripes, which average out in
  // a block, and the character's breathing, a few blocks of the screen, count as rest.
  std::optional<Shot> settled(std::chrono::milliseconds limit = std::chrono::seconds(15)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Shot last = shot();
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      Shot now = shot();
      if (now.block_difference(last) < 0.1) return now;
      last = std::move(now);
    }
    return std::nullopt;
  }

  // Waits until `holds` is true of a picture; that picture, or none when `limit` passes.
  template <class F>
  std::optional<Shot> wait_for(F&& holds, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      Shot now = shot();
      if (holds(now)) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }

  // Presses and releases the left button at Ui point p, the way a hand holds a click for
  // about two frames.
  void click(framework::Vec2 p) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_, *window_, &attributes);
    const float w = static_cast<float>(attributes.width), h = static_cast<float>(attributes.height);
    const int wx = static_cast<int>(std::lround((p.x + 1) / 2 * w));
    const int wy = static_cast<int>(std::lround(h / 2 + p.y * w / 2));
    input_.point_into(*window_, wx, wy);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    input_.button(1, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    input_.button(1, false);
  }

  float aspect() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_, *window_, &attributes);
    return static_cast<float>(attributes.height) / static_cast<float>(attributes.width);
  }

  void close() const { close_window(x_, *window_); }

 private:
  Display* x_ = nullptr;
  std::optional<Window> window_;
  mutable platform::testing::XInput input_;
};

}  // namespace appmaingl
