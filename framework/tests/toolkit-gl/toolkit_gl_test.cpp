// The widget toolkit on a real window under the test X server with Mesa: a window with its
// widgets drawn by the frame driver, read back from the window's own framebuffer, and
// moved by a pointer drag that XTest plays to the server.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "framework/context.h"
#include "framework/toolkit/root.h"
#include "window/native/gl/gl_functions.h"
#include "window/native/x11/x11_display.h"
#include "window/run.h"
#include "platform/testing/x_server.h"
#include "toolkit-gl/probe.h"
// Last: Xlib defines macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace framework;
using namespace framework::toolkit;
using toolkit_gl::Pixel;

namespace {

#define REQUIRE_DISPLAY() \
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display"

using toolkit_gl::Frame;
using toolkit_gl::H;
using toolkit_gl::Probe;
using toolkit_gl::W;

struct Shared {
  bool show = false;
  bool done = false;
  bool checked = false;
};

constexpr float WX = 100, WY = 80, WW = 300, WH = 200;

support::FrameTask<void> app(Shared* s) {
  while (!s->done) {
    if (s->show) {
      auto root = toolkit_root();
      WindowArgs a;
      a.id = 1;
      a.title = "Toolkit";
      a.position = {WX, WY};
      a.size = {WW, WH};
      a.close_button = true;
      root->window(a);
      (void)root->button("Button");
      root->checkbox(2, "Check", s->checked);
      root->label("Label");
      // Reaches above the content area into the title bar: only its lower part shows.
      (void)root->button("", Vec2{200, -12}, Vec2{40, 20});
      // Taller than the window, so the scroll bar shows.
      root->label(".", std::nullopt, Vec2{10, 400});
      root->end_window();
    }
    co_await support::next_frame();
  }
}

// Within 2 of each channel: byte rounding of the blend.
bool near(Pixel p, Pixel want) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > 2) return false;
  return true;
}
std::string str(Pixel p) { return fmt::format("({}, {}, {})", p[0], p[1], p[2]); }

#define EXPECT_PIXEL(frame, x, y, want) \
  EXPECT_PRED2(near, (frame).at(x, y), (want)) << "at " << (x) << "," << (y) << ": " << str((frame).at(x, y))

}  // namespace

TEST(ToolkitGl, AWindowWithWidgetsDrawnAndDraggedThroughTheFrameDriver) {
  REQUIRE_DISPLAY();
  platform::testing::XServerHold keeper;
  Shared shared;
  set_main_routine(app(&shared));
  const Pixel black{0, 0, 0}, dark{68, 68, 68}, light{238, 238, 238};
  // The button's (204, 204, 204) at alpha 235/255 over the light fill.
  const Pixel button{204 * 235 / 255 + 238 * 20 / 255, 204 * 235 / 255 + 238 * 20 / 255,
                     204 * 235 / 255 + 238 * 20 / 255};
  int root_x = 0, root_y = 0;
  bool empty_checked = false, window_checked = false, moved_checked = false;
  const int x = static_cast<int>(WX), y = static_cast<int>(WY), w = static_cast<int>(WW);

  auto script = [&](window::GraphicsContext& ctx, int n, const Frame& f) {
    auto& d = dynamic_cast<window::x11::X11Display&>(ctx.display().as_any());
    ::Display* xd = d.x_display();
    auto pointer_to = [&](int px, int py) {
      XTestFakeMotionEvent(xd, DefaultScreen(xd), root_x + px, root_y + py, 0);
      XSync(xd, False);
    };
    auto button_event = [&](bool down) {
      XTestFakeButtonEvent(xd, 1, down ? True : False, 0);
      XSync(xd, False);
    };
    if (n == 5) {
      // Nothing begun: the toolkit leaves the cleared frame alone.
      for (auto [px, py] : {std::pair{0, 0}, {x + 50, y + 50}, {W - 1, H - 1}})
        EXPECT_PIXEL(f, px, py, black);
      empty_checked = true;
      ::Window child;
      XTranslateCoordinates(xd, d.x_window(), DefaultRootWindow(xd), 0, 0, &root_x, &root_y, &child);
      pointer_to(5, 5);  // away from the window
      shared.show = true;
    }
    if (n == 12) {
      EXPECT_PIXEL(f, x, y + 100, dark);           // the frame's left column
      EXPECT_PIXEL(f, x + w - 1, y + 150, dark);   // and its right one
      EXPECT_PIXEL(f, x + 40, y + 180, light);     // the fill
      EXPECT_PIXEL(f, x + 4, y + 18, button);      // the first button's corner, blended over the fill
      EXPECT_PIXEL(f, x + 215, y + 8, light);      // the raised button is clipped at the content area
      EXPECT_PIXEL(f, x + 215, y + 20, button);    // and shows below its top
      EXPECT_PIXEL(f, x + w - 10, y + 150, dark);  // the scroll bar's line
      EXPECT_PIXEL(f, x - 2, y + 50, black);       // nothing outside the window
      EXPECT_PIXEL(f, x + w + 2, y + 50, black);
      EXPECT_PIXEL(f, x + 50, y + static_cast<int>(WH) + 2, black);
      window_checked = true;
      pointer_to(x + 50, y + 5);  // on the title bar
    }
    if (n == 15) button_event(true);
    if (n == 18) pointer_to(x + 80, y + 25);
    if (n == 21) pointer_to(x + 110, y + 45);
    if (n == 24) button_event(false);
    if (n == 30) {
      EXPECT_PIXEL(f, x, y + 100, black) << "the old place is empty";
      EXPECT_PIXEL(f, x + 60, y + 40 + 100, dark) << "the window moved with the pointer";
      EXPECT_PIXEL(f, x + 60 + 40, y + 40 + 180, light);
      moved_checked = true;
      shared.done = true;
    }
  };

  window::Conf conf;
  conf.title = "toolkit test";
  conf.width = W;
  conf.height = H;
  window::run_main_window(
      conf, [&](window::GraphicsContext& ctx) { return std::make_unique<Probe>(make_stage(ctx), script); });
  reset_global_context_for_tests();
  EXPECT_TRUE(empty_checked && window_checked && moved_checked);
}
