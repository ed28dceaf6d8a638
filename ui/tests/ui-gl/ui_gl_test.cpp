// The UI toolkit on a real (hidden) window under the test X server with Mesa: what its
// shapes, clips, texts and effects leave in the pixels.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>

#include "ui/display.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/texture.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "support/utf8.h"
#include "window/native/gl/gl_functions.h"
#include "framework/testing/gl_window.h"
#include "ui/testing/fonts.h"

using namespace ui;
using framework::Color;
using framework::Rect;
using Pixel = std::array<int, 4>;

namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would go on without a display.
#define REQUIRE_DISPLAY() \
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display"

using uitest::read_font;
constexpr const char* kMain = uitest::kMainFont;

// Runs `body` in the first frame of a hidden 1280 × 720 window.
void in_window(std::function<void()> body) {
  framework::testing::in_first_routine_frame(std::move(body), framework::testing::hidden_conf("ui test"),
                                             forget_materials_for_tests);
}

// A render target seen in UI units: x from −1 to 1, y from −h/w to h/w downward.
struct Target {
  framework::RenderTarget rt;
  int w, h;
  Target(int width, int height) : rt(framework::render_target(width, height)), w(width), h(height) {
    framework::Camera2D cam;
    // The factor w/h makes a unit equally long in both directions, and the minus sign turns y
    // downward. For 256 × 64 it is −4, so y = ±0.25 reaches the bottom and top edges.
    cam.zoom = {1, -static_cast<float>(w) / static_cast<float>(h)};
    cam.render_target = rt;
    framework::set_camera(cam);
    // Has to follow set_camera(), so that the target is cleared and not the window. The opaque
    // black also explains why expected pixels have alpha 255.
    framework::clear_background({0, 0, 0, 1});
  }
  ~Target() {
    framework::set_default_camera();
    rt.destroy();
  }
  engine::Viewport viewport() const { return {0, 0, w, h}; }
  framework::Image pixels() const {
    // Drawing is queued; without the flush the texture would be read before the shapes are in it.
    framework::get_internal_gl().flush();
    return rt.texture.get_texture_data();
  }
};

// (x, y) with y counted from the top, over rows read back from the bottom.
Pixel at(const framework::Image& img, int x, int y) {
  const std::size_t row = img.height - 1 - static_cast<std::size_t>(y);
  const std::uint8_t* p = &img.bytes[(row * img.width + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Compares alpha as well as the colours; a difference of exactly tol still passes.
bool near_tol(Pixel p, Pixel want, int tol) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(p[i] - want[i]) > tol) return false;
  return true;
}
// A tolerance of 3 leaves room for rounding in the rasteriser. The two-argument form is what
// EXPECT_PRED2 calls.
bool near(Pixel p, Pixel want) { return near_tol(p, want, 3); }
std::string str(Pixel p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

constexpr Pixel kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

TEST(UiGl, RoundedRectGradientAndCroppedTexture) {
  REQUIRE_DISPLAY();
  in_window([] {
    TextPainter painter = support::must(TextPainter::create(read_font(kMain), std::nullopt), "font");
    {
      Target t(256, 256);
      Ui ui(painter, t.viewport());
      // In pixels, (u + 1) × 128, the square runs from 64 to 192 with corners of radius 32. Pixel
      // (67, 67) is inside the square but about 40 pixels from the corner's centre (96, 96), so
      // the rounding cuts it away.
      ui.fill_path(rounded_rect_path({-0.5f, -0.5f, 1, 1}, 0.25f), WHITE);
      const auto img = t.pixels();
      EXPECT_PRED2(near, at(img, 128, 128), kWhite);
      EXPECT_PRED2(near, at(img, 66, 128), kWhite);  // the straight left edge
      EXPECT_PRED2(near, at(img, 67, 67), kBlack);   // cut away by the corner
      EXPECT_PRED2(near, at(img, 60, 128), kBlack);  // outside
    }
    {
      Target t(256, 64);
      Ui ui(painter, t.viewport());
      // Colours are sampled at pixel centres, so the first pixel is already 0.5/256 of the way
      // along and not quite pure red.
      ui.fill_rect({-1, -0.25f, 2, 0.5f},
                   GradientShading::create({1, 0, 0, 1}, {0, 0, 1, 1}, {-1, 0}, {1, 0}));
      const auto img = t.pixels();
      EXPECT_PRED3(near_tol, at(img, 0, 32), (Pixel{254, 0, 1, 255}), 3) << str(at(img, 0, 32));
      EXPECT_PRED3(near_tol, at(img, 128, 32), (Pixel{127, 0, 128, 255}), 3) << str(at(img, 128, 32));
      EXPECT_PRED3(near_tol, at(img, 255, 32), (Pixel{1, 0, 254, 255}), 3) << str(at(img, 255, 32));
    }
    {
      // Green, red, blue, green: a square crop of its centre shows no green.
      const std::vector<std::uint8_t> strip{0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255};
      const framework::Texture2D tex = framework::Texture2D::from_rgba8(4, 1, strip);
      // Without blending between neighbouring texels the two halves keep their pure colours. The
      // crop keeps a quarter of the width, u from 0.375 to 0.625, which is half of the red texel
      // and half of the blue one.
      tex.set_filter(framework::FilterMode::Nearest);
      Target t(128, 128);
      Ui ui(painter, t.viewport());
      ui.fill_rect({-1, -1, 2, 2}, Shading(tex, Rect{-1, -1, 2, 2}, engine::ScaleType::CropCenter));
      const auto img = t.pixels();
      EXPECT_PRED2(near, at(img, 2, 64), (Pixel{255, 0, 0, 255})) << str(at(img, 2, 64));
      EXPECT_PRED2(near, at(img, 125, 64), (Pixel{0, 0, 255, 255})) << str(at(img, 125, 64));
      // Comes after pixels(), which has flushed the draw call that uses the texture.
      tex.destroy();
    }
  });
}

TEST(UiGl, ScissorOnTheWindowAndInATargetOfAnotherHeight) {
  REQUIRE_DISPLAY();
  in_window([] {
    TextPainter painter = support::must(TextPainter::create(read_font(kMain), std::nullopt), "font");
    {
      framework::Camera2D cam;
      cam.zoom = {1, -1280.0f / 720.0f};
      framework::set_camera(cam);
      framework::clear_background({0, 0, 0, 1});
      Ui ui(painter);
      // One unit is 640 pixels on this window, so the clip covers 640 × 360 pixels at the top
      // left, though the fill itself spans the whole width. The samples lie just inside and just
      // outside its edges.
      ui.scissor({-1, -0.5625f, 1, 0.5625f}, [](Ui& u) { u.fill_rect({-1, -1, 2, 2}, WHITE); });
      framework::get_internal_gl().flush();
      // Reads one pixel of the window itself, with y counted from the top; GL counts rows from the
      // bottom, hence the reversal.
      auto w = [](int x, int y) {
        std::array<std::uint8_t, 4> p{};
        window::gl::glReadPixels(x, 720 - 1 - y, 1, 1, window::gl::GL_RGBA, window::gl::GL_UNSIGNED_BYTE,
                                 p.data());
        return Pixel{p[0], p[1], p[2], p[3]};
      };
      EXPECT_PRED2(near, w(100, 100), kWhite) << str(w(100, 100));
      EXPECT_PRED2(near, w(639, 359), kWhite);
      EXPECT_PRED2(near, w(641, 100), kBlack);
      EXPECT_PRED2(near, w(100, 361), kBlack);
      framework::set_default_camera();
    }
    {
      Target t(256, 128);
      Ui ui(painter, t.viewport());
      // Here a unit is 128 pixels, so the clip is 128 × 64 at the target's top left. Placing its
      // rows by the window's 720 instead of the target's 128 would move it away from these
      // samples.
      ui.scissor({-1, -0.5f, 1, 0.5f}, [](Ui& u) { u.fill_rect({-1, -1, 2, 2}, WHITE); });
      const auto img = t.pixels();
      EXPECT_PRED2(near, at(img, 10, 10), kWhite) << str(at(img, 10, 10));
      EXPECT_PRED2(near, at(img, 127, 63), kWhite);
      EXPECT_PRED2(near, at(img, 129, 10), kBlack);
      EXPECT_PRED2(near, at(img, 10, 65), kBlack);
    }
  });
}

TEST(UiGl, TextStaysInsideItsMeasuredBoxAndTheCacheGrowsWithinOneDraw) {
  REQUIRE_DISPLAY();
  in_window([] {
    TextPainter painter = support::must(TextPainter::create(read_font(kMain), std::nullopt), "font");
    {
      Target t(512, 256);
      Ui ui(painter, t.viewport());
      const Rect r = ui.text("Hello, gl").pos(-0.5f, -0.1f).size(1.5f).draw();
      const auto img = t.pixels();
      // The limits start inside out, so the first lit pixel sets all four, and x1 stays −1 if
      // nothing was drawn. The threshold of 40 leaves out faint edge pixels.
      int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
          if (at(img, x, y)[0] > 40)
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      ASSERT_GE(x1, 0) << "nothing drawn";
      // The box in pixels: x = (u + 1) × 256, y = (v + 0.5) × 256.
      EXPECT_GE(x0, (r.x + 1) * 256 - 2);
      EXPECT_LE(x1, (r.x + r.w + 1) * 256 + 2);
      EXPECT_GE(y0, (r.y + 0.5f) * 256 - 2);
      EXPECT_LE(y1, (r.y + r.h + 0.5f) * 256 + 6);  // descenders may reach below the baseline box
      EXPECT_LT(x1 - x0, (r.w) * 256 + 4);
      // Staying inside the box is not enough: text cut short would pass that too, so the ink must
      // also fill nearly the whole measured width.
      EXPECT_GT(x1 - x0, (r.w) * 256 - 20);
    }
    {
      // 600 distinct CJK characters of 123 pixels overflow a 2048² cache.
      std::string text;
      // At 123 pixels square, 16 characters fit across 2048 and so at most 256 in the whole cache,
      // far fewer than 600.
      for (char32_t c = 0x4E00; c < 0x4E00 + 600; ++c) support::append_utf8(text, c);
      Target t(512, 256);
      Ui ui(painter, t.viewport());
      const std::uint32_t before = painter.cache_texture().raw.width;
      ui.text(text).pos(-1, -0.5f).size(6).draw();
      EXPECT_GT(painter.cache_texture().raw.width, before);
      const auto img = t.pixels();
      // The text starts at the target's top left corner, so this square shows the first character.
      // It was cached before the growth and must still be found afterwards.
      int lit = 0;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) lit += at(img, x, y)[0] > 128;
      EXPECT_GT(lit, 200) << "the first character, drawn from the grown cache";
    }
  });
}

TEST(UiGl, ShadowFallsBelowClipIsExactAndAnEmptySectorShowsNothing) {
  REQUIRE_DISPLAY();
  in_window([] {
    TextPainter painter = support::must(TextPainter::create(read_font(kMain), std::nullopt), "font");
    {
      Target t(256, 256);
      // On the black set by Target a dark shadow could not be seen, so the background is made
      // white.
      framework::clear_background({1, 1, 1, 1});
      Ui ui(painter, t.viewport());
      ui.shadow({-0.4f, -0.2f, 0.8f, 0.4f}, {0.05f, 0.05f, 1.0f});
      const auto img = t.pixels();
      // y = (v + 1) × 128: 0.25 below and above the rect's edges.
      const Pixel below = at(img, 128, static_cast<int>((0.25f + 1) * 128));
      const Pixel above = at(img, 128, static_cast<int>((-0.25f + 1) * 128));
      // The rectangle ends at v = ±0.2, so both samples, rows 160 and 96, lie 0.05 outside it. The
      // shadow is shifted downward, which makes the lower one clearly darker.
      EXPECT_LT(below[0], above[0] - 10) << str(below) << " " << str(above);
      EXPECT_LT(below[0], 230);
      EXPECT_PRED2(near, at(img, 128, 128), kWhite);  // none under the card itself
      EXPECT_PRED2(near, at(img, 128, 2), kWhite);    // nor far away
    }
    {
      Target t(256, 256);
      Ui ui(painter, t.viewport());
      const auto clip = clip_material();
      ASSERT_TRUE(clip);
      // The four values are edges, not a position and a size: left, top, right, bottom. In pixels
      // that is 64 to 192, so pixel 191 is still red and 192 is not; read as a width, 0.5 would
      // already end at 128.
      clip->set_uniform("rect", std::array<float, 4>{-0.5f, -0.5f, 0.5f, 0.5f});
      clip->set_uniform("radius", 0.0f);
      framework::gl_use_material(*clip);
      ui.fill_rect({-1, -1, 2, 2}, Color{1, 0, 0, 1});
      framework::gl_use_default_material();
      const auto img = t.pixels();
      EXPECT_PRED2(near, at(img, 64, 128), (Pixel{255, 0, 0, 255})) << str(at(img, 64, 128));
      EXPECT_PRED2(near, at(img, 63, 128), kBlack) << str(at(img, 63, 128));
      EXPECT_PRED2(near, at(img, 191, 64), (Pixel{255, 0, 0, 255}));
      EXPECT_PRED2(near, at(img, 192, 64), kBlack);
      EXPECT_PRED2(near, at(img, 128, 63), kBlack);
    }
    {
      const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
      const framework::Texture2D tex = framework::Texture2D::from_rgba8(1, 1, white);
      Target t(128, 128);
      Ui ui(painter, t.viewport());
      // Start and end angle are equal, so the sector has no area and no pixel may light up.
      ui.texture_sector(0, 0, 1, 1, {-1, -1, 2, 2}, tex);
      auto img = t.pixels();
      int lit = 0;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) lit += at(img, x, y)[0] > 8;
      EXPECT_EQ(lit, 0);
      const float pi = std::numbers::pi_v<float>;
      // Drawn over the same target without clearing, which works because the empty sector left
      // nothing. The full circle now covers pixel (100, 100), about 0.8 of the radius from the
      // centre.
      ui.texture_sector(0, 0, -pi, pi, {-1, -1, 2, 2}, tex);
      // The image read before is a copy, so it has to be fetched again to see the second sector.
      img = t.pixels();
      EXPECT_PRED2(near, at(img, 100, 100), kWhite) << str(at(img, 100, 100));
      EXPECT_FALSE(framework::get_context().quad_gl.get_pipeline());
      tex.destroy();
    }
  });
}

TEST(UiGl, TheSystemsDisplaysAreListedWithoutError) {
  REQUIRE_DISPLAY();
  platform::testing::XServerHold keeper;
  const auto& list = display_list();
  EXPECT_LE(list.size(), 10u);
  // Names count from 1, so index 0 is DISPLAY1. An empty list passes as well, since the loop then
  // checks nothing.
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].name, "DISPLAY" + std::to_string(i + 1));
    EXPECT_GT(list[i].width, 0u);
    EXPECT_GT(list[i].height, 0u);
  }
  // The same address on the second call means the list is kept and not collected into a new
  // object.
  EXPECT_EQ(&display_list(), &list);
}

}  // namespace

TEST(UiGl, TheOffsetPlotPaintsThroughTheUi) {
  REQUIRE_DISPLAY();
  in_window([] {
    TextPainter painter = support::must(TextPainter::create(read_font(kMain), std::nullopt), "font");
    Target t(256, 256);
    Ui ui(painter, t.viewport());
    UiPlotPainter plot(ui);
    // In pixels the rectangle fills rows and columns 0 to 128, so (64, 64) is red and (192, 64) is
    // not.
    plot.fill_rect({-1, -1, 1, 1}, {1, 0, 0, 1});
    const std::vector<framework::Vec2> line{{0, 0.5f}, {0.9f, 0.5f}};
    // The line runs along row 192 and is 0.05 × 128 = 6.4 pixels thick, so row 210 is clear of it.
    // It ends at x = 0.9, about pixel 243, which leaves pixel 250 black.
    plot.stroke_path(line, 0.05f, {0, 1, 0, 1});
    const auto img = t.pixels();
    EXPECT_PRED2(near, at(img, 64, 64), (Pixel{255, 0, 0, 255})) << str(at(img, 64, 64));
    EXPECT_PRED2(near, at(img, 192, 64), kBlack) << str(at(img, 192, 64));
    EXPECT_PRED2(near, at(img, 192, 192), (Pixel{0, 255, 0, 255})) << str(at(img, 192, 192));
    EXPECT_PRED2(near, at(img, 192, 210), kBlack) << str(at(img, 192, 210));
    EXPECT_PRED2(near, at(img, 250, 192), kBlack) << str(at(img, 250, 192));
  });
}
