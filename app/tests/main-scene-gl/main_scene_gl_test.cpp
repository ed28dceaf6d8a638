// The main scene drawn on a real (hidden) window into a target that is read back: the
// striped background over a grey stand-in picture, the back arrow's cut during a push and
// the title's band.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/scene/main.h"
#include "app/testing/gl_window.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "engine/ext/shared_texture.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/image.h"

namespace {

namespace tt = tarvo::testing;

constexpr int kW = 800;
constexpr int kH = 600;
constexpr float kA = static_cast<float>(kH) / kW;
// A middle grey leaves room above it, so a lighter stripe, a white arrow and white text can all be
// told from the background.
constexpr int kGrey = 128;
// A real time whose stripe phase, 40 × 0.025 = 1, is away from 0.
constexpr double kRealTime = 40;

std::vector<std::uint8_t> bold_font() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page draws nothing itself, so what is read back comes from the scene: its background, arrow
// and title.
class OnePage final : public tarvo::page::Page {
 public:
  explicit OnePage(std::string t) : title(std::move(t)) {}
  tarvo::page::Label label() override { return tarvo::page::Label(title); }
  support::Result<void> update(tarvo::page::SharedState&) override { return {}; }
  support::Result<bool> touch(const framework::Touch&, tarvo::page::SharedState&) override { return false; }
  support::Result<void> render(ui::Ui&, tarvo::page::SharedState&) override { return {}; }
  std::string title;
};

class MainSceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test's body from running, so no window is opened without a
    // display.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    (void)tt::test_data_folder();  // the data record the scene reads
  }
};

// Draws the scene once at scene time t into a fresh grey-cleared target and reads it back.
struct Drawn {
  framework::Image image;
  float title_h = 0;
  int w = kW, h = kH;
  tt::Pixel at(float x, float y) const {
    const int px = static_cast<int>((x + 1) / 2 * static_cast<float>(w));
    const int py = static_cast<int>(static_cast<float>(h) / 2 + y * static_cast<float>(w) / 2);
    const std::size_t row = image.height - 1 - static_cast<std::size_t>(py);
    const std::uint8_t* p = &image.bytes[(row * image.width + static_cast<std::size_t>(px)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

Drawn draw(tarvo::scene::MainScene& scene, double scene_time) {
  auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
  tt::GlTarget target(kW, kH, framework::Color{0, 0, 0, 1});
  // The clock starts now, so that at the real time kRealTime its scene time is scene_time.
  double real = kRealTime - scene_time;
  // The clock reads real by reference. For a scene time of 0.35 it is made at 39.65, and setting
  // real to 40 afterwards puts it 0.35 s in, while the real time the stripes use stays 40.
  auto clock = engine::TimeManager::manual([&] { return real; });
  real = kRealTime;
  EXPECT_TRUE(scene.enter(clock, target.rt));
  ui::Ui ui(painter, target.viewport());
  EXPECT_TRUE(scene.render(clock, ui));
  Drawn out{target.pixels()};
  // Measured with the bold painter at size 1.2, so the band test can place its rows by the title's
  // actual height.
  out.title_h = ui.text("L").size(1.2f).measure_using(ui::bold_painter_slot()).h;
  return out;
}

// Must be called with the GL context current, as it makes textures and a painter. The argument is
// the arrow's grey level: 255 makes it stand out, kGrey makes it vanish into the background.
std::unique_ptr<tarvo::scene::MainScene> make_scene(std::uint8_t arrow) {
  ui::install_bold_painter(support::must(ui::TextPainter::create(bold_font(), std::nullopt), "bold"));
  auto grey = engine::SharedTexture::from_image(framework::Image::gen_image_color(
      4, 4, framework::Color{kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1}));
  auto white = engine::SharedTexture::from_image(framework::Image::gen_image_color(
      4, 4, framework::Color{arrow / 255.0f, arrow / 255.0f, arrow / 255.0f, 1}));
  auto scene = std::make_unique<tarvo::scene::MainScene>(tarvo::page::SharedState{}, grey, white, nullptr,
                                                         engine::SharedTexture(), std::array<float, 2>{0, 0});
  tarvo::scene::forget_background_material_for_tests();
  return scene;
}

TEST_F(MainSceneGl, TheBackgroundIsStriped) {
  tt::in_gl_window([] {
    auto scene = make_scene(255);
    scene->push_page(std::make_unique<OnePage>(""));
    const Drawn d = draw(*scene, 0);
    // A stripe is 7 % of the way from the grey to white: 0.07 × 127 is 8.89, rounded to 9, so 137
    // against 128.
    const int light = kGrey + static_cast<int>(std::lround(0.07 * (255 - kGrey)));
    const float time = static_cast<float>(std::fmod(kRealTime * 0.025, 2 * M_PI));
    const float y = 0.1f;
    int stripes = 0, plain = 0;
    for (int px = 0; px < kW; ++px) {
      // Half a pixel is added to aim at the pixel's centre, which at() then cuts back to the same
      // px.
      const float x = (static_cast<float>(px) + 0.5f) / kW * 2 - 1;
      const float w = std::sin(0.66f) * y + std::cos(0.66f) * x - time;
      // Taking the floor keeps r between 0 and 0.02 for a negative w as well: -0.005 becomes
      // 0.015, which is plain, where fmod would have left it negative.
      const float r = w - 0.02f * std::floor(w / 0.02f);
      // Pixels on a band's edge may go either way.
      if (std::abs(r - 0.012f) < 0.002f || r < 0.001f || r > 0.019f) continue;
      const tt::Pixel p = d.at(x, y);
      const int want = r <= 0.012f ? light : kGrey;
      // A tolerance of 2 allows for rounding but is far less than the 9 levels between stripe and
      // plain.
      EXPECT_LE(std::abs(p[0] - want), 2) << "x " << x << " w mod 0.02 = " << r << ": " << p[0];
      (r <= 0.012f ? stripes : plain)++;
    }
    // Without these counts the loop could pass by skipping nearly every pixel or by meeting only
    // one kind.
    EXPECT_GT(stripes, 100);
    EXPECT_GT(plain, 100);
  });
}

TEST_F(MainSceneGl, TheArrowIsCutHalfwayThroughAPush) {
  tt::in_gl_window([] {
    auto scene = make_scene(255);
    scene->push_page(std::make_unique<OnePage>(""));
    // The second page gives the first something to be pushed over, and so a back arrow to draw.
    scene->push_page(std::make_unique<OnePage>(""));
    scene->shared.fader.start_at(0, false);
    // Half of the 0.7 s: p = 0.5, e = 1 − 0.5³ = 0.875, so the cut is 0.125 × 0.08 = 0.01.
    const Drawn d = draw(*scene, 0.35);
    // The arrow's square begins at -0.71 and is 0.08 high. With the cut of 0.01 it should show
    // from -0.70 down to -0.63.
    const float top = 0.04f - kA;
    const float cut = (1 - 0.875f) * 0.08f;
    const float x = -0.93f;
    // The samples lie 0.004, or 1.6 pixels, to either side of an edge, so rounding to a pixel
    // cannot move them across it.
    EXPECT_LT(d.at(x, top + cut - 0.004f)[0], 200) << "above the cut nothing of the arrow shows";
    EXPECT_GT(d.at(x, top + cut + 0.004f)[0], 250) << "below it the arrow does";
    EXPECT_GT(d.at(x, top + 0.076f)[0], 250);
    EXPECT_LT(d.at(x, top + 0.084f)[0], 200) << "the square ends at its bottom";
  });
}

TEST_F(MainSceneGl, TheTitleStaysInItsBand) {
  tt::in_gl_window([] {
    // The arrow is given the background's grey, which leaves the title as the only bright thing in
    // the rows searched.
    auto scene = make_scene(kGrey);
    scene->push_page(std::make_unique<OnePage>("Home"));
    scene->push_page(std::make_unique<OnePage>("MMMMMM"));
    scene->shared.fader.start_at(0, false);
    // q = 1.6 × 0.13125 / 0.7 = 0.3: the rising title is still a third of a line low.
    const Drawn d = draw(*scene, 0.13125);
    const float h = d.title_h;
    // The middle of the title's band, so b + h / 2 is its lower edge.
    const float b = 0.08f - kA;
    auto bright_row = [&](float y) {
      int n = 0;
      // A step of 0.002 is 0.8 pixels, so no column between the two ends is missed.
      for (float x = -0.87f; x < -0.2f; x += 0.002f)
        if (d.at(x, y)[0] > 200) ++n;
      return n;
    };
    EXPECT_GT(bright_row(b + h / 2 - 0.01f), 0) << "inside the band the title shows";
    // The title still sits low at this moment, so without the cut its lower part would be bright
    // in these rows.
    EXPECT_EQ(bright_row(b + h / 2 + 0.004f), 0) << "below the band it is cut off";
    EXPECT_EQ(bright_row(b + h / 2 + 0.02f), 0);
  });
}

}  // namespace
