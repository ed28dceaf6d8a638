// The song scene's side panels and backdrop read back from a real window: the mod
// switches' on and off faces, the player's own leaderboard row, the information
// captions' translucency over a known backdrop, and the built-in song's cover behind the
// main screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "service/data/data.h"
#include "app/scene/song/scene.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "engine/fs.h"
#include "framework/context.h"
#include "framework/image.h"
#include "framework/testing/pixels.h"
#include "platform/testing/x_server.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "ui/testing/ui_audio.h"
#include "ui/testing/ui_fixture.h"
#include "ui/ui.h"
#include "window/native/gl/gl_functions.h"

namespace {

using framework::testing::near_rgb;
using framework::testing::Pixel;
using framework::testing::rgb_text;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kAspect = static_cast<float>(kHeight) / kWidth;
constexpr framework::Color kBackdrop{0.8f, 0.4f, 0.2f, 1};

int px_of(float x) { return static_cast<int>((x + 1) / 2 * kWidth); }
int py_of(float y) { return static_cast<int>((y / kAspect + 1) / 2 * kHeight); }
Pixel at(float x, float y) { return framework::testing::window_pixel(px_of(x), py_of(y), kHeight); }
engine::SharedTexture solid(framework::Color c) {
  return engine::SharedTexture::from_image(framework::Image::gen_image_color(4, 4, c));
}
int brightness(Pixel p) { return p[0] + p[1] + p[2]; }

struct Readings {
  Pixel on{}, off{};
  Pixel own_row{}, other_row{};
  Pixel caption{};
  Pixel caption_want{};
  Pixel cover{}, cover_want{};
  std::vector<std::string> errors;
};

// The left middle of a switch's face, clear of its label.
framework::Vec2 switch_point(const ui::RectButton& b) {
  const auto& q = *b.quad;
  return {q[0].x + 0.015f, (q[0].y + q[3].y) / 2};
}

support::FrameTask<void> show(Readings* out) {
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
  double now = 10;
  engine::TimeManager clock = engine::TimeManager::manual([&now] { return now; });
  const auto frame = [&](tarvo::scene::SongScene& scene) {
    now += 1.0 / 60.0;
    if (auto r = scene.update(clock); !r) out->errors.push_back(r.error().one_line());
    ui::Ui ui(painter);
    if (auto r = scene.render(clock, ui); !r) out->errors.push_back(r.error().one_line());
    framework::get_internal_gl().flush();
  };
  const auto open = [&](tarvo::scene::SongScene& scene, tarvo::scene::SongPanel panel) {
    scene.panel = panel;
    scene.panel_time = static_cast<float>(now - 1.0);  // long since open
    frame(scene);
    frame(scene);
  };

  {
    tarvo::charts_view::ChartEntry entry;
    entry.info.name = "Song";
    entry.illustration = tarvo::page::Illustration::from_texture(solid(kBackdrop));
    tarvo::scene::SongScene scene(std::move(entry), "custom/gl", nullptr, {}, engine::config::Mods{},
                                  nullptr);
    scene.preview_task.reset();
    if (auto r = scene.enter(clock, std::nullopt); !r) out->errors.push_back(r.error().one_line());
    for (int i = 0; i < 40; ++i) frame(scene);  // past the opening fade

    // Autoplay on, Mirror off.
    scene.mods.bits = engine::config::Mods::AUTOPLAY;
    open(scene, tarvo::scene::SongPanel::Mods);
    const auto on = switch_point(scene.mod_switches.at(0).button.inner);
    const auto off = switch_point(scene.mod_switches.at(1).button.inner);
    out->on = at(on.x, on.y);
    out->off = at(off.x, off.y);
    co_await support::next_frame();

    // Three rows, the middle one the player's.
    scene.ldb_records.emplace();
    for (std::int32_t player : {1, 2, 3}) {
      tarvo::client::RankedRecord r;
      r.rank = static_cast<std::uint32_t>(player);
      r.record.player = player;
      r.record.score = 900000;
      scene.ldb_records->push_back({r, {}});
    }
    open(scene, tarvo::scene::SongPanel::Leaderboard);
    // A row's origin from its avatar button: the avatar of radius h/2 - 0.02 sits at x 0.18.
    const auto row_point = [&](std::size_t i) {
      const auto& q = *(*scene.ldb_records)[i].button.quad;
      return framework::Vec2{q[0].x - (0.18f - 0.05f) + 0.45f, q[0].y - (0.07f - 0.05f) + 0.02f};
    };
    out->own_row = at(row_point(1).x, row_point(1).y);
    out->other_row = at(row_point(0).x, row_point(0).y);
    co_await support::next_frame();

    // The first caption, "Name", at the content's top left; its brightest pixel is a
    // glyph's inside, white at 0.7 over the panel's backdrop.
    open(scene, tarvo::scene::SongPanel::Info);
    const float left = 1.04f - (tarvo::scene::panel_width(tarvo::scene::SongPanel::Info) + 0.04f);
    const float x0 = left + 0.03f, y0 = 0.03f - kAspect;
    Pixel best{};
    int best_px = 0;
    for (int py = py_of(y0); py < py_of(y0 + 0.04f); ++py)
      for (int px = px_of(x0); px < px_of(x0 + 0.1f); ++px) {
        const Pixel p = framework::testing::window_pixel(px, py, kHeight);
        if (brightness(p) > brightness(best)) {
          best = p;
          best_px = px;
        }
      }
    out->caption = best;
    const float x_local = (static_cast<float>(best_px) + 0.5f) / kWidth * 2 - 1 - left;
    const float gradient = 0.7f * (x_local + 0.2f) / (0.75f + 0.2f);
    const float under = 0.45f * (1 - 0.6f) * (1 - gradient);
    for (int c = 0; c < 3; ++c) {
      const float back = (c == 0 ? kBackdrop.r : c == 1 ? kBackdrop.g : kBackdrop.b) * under;
      out->caption_want[c] = static_cast<int>(std::lround((0.3f * back + 0.7f) * 255));
    }
    co_await support::next_frame();
  }

  // The built song's cover behind the main screen, dimmed to 0.45.
  engine::fs::init_assets();
  std::ifstream in(engine::fs::assets_folder() / "res/song/welcome/cover", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto image = framework::Image::from_file_with_format(bytes, std::nullopt);
  if (!image) {
    out->errors.push_back(image.error().one_line());
    co_return;
  }
  tarvo::charts_view::ChartEntry entry;
  entry.info.name = "";
  entry.source = tarvo::charts_view::ChartSource::Chapter;
  entry.illustration = tarvo::page::Illustration::from_texture(engine::SharedTexture::from_image(*image));
  tarvo::scene::SongScene scene(std::move(entry), ":welcome:ez", nullptr, {}, engine::config::Mods{},
                                nullptr);
  scene.preview_task.reset();
  if (auto r = scene.enter(clock, std::nullopt); !r) out->errors.push_back(r.error().one_line());
  for (int i = 0; i < 40; ++i) frame(scene);
  // A point left of the middle, clear of the texts and buttons; the window and the cover
  // share their shape, so the cover is drawn whole. Its pixels around the point, averaged.
  const float sx = -0.3f, sy = 0.1f;
  out->cover = at(sx, sy);
  const float u = (static_cast<float>(px_of(sx)) + 0.5f) / kWidth,
              v = (static_cast<float>(py_of(sy)) + 0.5f) / kHeight;
  const int ix = static_cast<int>(u * image->width), iy = static_cast<int>(v * image->height);
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = std::clamp(ix + dx, 0, image->width - 1), y = std::clamp(iy + dy, 0, image->height - 1);
        sum +=
            image->bytes[(static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x)) * 4 + c];
        ++n;
      }
    out->cover_want[c] = static_cast<int>(std::lround(sum / n * 0.45));
  }
  co_await support::next_frame();
}

TEST(SongTouchGl, SwitchesOwnRowCaptionsAndCover) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  platform::testing::XServerHold keeper;
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope(api.service_config());
  {
    auto data = tarvo::data::get_data_mut();
    data->config = {};
    data->config.offline_mode = true;
    tarvo::client::User me;
    me.id = 2;
    me.name = "me";
    data->me = me;
    data->charts.clear();
    tarvo::data::LocalChart chart;
    chart.local_path = "custom/gl";
    data->charts.push_back(chart);
    data->collection_uuids.clear();
  }
  support::Runtime runtime;
  auto guard = runtime.enter();
  window::Conf conf;
  conf.title = "song panels test";
  conf.width = kWidth;
  conf.height = kHeight;
  conf.hidden = true;
  Readings got;
  framework::run_main_window(conf, show(&got));
  ui::forget_materials_for_tests();
  framework::reset_global_context_for_tests();

  EXPECT_TRUE(got.errors.empty()) << got.errors.front();
  EXPECT_TRUE(near_rgb(got.on, {255, 255, 255, 255}, 2)) << rgb_text(got.on);
  EXPECT_TRUE(near_rgb(got.off, {42, 50, 60, 255}, 2)) << rgb_text(got.off);
  EXPECT_TRUE(near_rgb(got.own_row, {42, 50, 60, 255}, 3)) << rgb_text(got.own_row);
  EXPECT_FALSE(near_rgb(got.other_row, {42, 50, 60, 255}, 10)) << rgb_text(got.other_row);
  // A glyph's inside may miss full cover by a few per cent; never above the 0.7 ceiling
  // (0.6 or 0.8 would land some 25 away).
  for (int c = 0; c < 3; ++c) {
    EXPECT_LE(got.caption[c], got.caption_want[c] + 3)
        << rgb_text(got.caption) << " want " << rgb_text(got.caption_want);
    EXPECT_GE(got.caption[c], got.caption_want[c] - 10)
        << rgb_text(got.caption) << " want " << rgb_text(got.caption_want);
  }
  EXPECT_TRUE(near_rgb(got.cover, got.cover_want, 2))
      << rgb_text(got.cover) << " want " << rgb_text(got.cover_want);
}

}  // namespace
