// The preview job (a local chart's excerpt, an online chart's preview file) and the player's
// parameters, heard through a manager whose output the test mixes itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/scene/song/preview.h"
#include "audio/manager.h"
#include "fixture.h"

namespace {

using namespace cftest;

// Checks how a preview clip is loaded and how loud it is played. Loading runs as a job on the
// fixture's runtime, from a chart folder or the fake service, and the clip is measured by its
// frame count. For playback, a backend hands the mixer setup to the test, which renders a block
// itself and reads the gain off the samples, with no sound device involved.
class Preview : public ChartFiles {};

TEST_F(Preview, ALocalChartPlaysItsRangeOrFifteenSecondsClampedToTheEnd) {
  struct Case {
    const char* what;
    double music;
    std::string extra;
    double seconds;
  };
  // The lengths follow from the range: 6 - 2 = 4 s; 5 + 15 = 20 s fits into 30 s, so 15 s; 12 - 5
  // = 7 s, as the music ends first.
  const Case cases[] = {
      {"start and end", 30, "previewStart: 2\npreviewEnd: 6\n", 4},
      {"no end: 15 s", 30, "previewStart: 5\n", 15},
      {"no end, clamped to the music", 12, "previewStart: 5\n", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_chart("custom/p", info_yml("p", c.extra), c.music);
    // An id is passed as well, but the local path wins, which the empty request list confirms.
    auto clip = run(tarvo::scene::load_preview_clip("custom/p", 3));
    ASSERT_TRUE(clip.has_value()) << clip.error().one_line();
    EXPECT_EQ(clip->frame_count(), std::size_t(c.seconds * kRate));
    EXPECT_TRUE(api.requests().empty()) << "a local chart asks nothing of the service";
  }
}

TEST_F(Preview, AnOnlineChartPlaysTheServicesPreviewWhole) {
  std::string record = tarvo::testing::chart_record_json(21, "online");
  const std::string from = "https://s/p.ogg";
  record.replace(record.find(from), from.size(), file_url("/files/p21.wav"));
  api.route("GET", std::string(kApi) + "/chart/21", closing(200, record));
  api.route("GET", "/files/p21.wav", closing(200, music(2.5), "audio/wav"));
  auto clip = run(tarvo::scene::load_preview_clip(std::nullopt, 21));
  ASSERT_TRUE(clip.has_value()) << clip.error().one_line();
  // 2.5 × 48000 = 120000 frames: the served file is used from start to end.
  EXPECT_EQ(clip->frame_count(), std::size_t(2.5 * kRate));

  api.route("GET", std::string(kApi) + "/chart/22", closing(404, R"({"error":"no such chart"})"));
  auto missing = run(tarvo::scene::load_preview_clip(std::nullopt, 22));
  ASSERT_FALSE(missing.has_value());
}

// Hands the mixer's inputs to the test, which renders them itself.
class CapturingBackend final : public audio::Backend {
 public:
  // The manager takes ownership of the backend, so the slot is shared to let the test still reach
  // the setup.
  explicit CapturingBackend(std::shared_ptr<std::optional<audio::MixerSetup>> slot)
      : slot_(std::move(slot)) {}
  support::Result<void> setup(audio::MixerSetup setup) override {
    slot_->emplace(std::move(setup));
    return {};
  }
  support::Result<void> start() override { return {}; }
  bool consume_broken() override { return false; }

 private:
  std::shared_ptr<std::optional<audio::MixerSetup>> slot_;
};

TEST_F(Preview, ThePlayerPlaysAtSeventyPercentOfTheMusicVolume) {
  for (const float volume : {1.0f, 0.5f}) {
    SCOPED_TRACE(volume);
    tarvo::data::get_data_mut()->config.volume_music = volume;
    auto slot = std::make_shared<std::optional<audio::MixerSetup>>();
    auto manager = audio::AudioManager::create(std::make_unique<CapturingBackend>(slot));
    ASSERT_TRUE(manager.has_value());
    ASSERT_TRUE(slot->has_value());
    audio::Mixer mixer(std::move(**slot));
    // The same rate as the clip's, so one clip frame gives one output frame.
    mixer.sample_rate = 1000;

    // Constant full-scale samples make each output sample equal to the gain. At 2000 frames the
    // clip outlasts the 600 rendered.
    std::vector<audio::StereoFrame> frames(2000, audio::StereoFrame{1.0f, 1.0f});
    auto music =
        tarvo::scene::create_preview_player(audio::AudioClip::from_frames(std::move(frames), 1000), *manager);
    ASSERT_TRUE(music.has_value());
    ASSERT_TRUE(music->play().has_value());
    std::vector<float> block(2 * 600), spare;
    mixer.render(block, 2, spare);
    // Stereo is interleaved: 0 is the first left sample, 501 the right of frame 250, 1198 the left
    // of the last frame. Volume 0.5 gives 0.35.
    for (const std::size_t i : {std::size_t{0}, std::size_t{501}, std::size_t{1198}})
      EXPECT_NEAR(block[i], 0.7f * volume, 1e-4f) << "sample " << i;
  }
}

}  // namespace
