// The served event page drawn on a real window under the test X server: its colours,
// picture and title read back from an off-screen target, and its turned button clicked
// with XTest on a visible window.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "service/testing/fake_service.h"
#include "app/testing/gl_window.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "app/uml/elements.h"
#include "app/uml/ui_canvas.h"
#include "app/uml/uml.h"
#include "framework/context.h"
#include "platform/testing/x_input.h"
#include "platform/testing/x_server.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "ui/frame_input.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "uml-elements/page_files.h"
#include "window/conf.h"
#include "support/testing/eventually.h"

namespace {

namespace tt = tarvo::testing;
using namespace tarvo::uml;
using framework::Color;

constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};
// The page is drawn at half size, its origin at (-0.6, -0.7).
constexpr float kScale = 0.5f, kLeft = -0.6f, kTop = -0.7f;

ui::Mat3 page_placement() { return ui::Mat3::translation(kLeft, kTop) * ui::Mat3::scale(kScale, kScale); }
framework::Vec2 on_screen(float x, float y) { return {kLeft + kScale * x, kTop + kScale * y}; }

// Blue on the left half, yellow on the right.
framework::Image two_colour_picture() {
  framework::Image img = framework::Image::gen_image_color(64, 32, {0, 0, 1, 1});
  for (std::size_t y = 0; y < img.height; ++y)
    for (std::size_t x = 32; x < img.width; ++x) {
      std::uint8_t* p = &img.bytes[(y * img.width + x) * 4];
      p[0] = 255, p[1] = 255, p[2] = 0, p[3] = 255;
    }
  return img;
}

bool wait_for_jobs(const Uml& doc) {
  return support::testing::eventually([&] { return jobs_settled(doc); });
}

class UmlGl : public ::testing::Test {
 protected:
  UmlGl() : scope(api.service_config()) {
    api.route("GET", "/img/banner.png",
              tt::FakeAnswer(200, umltest::png_of(dir.path(), two_colour_picture()), "image/png"));
    api.route("GET", "/tarvo-api/collection/3",
              tt::FakeAnswer(200, umltest::collection_json(3, {21, 22, 23})));
  }
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  }
  Uml parse() {
    PageElements factory(std::make_shared<tarvo::icons::Icons>(), {});
    return support::must(Uml::parse(umltest::event_page(api.origin()), factory), "page");
  }
  // One frame of the page over `ui`, placed at half size.
  support::Result<ContentSize> draw(Uml& doc, ui::Ui& ui, float t) {
    ui.transform = page_placement();
    UiCanvas canvas(ui);
    const PageVar vars[] = {{"t", t}, {"o", 0}, {"top", 0}, {"joined", -1}};
    return doc.render(canvas, t, t, vars);
  }

  support::testing::TempDir dir;
  tt::FakeService api;
  tt::ServiceScope scope;
  support::Runtime runtime;
  support::Runtime::EnterGuard enter = runtime.enter();
};

TEST_F(UmlGl, ColoursPictureAndTitleLandWhereThePageSays) {
  tt::in_gl_window([&] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    Uml doc = parse();
    ASSERT_TRUE(wait_for_jobs(doc));
    tt::GlTarget target(800, 600, kClear);
    {
      ui::Ui ui(painter, target.viewport());
      ASSERT_TRUE(draw(doc, ui, 1));
    }
    const framework::Image img = target.pixels();
    auto at = [&](float x, float y) {
      const auto p = on_screen(x, y);
      return target.at_ui(img, p.x, p.y);
    };
    EXPECT_TRUE(tt::near_colour(at(0.25f, 0.6f), 255, 0, 0)) << "plain rect";
    EXPECT_TRUE(tt::near_colour(at(0.65f, 0.6f), 0, 255, 0)) << "rounded rect";
    // Two pixels in from the rounded rect's corner lie outside its arc.
    EXPECT_TRUE(tt::near_colour(at(0.51f, 0.51f), 51, 102, 153)) << "rounded corner";
    EXPECT_TRUE(tt::near_colour(at(0.51f, 0.6f), 0, 255, 0)) << "rounded edge";
    EXPECT_TRUE(tt::near_colour(at(1.0f, 0.6f), 0, 0, 255)) << "picture, left half";
    EXPECT_TRUE(tt::near_colour(at(1.2f, 0.6f), 255, 255, 0)) << "picture, right half";

    // The title's ink lies inside the rectangle it reported, and there is some.
    const Rect title = std::get<Rect>(support::must(doc.get_var("bold"), "title"));
    int inside = 0, outside = 0;
    const float margin = 0.03f, px = 0.005f;  // one pixel is 0.005 page units here
    for (float y = title.y - margin; y < title.y + title.h + margin; y += px / 2) {
      for (float x = title.x - margin; x < title.x + title.w + margin; x += px / 2) {
        const auto p = at(x, y);
        const bool ink = std::abs(p[0] - 51) > 8 || std::abs(p[1] - 102) > 8 || std::abs(p[2] - 153) > 8;
        if (!ink) continue;
        const bool in = x >= title.x - 2 * px && x <= title.x + title.w + 2 * px && y >= title.y - 2 * px &&
                        y <= title.y + title.h + 2 * px;
        (in ? inside : outside)++;
      }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
  });
}

// What the clicks did, seen from the window thread.
struct Clicks {
  std::optional<std::string> after_outside;
  std::optional<std::string> after_inside;
  bool outside_consumed = false;
  bool ran = false;
};

// Window pixels of a page point on the 640 × 480 window.
std::pair<int, int> pixel_of(float x, float y) {
  const auto p = on_screen(x, y);
  return {static_cast<int>(std::lround((p.x + 1) * 320)), static_cast<int>(std::lround(240 + p.y * 320))};
}

support::FrameTask<void> click_routine(Clicks* clicks, Uml* doc) {
  auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
  platform::testing::XInput input;
  const std::uint64_t win = framework::get_quad_context().display().native_window_id();
  // The bar turns about (0.4, 1.45): its unturned right end is off the turned bar, a point
  // on the turned bar is far from the unturned one.
  const auto outside = pixel_of(0.54f, 1.45f);
  const auto inside = pixel_of(0.4f + 0.12f * std::cos(0.6f), 1.45f + 0.12f * std::sin(0.6f));
  std::optional<std::string> action;
  for (int frame = 0; frame < 300; ++frame) {
    ui::collect_frame_input();
    {
      ui::Ui ui(painter);
      ui.transform = page_placement();
      UiCanvas canvas(ui);
      const float t = static_cast<float>(frame) / 60;
      const PageVar vars[] = {{"t", t}, {"o", 0}, {"top", 0}, {"joined", -1}};
      (void)doc->render(canvas, t, t, vars);
    }
    for (const auto& touch : ui::current_touches()) {
      auto consumed = doc->touch(touch, 0, 0, action);
      if (consumed && *consumed && frame < 40) clicks->outside_consumed = true;
    }
    if (frame == 10) input.point_into(win, outside.first, outside.second);
    if (frame == 15) input.button(1, true);
    if (frame == 20) input.button(1, false);
    if (frame == 35) clicks->after_outside = action.value_or("<none>");
    if (frame == 40) input.point_into(win, inside.first, inside.second);
    if (frame == 45) input.button(1, true);
    if (frame == 50) input.button(1, false);
    if (frame > 55 && action) break;
    co_await support::next_frame();
  }
  clicks->after_inside = action.value_or("<none>");
  clicks->ran = true;
}

TEST_F(UmlGl, AClickHitsTheTurnedButtonNotWhereItWouldBeUnturned) {
  Clicks clicks;
  {
    Uml doc = parse();
    platform::testing::XServerHold keeper;
    window::Conf conf;
    conf.title = "event page clicks";
    conf.width = 640;
    conf.height = 480;
    framework::run_main_window(conf, click_routine(&clicks, &doc));
    ui::forget_materials_for_tests();
  }
  framework::reset_global_context_for_tests();
  ASSERT_TRUE(clicks.ran);
  EXPECT_EQ(clicks.after_outside, "<none>");
  EXPECT_FALSE(clicks.outside_consumed);
  EXPECT_EQ(clicks.after_inside, "exit");
}

}  // namespace
