/*
 * Runs chart videos made from small clips through a real GL frame and checks their plane textures,
 * timing, colours and clean-up. Each test builds its video from a clip's bytes inside
 * in_first_frame and drives it by calling update with chart times. Pictures come from a decoder
 * thread, so tests that need one first poll update until an upload has happened. The colour test
 * then compares a drawn pixel with values worked out from the decoder's own output.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "framework/testing/gl_window.h"
#include "chart/core/video.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/quad_gl.h"
#include "framework/texture.h"

namespace {

using namespace std::chrono_literals;
using chart::core::Video;
using framework::testing::in_first_frame;

std::vector<std::uint8_t> fixture(const char* name) {
  // The decoder's fixtures, beside the video library.
  const auto root = std::filesystem::path(TARVO_TEST_DATA).parent_path().parent_path().parent_path();
  std::ifstream in(root / "video/tests/data" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Video make(const char* name, double start = 0.0) {
  auto v = Video::create(fixture(name), start, engine::ScaleType::Fit, chart::core::AnimFloat::fixed(1.0f),
                         chart::core::AnimFloat::fixed(0.0f));
  // ASSERT cannot be used in a function that returns a value, so a failed creation is reported
  // here with its message before value() is reached.
  EXPECT_TRUE(v) << (v ? "" : v.error().message());
  return std::move(v).value();
}

// Updates at chart time t until a picture is uploaded (bounded for slow machines).
bool wait_for_picture(Video& v, double t) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    EXPECT_TRUE(v.update(t));
    if (v.uploads() > 0) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

}  // namespace

TEST(VideoGl, OddSizesGiveHalfSizedChromaAndUpload) {
  in_first_frame([] {
    Video v = make("odd.mkv");
    EXPECT_EQ(v.tex_y().raw.width, 101u);
    EXPECT_EQ(v.tex_y().raw.height, 75u);
    for (auto t : {v.tex_u(), v.tex_v()}) {
      // Chroma has half the size, rounded up so that the odd last column and row are covered: (101
      // + 1) / 2 = 51 and (75 + 1) / 2 = 38.
      EXPECT_EQ(t.raw.width, 51u);
      EXPECT_EQ(t.raw.height, 38u);
    }
    EXPECT_FALSE(v.has_picture());
    ASSERT_TRUE(wait_for_picture(v, 0.0));
    EXPECT_TRUE(v.has_picture());
  });
}

TEST(VideoGl, UpdatesOnlyWithinItsTimeAndSteersByPicture) {
  in_first_frame([] {
    Video v = make("tiny30.mkv", 10.0);
    EXPECT_DOUBLE_EQ(v.duration(), 3.0);
    EXPECT_DOUBLE_EQ(v.frame_interval(), 1.0 / 30.0);
    // The clip starts at 10 s and lasts 3 s. 13.0 is its end and already outside, so the index
    // stays at -1, no picture asked for.
    for (double t : {9.9, 13.0, 20.0}) {
      ASSERT_TRUE(v.update(t));
      EXPECT_EQ(v.last_frame_index(), -1) << t;
    }
    ASSERT_TRUE(v.update(10.0));
    EXPECT_EQ(v.last_frame_index(), 0);
    ASSERT_TRUE(v.update(10.5));
    // (10.5 - 10) * 30 pictures a second = 15.
    EXPECT_EQ(v.last_frame_index(), 15);
    v.rewind();
    EXPECT_TRUE(v.has_picture());
    ASSERT_TRUE(v.update(10.5));
    EXPECT_EQ(v.last_frame_index(), 15);
  });
  // Streams without a usable rate show 30 pictures a second.
  EXPECT_DOUBLE_EQ(chart::core::frame_interval_of({0, 1}), 1.0 / 30.0);
  EXPECT_DOUBLE_EQ(chart::core::frame_interval_of({30, 0}), 1.0 / 30.0);
  EXPECT_DOUBLE_EQ(chart::core::frame_interval_of({25, 1}), 0.04);
}

TEST(VideoGl, TheMaterialTurnsTheDecodedPlanesIntoColour) {
  in_first_frame([] {
    Video v = make("solid.mkv");
    ASSERT_TRUE(wait_for_picture(v, 0.0));
    std::array<std::uint8_t, 3> yuv{};
    {
      auto& out = v.decoder().output();
      // The decoder thread shares this output, so the samples are copied under the lock, which the
      // end of the block releases before any drawing.
      std::lock_guard lock(out.lock);
      for (int p = 0; p < 3; ++p) yuv[p] = out.frame->data[p][0];
    }
    using namespace framework;
    RenderTarget rt = render_target(16, 16);
    Camera2D cam;
    // A zoom of 2/16 maps 16 units to the full width of clip space, and the target (8, 8) puts the
    // square's middle at its centre.
    cam.zoom = {2.0f / 16, 2.0f / 16};
    cam.target = {8, 8};
    cam.render_target = rt;
    set_camera(cam);
    clear_background(BLACK);
    gl_use_material(v.material());
    DrawTextureParams fill;
    fill.dest_size = Vec2{16, 16};
    draw_texture_ex(v.tex_y(), 0, 0, WHITE, fill);
    gl_use_default_material();
    // Draws are batched, so they must be flushed before the pixels are read back.
    get_internal_gl().flush();
    const Image img = rt.texture.get_texture_data();
    set_default_camera();
    rt.destroy();

    // Luma is in the limited range: a sample of 16 gives about 0 and 235 about 1. Results can fall
    // slightly outside 0 to 1, hence the clamp below.
    const double y = 1.1643 * (yuv[0] / 255.0 - 0.0625);
    const double u = yuv[1] / 255.0 - 0.5;
    const double w = yuv[2] / 255.0 - 0.5;
    const double want[3] = {y + 1.402 * w, y - 0.344 * u - 0.714 * w, y + 1.772 * u};
    const std::uint8_t* px = &img.bytes[(8 * img.width + 8) * 4];
    for (int c = 0; c < 3; ++c) {
      const double expected = std::clamp(want[c], 0.0, 1.0) * 255.0;
      EXPECT_NEAR(px[c], expected, 2.0) << "channel " << c;
    }
    EXPECT_EQ(px[3], 255);
  });
}

TEST(VideoGl, TheDropStopsTheDecoderAndRemovesTheFile) {
  in_first_frame([] {
    std::filesystem::path path;
    {
      Video v = make("tiny30.mkv");
      path = v.path();
      EXPECT_TRUE(std::filesystem::exists(path));
      EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
      ASSERT_TRUE(wait_for_picture(v, 0.0));
      // The thread now waits ahead of its target; the drop must wake and join it.
    }
    EXPECT_FALSE(std::filesystem::exists(path));
  });
}
