// The unlock scene on a real GL context (Mesa under xvfb-run): the video's colour while it
// plays, and the dimmed blurred illustration in the moment before the game takes over.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/song/play.h"
#include "app/scene/unlock.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "framework/context.h"
#include "framework/testing/pixels.h"
#include "platform/testing/x_server.h"
#include "song-play/stand_in.h"
#include "ui/testing/ui_audio.h"
#include "ui/ui.h"
#include "window/native/gl/gl_functions.h"

namespace {

using framework::testing::Pixel;
using State = tarvo::scene::UnlockScene::State;

// A hidden window runs the play() coroutine, which steps the scenes frame by frame from the
// loading of a chart through its unlock video until the game scene is on top. On the way it reads
// one pixel during the video and one in the Blank3 state, and stores them in Readings. The test
// body prepares the chart and settings beforehand and checks the readings only after the window
// has closed.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

constexpr int kWidth = 640, kHeight = 360;

Pixel window_pixel(int x, int y) { return framework::testing::window_pixel(x, y, kHeight); }
using framework::testing::near_rgb;
using framework::testing::rgb_text;

struct Readings {
  // Empty when the state was never reached, so the test asserts presence before it dereferences
  // either one.
  std::optional<Pixel> playing, blank3;
  std::vector<std::string> errors;
  bool handed_over = false;
};

// The results go through a pointer to a caller's object, which has to outlive the coroutine; the
// coroutine's own locals are gone by the time the checks run.
support::FrameTask<void> play(Readings* out) {
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
  engine::config::Config config;
  config.adjust_time_new = false;
  roadtest::Road::Options options;
  options.config = config;
  std::shared_ptr<audio::testing::FakeHost> host =
      std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
          std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  options.root = [host]() -> std::unique_ptr<play::scene::Scene> {
    play::scene::GameEnv env;
    env.audio_host = host;
    env.judge_poller = false;
    auto future =
        tarvo::scene::load_game_future(57, "download/57", 0, tarvo::scene::PlayMode::Normal, nullptr, nullptr,
                                       std::nullopt, true, nullptr, std::move(env));
    if (!future) return nullptr;
    return std::make_unique<songtest::PlayStandIn>(std::move(*future));
  };
  roadtest::Road road(nullptr, nullptr, painter, std::move(options));
  int playing_frames = 0;
  // The limit turns a scene that never finishes into a failed handed_over check instead of an
  // endless run.
  for (int i = 0; i < 3000; ++i) {
    road.step();
    if (auto* unlock = road.top_as<tarvo::scene::UnlockScene>()) {
      // Some frames into the video, past its first 0.05 s of black.
      if (unlock->state() == State::Playing && ++playing_frames == 12) {
        // Submits the drawing queued so far, so that the pixel read sees this frame.
        framework::get_internal_gl().flush();
        out->playing = window_pixel(kWidth / 2, kHeight / 2);
      }
      // Only the first Blank3 frame is sampled; later ones leave the reading as it is.
      if (unlock->state() == State::Blank3 && !out->blank3) {
        framework::get_internal_gl().flush();
        out->blank3 = window_pixel(kWidth / 4, kHeight / 4);
      }
    }
    if (road.top_as<play::scene::GameScene>() != nullptr) {
      out->handed_over = true;
      break;
    }
    co_await support::next_frame();
  }
  out->errors = road.errors;
}

TEST(UnlockGl, TheVideoAndTheDimmedIllustration) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  platform::testing::XServerHold keeper;
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope(api.service_config());
  {
    auto data = tarvo::data::get_data_mut();
    data->config = {};
    data->respack_id = 0;
    data->me.reset();
  }
  // The chart and its video must be on disk before the window starts, because play() loads them by
  // this same path and id.
  songtest::write_road_chart("download/57", 57);
  support::testing::write_file(std::filesystem::path(*tarvo::charts_dir()) / "download/57/unlock.mp4",
                               support::testing::read_file(std::string(TARVO_TEST_DATA) + "/unlock.mkv"));
  support::Runtime runtime;
  auto guard = runtime.enter();
  window::Conf conf;
  conf.title = "unlock test";
  conf.width = kWidth;
  conf.height = kHeight;
  conf.hidden = true;
  Readings got;
  ui::REDUCED_MOTION = true;
  framework::run_main_window(conf, play(&got));
  ui::REDUCED_MOTION = false;
  ui::forget_materials_for_tests();
  framework::reset_global_context_for_tests();

  // The message is evaluated only when the check fails, which means the list has an entry for
  // front() to return.
  EXPECT_TRUE(got.errors.empty()) << got.errors.front();
  EXPECT_TRUE(got.handed_over);
  // The fixture's one colour, 0x3080c0, through the decoder's colour conversion.
  ASSERT_TRUE(got.playing);
  // The tolerance of 8 per channel leaves room for rounding in the video's colour conversion.
  EXPECT_TRUE(near_rgb(*got.playing, {0x30, 0x80, 0xc0, 255}, 8)) << rgb_text(*got.playing);
  // The blurred illustration (one colour, (0.2, 0.5, 0.8)) under black at 0.3.
  ASSERT_TRUE(got.blank3);
  // Black at 0.3 keeps 0.7 of each channel: 0.2 * 255 * 0.7 = 35.7, 0.5 * 255 * 0.7 = 89.25 and
  // 0.8 * 255 * 0.7 = 142.8, rounded to 36, 89 and 143.
  EXPECT_TRUE(near_rgb(*got.blank3, {36, 89, 143, 255}, 2)) << rgb_text(*got.blank3);
}

}  // namespace
