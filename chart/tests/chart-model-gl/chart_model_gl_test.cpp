/*
 * Runs the chart model inside a real GL frame to check that update passes res.time on to videos
 * and to the chart's own effects, and that render draws a video into the chart target. Each test
 * fills a ChartExtra, moves it into a ChartModel and then works through chart.extra. A video's
 * picture may need several updates to arrive, so those tests repeat update until something was
 * uploaded or ten seconds have passed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "framework/testing/gl_window.h"
#include "chart/core/chart.h"
#include "chart/core/effect.h"
#include "chart/core/render.h"
#include "chart/core/resource.h"
#include "chart/core/video.h"
#include "chart/testing/resource.h"
#include "framework/camera.h"
#include "framework/image.h"

using namespace chart::core;
using namespace std::chrono_literals;

namespace {

std::vector<std::uint8_t> fixture(const char* name) {
  // The decoder's fixtures, beside the video library.
  const auto root = std::filesystem::path(TARVO_TEST_DATA).parent_path().parent_path().parent_path();
  std::ifstream in(root / "video/tests/data" / name, std::ios::binary);
  // A file that cannot be opened gives an empty vector here rather than an error.
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The chart's update hands its time to every video: a video starting at 0.5 s shows the
// picture 0.25 s in at chart time 0.75 (at 0.2 it would show none).
TEST(ChartModelGl, UpdateMovesVideosToTheChartTime) {
  framework::testing::in_first_frame([] {
    auto v = Video::create(fixture("tiny30.mkv"), 0.5, engine::ScaleType::Fit, AnimFloat::fixed(1.0f),
                           AnimFloat::fixed(0.0f));
    ASSERT_TRUE(v) << v.error().message();
    ChartExtra extra;
    extra.videos.emplace_back(std::make_unique<Video>(std::move(*v)), VideoAttach{.line = 0});
    // One line, so that index 0 in the video's attachment exists.
    std::vector<JudgeLine> lines(1);
    ChartModel chart(0.0f, std::move(lines), BpmList(), ChartSettings{}, std::move(extra), HitSoundMap());
    Resource res = chart::testing::test_resource();
    // Taken from chart.extra because the local extra has been moved from.
    Video& video = *chart.extra.videos[0].video;

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (video.uploads() == 0 && std::chrono::steady_clock::now() < deadline) {
      res.time = 0.75;
      chart.update(res);
      std::this_thread::sleep_for(5ms);
    }
    // The loop also ends at the deadline, so this tells a late picture from a wrong one. The index
    // expected below is (0.75 - 0.5) x 30 = 7.5, and 6 to 9 are accepted.
    EXPECT_GT(video.uploads(), 0u);
    EXPECT_TRUE(video.has_picture());
    // 0.25 s into a 30 fps video.
    EXPECT_NEAR(static_cast<double>(video.last_frame_index()), 7.5, 1.5);
    EXPECT_EQ(chart.extra.videos[0].attach->line, 0u);
  });
}

// The chart's own effects follow the chart time; the global ones are the game scene's to
// move.
TEST(ChartModelGl, UpdateMovesTheChartsEffects) {
  framework::testing::in_first_frame([] {
    auto own = Effect::create(0, 10, *preset_shader("grayscale"), {}, false);
    // Differs from the other effect only in the last argument and in the list it goes into.
    auto global = Effect::create(0, 10, *preset_shader("grayscale"), {}, true);
    ASSERT_TRUE(own && global);
    ChartExtra extra;
    extra.effects.push_back(std::move(*own));
    extra.global_effects.push_back(std::move(*global));
    ChartModel chart(0.0f, {}, BpmList(), ChartSettings{}, std::move(extra), HitSoundMap());
    Resource res = chart::testing::test_resource();
    // Lies inside the effects' span from 0 to 10, so the chart's own one must become active.
    res.time = 2.5;
    chart.update(res);
    EXPECT_EQ(chart.extra.effects[0].time, 2.5);
    EXPECT_TRUE(chart.extra.effects[0].is_active());
    EXPECT_FALSE(chart.extra.global_effects[0].time == 2.5);
  });
}

// A video without a line fills the chart area with its picture.
TEST(ChartModelGl, AVideoIsDrawnOverTheChartArea) {
  framework::testing::in_first_frame([] {
    // 0.3 s of the colour (48, 128, 192).
    auto v = Video::create(fixture("solid.mkv"), 0.0, engine::ScaleType::Fit, AnimFloat::fixed(1.0f),
                           AnimFloat::fixed(0.0f));
    ASSERT_TRUE(v) << v.error().message();
    ChartExtra extra;
    extra.videos.emplace_back(std::make_unique<Video>(std::move(*v)), std::nullopt);
    ChartModel chart(0.0f, {}, BpmList(), ChartSettings{}, std::move(extra), HitSoundMap());
    Resource res = chart::testing::test_resource();
    // Has to come before the drawing, which takes its render target from chart_target.
    ASSERT_TRUE(res.update_size({0, 0, 320, 180}));
    Video& video = *chart.extra.videos[0].video;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (video.uploads() == 0 && std::chrono::steady_clock::now() < deadline) {
      res.time = 0.1;
      chart.update(res);
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(video.has_picture());

    // Text and circles are swallowed, so they cannot cover the video's pixels.
    struct : ChartUi {
      void draw_text(const Text&) override {}
      void fill_circle(float, float, float, framework::Color) override {}
    } ui;
    res.camera.render_target = res.chart_target->target;
    // Set before the clear so that the black goes into the chart target. A spot the video leaves
    // uncovered then reads about 0 and fails.
    framework::set_camera(res.camera);
    framework::clear_background(framework::Color{0, 0, 0, 1});
    chart.render(ui, res);
    // Queued draws must reach the texture before it is read back.
    framework::get_internal_gl().flush();
    framework::set_default_camera();

    const framework::Image picture = res.chart_target->target.texture.get_texture_data();
    const std::size_t w = picture.width, h = picture.height;
    // The centre and two points an eighth in from opposite corners; at 320 by 180 these are (160,
    // 90), (40, 22) and (280, 158).
    for (auto [x, y] : {std::pair{w / 2, h / 2}, std::pair{w / 8, h / 8}, std::pair{w - w / 8, h - h / 8}}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      const std::uint8_t* p = &picture.bytes[(y * w + x) * 4];
      EXPECT_NEAR(p[0], 48, 12);
      EXPECT_NEAR(p[1], 128, 12);
      EXPECT_NEAR(p[2], 192, 12);
    }
    // Releases the target while still inside the frame.
    res.chart_target.reset();
  });
}
