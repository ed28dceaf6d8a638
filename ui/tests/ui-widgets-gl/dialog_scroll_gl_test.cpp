// The dialog and the masked scroll view on a real (hidden) window with Mesa: what they
// leave in the pixels of a render target.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "framework/testing/gl_window.h"
#include "ui/dialog.h"
#include "ui/scroll.h"
#include "ui/text.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "support/error.h"
#include "ui/testing/fonts.h"

namespace {

using framework::Rect;
using framework::Vec2;
using namespace ui;
using Pixel = std::array<int, 4>;

TextPainter make_painter() {
  return support::must(TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
}

// A render target seen in UI units (x from −1 to 1, y from −h/w to h/w downward), cleared
// to black, and its pixels read back with y counted from the top.
class Target {
 public:
  Target(int width, int height) : rt_(framework::render_target(width, height)), w_(width), h_(height) {
    framework::Camera2D cam;
    cam.zoom = {1, -static_cast<float>(w_) / static_cast<float>(h_)};
    cam.render_target = rt_;
    framework::set_camera(cam);
    framework::clear_background({0, 0, 0, 1});
  }
  ~Target() {
    framework::set_default_camera();
    rt_.destroy();
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  engine::Viewport viewport() const { return {0, 0, w_, h_}; }
  void read() {
    framework::get_internal_gl().flush();
    image_ = rt_.texture.get_texture_data();
  }
  Pixel at(int x, int y) const {
    const std::size_t row = image_.height - 1 - static_cast<std::size_t>(y);
    const std::uint8_t* p = &image_.bytes[(row * image_.width + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // The pixel under a point in UI units.
  Pixel at_ui(float x, float y) const { return at(column(x), row(y)); }
  // One UI unit is half the target's width in pixels.
  int column(float x) const { return static_cast<int>((x + 1) * static_cast<float>(w_) / 2); }
  int row(float y) const { return static_cast<int>((y + aspect()) * static_cast<float>(w_) / 2); }
  float aspect() const { return static_cast<float>(h_) / static_cast<float>(w_); }

 private:
  framework::RenderTarget rt_;
  int w_, h_;
  framework::Image image_;
};

bool bright(Pixel p) { return p[0] > 160 && p[1] > 160 && p[2] > 160; }
// Colour channels only: blending over the cleared target leaves the alpha channel partial.
bool near(Pixel p, Pixel want, int tol = 3) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > tol) return false;
  return true;
}
std::string str(Pixel p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

TEST(DialogGl, AnErrorDialogDrawsItsThreeCausesLineByLine) {
  framework::testing::in_first_frame([] {
    TextPainter painter = make_painter();
    support::Error error("the disk is full");
    error.context("writing the chart");
    error.context("saving the library");
    error.context("import failed");
    Dialog dialog = Dialog::error(error);
    ASSERT_EQ(dialog.message,
              "import failed\n\nCaused by:\n    0: saving the library\n    1: writing the chart\n    2: the "
              "disk is full");

    Target target(1280, 720);
    {
      Ui ui(painter, target.viewport());
      dialog.render(ui, 0);
    }
    target.read();

    // The screen around the panel is dimmed black; the panel is slate.
    EXPECT_TRUE(near(target.at(10, 10), {0, 0, 0, 255})) << str(target.at(10, 10));
    const Rect panel = *dialog.panel_rect;
    EXPECT_TRUE(near(target.at_ui(panel.x + 0.01f, panel.y + panel.h / 2), {42, 50, 60, 255}))
        << str(target.at_ui(panel.x + 0.01f, panel.y + panel.h / 2));

    // The message as drawn: six lines, the second blank; the three cause lines indented
    // past "Caused by:", each holding its own text.
    ASSERT_TRUE(dialog.message_button.quad);
    const auto& q = *dialog.message_button.quad;
    const float top = q[0].y, line = (q[2].y - q[0].y) / 6;
    const int x0 = target.column(panel.x), x1 = target.column(panel.x + panel.w);
    struct Band {
      int count = 0;
      int left = 1 << 20;
      std::vector<int> columns;  // how many bright pixels each column holds
    };
    std::vector<Band> bands(6);
    for (int i = 0; i < 6; ++i) {
      Band& b = bands[static_cast<std::size_t>(i)];
      b.columns.assign(static_cast<std::size_t>(x1 - x0), 0);
      const int y0 = target.row(top + line * (static_cast<float>(i) + 0.15f));
      const int y1 = target.row(top + line * (static_cast<float>(i) + 0.85f));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (bright(target.at(x, y))) {
            ++b.count;
            ++b.columns[static_cast<std::size_t>(x - x0)];
            b.left = std::min(b.left, x);
          }
    }
    for (std::size_t i : {0u, 2u, 3u, 4u, 5u}) EXPECT_GT(bands[i].count, 40) << "line " << i << " is empty";
    EXPECT_EQ(bands[1].count, 0) << "the blank line holds text";
    Ui measure(painter, target.viewport());
    const float indent = measure.text("    ").size(0.5f).measure().w * 1280 / 2;
    for (std::size_t i : {3u, 4u, 5u}) {
      EXPECT_GT(bands[i].left - bands[2].left, indent * 0.7f) << "cause " << i - 3 << " is not indented";
      EXPECT_LT(bands[i].left - bands[2].left, indent * 1.5f + 20) << "cause " << i - 3;
      for (std::size_t k : {3u, 4u, 5u})
        if (k != i) {
          EXPECT_NE(bands[i].columns, bands[k].columns) << "causes " << i - 3 << " and " << k - 3;
        }
    }
    // The two buttons along the bottom: white faces.
    for (const ShadowButton& b : dialog.button_states) {
      const auto& bq = *b.inner.quad;
      EXPECT_TRUE(near(target.at_ui(bq[0].x + 0.01f, bq[0].y + 0.01f), {255, 255, 255, 255}));
    }
  });
}

TEST(ScrollGl, MaskedScrollsClipToTheirOwnRectangles) {
  framework::testing::in_first_frame([] {
    TextPainter painter = make_painter();
    Target target(256, 256);  // UI y runs from -1 to 1
    Scroll left, right;
    for (Scroll* s : {&left, &right}) {
      s->clip = ClipMode::Shader;
      s->set_size(0.5f, 0.5f);
      s->y_scroller.offset = 0.2f;
    }
    {
      Ui ui(painter, target.viewport());
      // Content far larger than either view; without the mask it would cover the target.
      const auto content = [](Ui& u) {
        u.fill_rect({-2, -2, 4, 4}, WHITE);
        return Vec2{4, 4};
      };
      ui.with(Mat3::translation(-0.75f, -0.25f), [&](Ui& u) { left.render(u, content); });
      ui.with(Mat3::translation(0.25f, -0.25f), [&](Ui& u) { right.render(u, content); });
    }
    target.read();
    struct Probe {
      float x, y;
      bool white;
    };
    for (const Probe& p : std::vector<Probe>{{-0.5f, 0, true},
                                             {-0.74f, -0.24f, true},
                                             {-0.8f, 0, false},
                                             {-0.5f, 0.3f, false},
                                             {0, 0, false},
                                             {0.5f, 0, true},
                                             {0.5f, -0.3f, false},
                                             {0.8f, 0, false}}) {
      const Pixel got = target.at_ui(p.x, p.y);
      EXPECT_TRUE(near(got, p.white ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255}))
          << "at (" << p.x << ", " << p.y << "): " << str(got);
    }
  });
}

}  // namespace
