// The framework on a real (hidden) window under the test X server with Mesa.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/camera.h"
#include "framework/context.h"
#include "framework/file.h"
#include "framework/image.h"
#include "framework/material.h"
#include "framework/shapes.h"
#include "framework/testing/gl_window.h"
#include "framework/text.h"
#include "framework/texture.h"
#include "window/native/gl/gl_functions.h"
#include "support/testing/temp_dir.h"
// Last: Xlib defines macros that clash with names above.
#include <X11/Xlib.h>

using namespace framework;
using Pixel = std::array<std::uint8_t, 4>;

namespace {

// Without an X display (a run outside xvfb-run) the tests skip instead of failing.
#define REQUIRE_DISPLAY() \
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display"

void run_app(support::FrameTask<void> main) {
  framework::testing::run_hidden_window(std::move(main), framework::testing::hidden_conf("framework test"));
}

// Top-left origin over the read-back rows (which start at the bottom).
struct Readback {
  Image img;
  Pixel at(int x, int y_from_top) const {
    std::size_t row = img.height - 1 - static_cast<std::size_t>(y_from_top);
    const std::uint8_t* p = &img.bytes[(row * img.width + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

Readback read(const RenderTarget& rt) {
  get_internal_gl().flush();
  return {rt.texture.get_texture_data()};
}

// A camera over the target's pixels, origin top-left, y downward.
Camera2D pixel_camera(const RenderTarget& rt) {
  Camera2D c;
  c.zoom = {2.0f / rt.texture.width(), -2.0f / rt.texture.height()};
  c.target = {rt.texture.width() / 2, rt.texture.height() / 2};
  c.render_target = rt;
  return c;
}

Texture2D solid(Color c) { return Texture2D::from_image(Image::gen_image_color(2, 2, c)); }

bool near3(Pixel p, Pixel want, int tol) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(int(p[i]) - int(want[i])) > tol) return false;
  return true;
}
bool near(Pixel p, Pixel want) { return near3(p, want, 2); }

std::string str(Pixel p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

constexpr std::string_view kVertex =
    "#version 100\nattribute vec3 position;\nattribute vec2 texcoord;\nattribute vec4 color0;\n"
    "varying lowp vec2 uv;\nuniform mat4 Model;\nuniform mat4 Projection;\n"
    "void main() { gl_Position = Projection * Model * vec4(position, 1); uv = texcoord; }\n";
// Adds a quarter of red to what the target held before the draw.
constexpr std::string_view kAddRed =
    "#version 100\nprecision mediump float;\nvarying lowp vec2 uv;\n"
    "uniform sampler2D _ScreenTexture;\n"
    "void main() { gl_FragColor = texture2D(_ScreenTexture, uv) + vec4(0.25, 0.0, 0.0, 0.0); }\n";

}  // namespace

TEST(FrameworkGl, TwoTexturedQuadsWithAClipOnA720PixelTarget) {
  REQUIRE_DISPLAY();
  run_app([]() -> support::FrameTask<void> {
    EXPECT_TRUE(get_context().toolkit_material.has_value() == false);
    co_await support::next_frame();
    EXPECT_TRUE(get_context().toolkit_material);  // compiled in the first frame

    RenderTarget rt = render_target(128, 720);
    set_camera(pixel_camera(rt));
    clear_background(BLACK);
    get_context().quad_gl.scissor(IRect{10, 20, 100, 50});
    DrawTextureParams half;
    half.dest_size = Vec2{64, 720};
    draw_texture_ex(solid({1, 0, 0, 1}), 0, 0, WHITE, half);
    draw_texture_ex(solid({0, 0, 1, 1}), 64, 0, WHITE, half);
    EXPECT_EQ(get_context().quad_gl.draw_calls_count(), 2u);
    Readback px = read(rt);
    get_context().quad_gl.scissor(std::nullopt);
    set_default_camera();
    EXPECT_PRED2(near, px.at(10, 20), (Pixel{255, 0, 0, 255})) << str(px.at(10, 20));
    EXPECT_PRED2(near, px.at(63, 69), (Pixel{255, 0, 0, 255}));
    EXPECT_PRED2(near, px.at(64, 20), (Pixel{0, 0, 255, 255}));
    EXPECT_PRED2(near, px.at(109, 69), (Pixel{0, 0, 255, 255}));
    for (auto [x, y] : {std::pair{9, 30}, {110, 30}, {30, 19}, {30, 70}, {5, 700}})
      EXPECT_PRED2(near, px.at(x, y), (Pixel{0, 0, 0, 255})) << x << "," << y << " " << str(px.at(x, y));
    rt.destroy();
  }());
}

TEST(FrameworkGl, ScreenTextureSeesEarlierDrawsOfItsOwnTarget) {
  REQUIRE_DISPLAY();
  run_app([]() -> support::FrameTask<void> {
    auto m = load_material(kVertex, kAddRed, {});
    EXPECT_TRUE(m) << (m ? "" : m.error().display());
    if (!m) co_return;
    auto fill = [&](float w, float h) {
      gl_use_material(*m);
      draw_rectangle(0, 0, w, h, WHITE);
      gl_use_material(*m);  // a draw call of its own
      draw_rectangle(0, 0, w, h, WHITE);
      gl_use_default_material();
    };

    // Two render targets of different sizes: each copy is of its own target.
    RenderTarget a = render_target(64, 64), b = render_target(32, 16);
    set_camera(pixel_camera(a));
    clear_background({0, 1, 0, 1});
    fill(64, 64);
    Readback pa = read(a);
    set_camera(pixel_camera(b));
    clear_background({0, 0, 1, 1});
    fill(32, 16);
    Readback pb = read(b);
    set_default_camera();
    EXPECT_PRED3(near3, pa.at(5, 5), (Pixel{128, 255, 0, 255}), 3) << str(pa.at(5, 5));
    EXPECT_PRED3(near3, pb.at(5, 5), (Pixel{128, 0, 255, 255}), 3) << str(pb.at(5, 5));

    // The window: the second draw call sees what the first drew. The copy must not leave
    // its texture bound behind the context's back: the white rectangle drawn next (same
    // white texture as the material's quads) has to sample white, not the reddish copy.
    clear_background(BLACK);
    draw_rectangle(0, 0, 10, 10, {0, 1, 0, 1});  // leaves the white texture bound on unit 0
    fill(screen_width(), screen_height());
    draw_rectangle(20, 0, 10, 10, {0, 1, 0, 1});
    get_internal_gl().flush();
    auto w = [](int x, int y) {
      Pixel p{};
      window::gl::glReadPixels(x, 720 - 1 - y, 1, 1, window::gl::GL_RGBA, window::gl::GL_UNSIGNED_BYTE,
                               p.data());
      return p;
    };
    EXPECT_PRED3(near3, w(400, 300), (Pixel{128, 0, 0, 255}), 3) << str(w(400, 300));
    EXPECT_PRED3(near3, w(25, 5), (Pixel{0, 255, 0, 255}), 3) << str(w(25, 5));
    a.destroy();
    b.destroy();
  }());
}

TEST(FrameworkGl, Camera2DIntoARenderTargetReadsBack) {
  REQUIRE_DISPLAY();
  run_app([]() -> support::FrameTask<void> {
    co_await support::next_frame();
    RenderTarget rt = render_target(64, 64);
    Camera2D cam;  // world y up: (0, 0) is the bottom-left corner
    cam.zoom = {2.0f / 64, 2.0f / 64};
    cam.target = {32, 32};
    cam.render_target = rt;
    set_camera(cam);
    clear_background(BLACK);
    draw_rectangle(0, 0, 16, 16, WHITE);
    Readback px = read(rt);
    set_default_camera();
    EXPECT_PRED2(near, px.at(8, 63 - 8), (Pixel{255, 255, 255, 255})) << str(px.at(8, 55));
    EXPECT_PRED2(near, px.at(8, 8), (Pixel{0, 0, 0, 255}));
    EXPECT_PRED2(near, px.at(40, 55), (Pixel{0, 0, 0, 255}));
    rt.destroy();
  }());
}

TEST(FrameworkGl, DrawTextLandsInsideItsMeasuredBox) {
  REQUIRE_DISPLAY();
  run_app([]() -> support::FrameTask<void> {
    co_await support::next_frame();
    RenderTarget rt = render_target(256, 128);
    set_camera(pixel_camera(rt));
    clear_background(BLACK);
    const float x = 10, y = 60;
    TextDimensions d = measure_text("Hello", std::nullopt, 32);
    draw_text("Hello", x, y, 32, WHITE);
    Readback px = read(rt);
    set_default_camera();
    int min_x = 999, max_x = -1, min_y = 999, max_y = -1;
    for (int py = 0; py < 128; ++py)
      for (int pxx = 0; pxx < 256; ++pxx)
        if (px.at(pxx, py)[0] > 40) {
          min_x = std::min(min_x, pxx);
          max_x = std::max(max_x, pxx);
          min_y = std::min(min_y, py);
          max_y = std::max(max_y, py);
        }
    EXPECT_GE(max_x, 0) << "no text pixels";
    EXPECT_GE(min_x, x - 1);
    EXPECT_LE(max_x, x + d.width + 1);
    EXPECT_GE(min_y, y - d.offset_y - 1);
    EXPECT_LE(max_y, y - d.offset_y + d.height + 1);
    EXPECT_GT(max_x - min_x, d.width / 2);  // the whole word, not one glyph
    rt.destroy();
  }());
}

// grab_screen copies the bound framebuffer from its bottom-left corner: a red square drawn
// in the window's bottom-left corner lands in the texture's first rows.
TEST(FrameworkGl, GrabScreenCopiesTheWindowsBottomLeftCorner) {
  REQUIRE_DISPLAY();
  run_app([]() -> support::FrameTask<void> {
    clear_background({0, 0, 1, 1});
    draw_rectangle(0, 720 - 8, 8, 8, {1, 0, 0, 1});
    get_internal_gl().flush();
    const Texture2D grabbed = Texture2D::from_image(Image::gen_image_color(16, 16, {0, 1, 0, 1}));
    grabbed.grab_screen();
    const Image copy = grabbed.get_texture_data();
    // The texture's rows start at the framebuffer's bottom row.
    auto at = [&](std::size_t x, std::size_t row) {
      const std::uint8_t* p = &copy.bytes[(row * copy.width + x) * 4];
      return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_PRED2(near, at(2, 2), (Pixel{255, 0, 0, 255})) << str(at(2, 2));
    EXPECT_PRED2(near, at(12, 2), (Pixel{0, 0, 255, 255})) << str(at(12, 2));
    EXPECT_PRED2(near, at(2, 12), (Pixel{0, 0, 255, 255})) << str(at(2, 12));
    grabbed.destroy();
    co_return;
  }());
}

// The asynchronous load reads the file over frames and gives its texture, or the file's
// error for a file that is not there.
TEST(FrameworkGl, LoadTextureGivesTheFilesTextureOrItsError) {
  REQUIRE_DISPLAY();
  support::testing::TempDir dir;
  const std::string png = (dir.path() / "magenta.png").string();
  ASSERT_TRUE(Image::gen_image_color(3, 5, {1, 0, 1, 1}).export_png(png));
  run_app([](std::string png, std::string missing) -> support::FrameTask<void> {
    auto loaded = co_await load_texture(png);
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().display());
    if (loaded) {
      EXPECT_EQ(loaded->width(), 3);
      EXPECT_EQ(loaded->height(), 5);
      const Image back = loaded->get_texture_data();
      EXPECT_PRED2(near, (Pixel{back.bytes[0], back.bytes[1], back.bytes[2], back.bytes[3]}),
                   (Pixel{255, 0, 255, 255}));
      loaded->destroy();
    }
    auto none = co_await load_texture(missing);
    EXPECT_FALSE(none);
  }(png, (dir.path() / "none.png").string()));
}
