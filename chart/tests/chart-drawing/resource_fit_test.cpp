/*
 * Exercises a Resource built by test_resource: how it fits the chart area into a viewport, when it
 * makes its render target, and what it does with hit effects, note quads and music. The fitting
 * tests call update_size and read back the camera, last_vp and chart_target, with the recorded GL
 * calls showing whether anything was allocated. The others push a model matrix or note quads and
 * inspect the emitter or buffer, or render the mixer by hand and read the samples.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/mixer.h"
#include "chart/testing/draw_harness.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"

namespace {

using chart::core::Matrix;
using chart::core::Resource;
using framework::IRect;

class ResourceFit : public drawtest::HeadlessTest {};

TEST_F(ResourceFit, ViewportCases) {
  struct Case {
    const char* what;
    // When set, this wins over info_ratio: the two cases with 2.0 end at 2.0 although the chart
    // asks for 16/9 or 1.
    std::optional<float> config_ratio;
    float info_ratio;
    bool force;
    std::array<std::int32_t, 4> vp;
    // The side is cut down but the offset is rounded from the uncut difference: 1000 x 16/9 =
    // 1777.78 gives width 1777, and (2000 - 1777.78) / 2 = 111.11 gives x 111, where the cut width
    // would have given 111.5 and so 112.
    IRect fitted;
    float ratio;  // aspect_ratio and -zoom.y afterwards
  } cases[] = {
      {"exact ratio", std::nullopt, 16.0f / 9, false, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 16.0f / 9},
      {"wider: bars left and right",
       std::nullopt,
       16.0f / 9,
       false,
       {0, 0, 2000, 1000},
       {111, 0, 1777, 1000},
       16.0f / 9},
      {"narrower: the area fills the window",
       std::nullopt,
       16.0f / 9,
       false,
       {0, 0, 1000, 1000},
       {0, 0, 1000, 1000},
       1.0f},
      {"narrower with the ratio forced: bars above and below",
       std::nullopt,
       16.0f / 9,
       true,
       {0, 0, 1000, 1000},
       {0, 219, 1000, 562},
       16.0f / 9},
      {"odd difference rounds half away from zero",
       2.0f,
       16.0f / 9,
       false,
       {0, 0, 1001, 500},
       {1, 0, 1000, 500},
       2.0f},
      {"the viewport's origin is kept", 2.0f, 1.0f, false, {10, 20, 1001, 500}, {11, 20, 1000, 500}, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::config::Config config;
    config.aspect_ratio = c.config_ratio;
    chart::ChartInfo info;
    info.aspect_ratio = c.info_ratio;
    info.force_aspect_ratio = c.force;
    Resource res = chart::testing::test_resource(config, info);
    // The camera has to agree with the ratio even before the first update_size.
    EXPECT_EQ(res.camera.zoom.y, -res.aspect_ratio);
    ASSERT_TRUE(res.update_size(c.vp));
    EXPECT_EQ(res.camera.viewport_rect, c.fitted);
    EXPECT_FLOAT_EQ(res.aspect_ratio, c.ratio);
    // With the ratio forced, only the rectangle and aspect_ratio are checked, not the zoom.
    if (!c.force) {
      EXPECT_FLOAT_EQ(res.camera.zoom.y, -c.ratio);
    }
    // The viewport is kept as it was passed in, not as fitted.
    EXPECT_EQ(res.last_vp, c.vp);
  }
}

TEST_F(ResourceFit, TheTargetIsMadeOnChangeOnlyAndSparedWithoutEffectsOrSamples) {
  engine::config::Config config;
  Resource res = chart::testing::test_resource(config);
  ASSERT_TRUE(res.update_size({0, 0, 800, 600}));
  ASSERT_TRUE(res.chart_target);
  EXPECT_EQ(res.chart_target->width(), 800u);
  EXPECT_FALSE(res.chart_target->ms_pass);  // one sample: drawn into the slot directly
  const auto first = res.chart_target->target;
  // Emptying the log makes the count below cover the repeated call alone.
  gl.clear();
  EXPECT_FALSE(res.update_size({0, 0, 800, 600}));
  EXPECT_EQ(gl.count("glGenTextures"), 0u);
  EXPECT_EQ(res.chart_target->target.texture, first.texture);
  // A minimised window reports a side of 0: nothing changes.
  EXPECT_FALSE(res.update_size({0, 0, 0, 600}));
  EXPECT_EQ(res.last_vp, (std::array<std::int32_t, 4>{0, 0, 800, 600}));
  EXPECT_EQ(res.chart_target->width(), 800u);

  // The same config is changed step by step, so effects are still disabled when sample_count
  // becomes 4 further down: multisampling alone is enough to require a target.
  config.disable_effect = true;
  Resource spared = chart::testing::test_resource(config);
  EXPECT_TRUE(spared.no_effect);
  EXPECT_TRUE(spared.update_size({0, 0, 800, 600}));
  EXPECT_FALSE(spared.chart_target);

  config.sample_count = 4;
  Resource sampled = chart::testing::test_resource(config);
  ASSERT_TRUE(sampled.update_size({0, 0, 800, 600}));
  ASSERT_TRUE(sampled.chart_target);
  EXPECT_TRUE(sampled.chart_target->ms_pass);
  EXPECT_EQ(gl.log("glRenderbufferStorageMultisample").back(),
            "glRenderbufferStorageMultisample(36161, 4, 32849, 800, 600)");
}

TEST(ResourceHitEffect, PlacedAtTheModelOriginMirroredAndTurnedAsConfigured) {
  struct Case {
    const char* what;
    bool particle;
    bool flip;
    bool rotate;
    std::size_t sprites;
    // The angle goes in as 90 degrees and is stored in radians, in pos.z of the sprite. Mirroring
    // negates x but leaves the angle as it is.
    float x, rotation;
  } cases[] = {
      {"plain", true, false, true, 1, 0.3f, 1.5707963f},
      {"mirrored chart", true, true, true, 1, -0.3f, 1.5707963f},
      {"never turned without hitFxRotate", true, false, false, 1, 0.3f, 0.0f},
      {"particles off", false, false, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::config::Config config;
    config.particle = c.particle;
    if (c.flip) config.mods.insert(engine::config::Mods::FLIP_X);
    auto info = chart::testing::test_pack_info();
    info.hit_fx_rotate = c.rotate;
    Resource res = chart::testing::test_resource(config, {}, chart::testing::test_pack(info));
    res.with_model(Matrix::translation(0.3f, 0.4f),
                   [](Resource& r) { r.emit_hit_effect(90, framework::WHITE); });
    const auto& sprites = res.emitter.fx_emitter.particles().gpu();
    // This has to stop the test on a mismatch, because sprites[0] is read below.
    ASSERT_EQ(sprites.size(), c.sprites);
    if (c.sprites == 0) continue;
    EXPECT_FLOAT_EQ(sprites[0].pos.x, c.x);
    EXPECT_FLOAT_EQ(sprites[0].pos.y, -0.4f);  // y always turns over
    EXPECT_FLOAT_EQ(sprites[0].pos.z, c.rotation);
  }
}

// Entries come out sorted by key, first number before second, and batches of one key in the order
// they were opened. That is why {-1, 9} leads although it was pushed after {1, 7}.
TEST(ResourceNoteBuffer, BatchesByKeyCloseAt256VerticesAndKeepTheirStorage) {
  Resource res = chart::testing::test_resource();
  std::array<framework::QuadVertex, 4> quad{};
  for (int i = 0; i < 64; ++i) res.push_note_quad(1, 7, quad);  // 256 vertices: one full batch
  res.push_note_quad(1, 7, quad);                               // opens a second
  res.push_note_quad(-1, 9, quad);
  res.push_note_quad(1, 3, quad);
  std::vector<std::pair<chart::core::NoteBuffer::Key, std::size_t>> seen;
  res.note_buffer.for_each(
      [&](const auto& key, const chart::core::QuadBatch& b) { seen.push_back({key, b.vertices.size()}); });
  using K = chart::core::NoteBuffer::Key;
  EXPECT_EQ(seen,
            (std::vector<std::pair<K, std::size_t>>{{{-1, 9}, 4}, {{1, 3}, 4}, {{1, 7}, 256}, {{1, 7}, 4}}));
  const auto& full = res.note_buffer.entries().at({1, 7}).batches[0];
  // 64 quads at 6 indices each. The last quad starts at vertex 63 x 4 = 252, and its two triangles
  // share the corners 252 and 254.
  EXPECT_EQ(full.indices.size(), 384u);
  EXPECT_EQ(std::vector<std::uint16_t>(full.indices.end() - 6, full.indices.end()),
            (std::vector<std::uint16_t>{252, 253, 254, 252, 254, 255}));

  // The address is only compared later, never read through. Finding it again after clear() and a
  // new push shows that the vertex memory was reused.
  const auto* storage = full.vertices.data();
  res.note_buffer.clear();
  EXPECT_TRUE(res.note_buffer.empty());
  res.push_note_quad(1, 7, quad);
  EXPECT_EQ(res.note_buffer.entries().at({1, 7}).batches[0].vertices.data(), storage);
}

// A back end whose mixer the test runs block by block.
class SteppedBackend final : public audio::Backend {
 public:
  // The slot belongs to the test and must outlive the backend, which is why the test declares its
  // mixer before the Resource.
  explicit SteppedBackend(std::unique_ptr<audio::Mixer>* slot) : slot_(slot) {}
  // Hands the mixer to the test's slot. Its rate equals the clip's 48000, so the configured speed
  // is the only thing that changes the length of the music.
  support::Result<void> setup(audio::MixerSetup setup) override {
    *slot_ = std::make_unique<audio::Mixer>(std::move(setup));
    (*slot_)->sample_rate = 48000;
    return {};
  }
  support::Result<void> start() override { return {}; }
  bool consume_broken() override { return false; }

 private:
  std::unique_ptr<audio::Mixer>* slot_;
};

TEST(ResourceMusic, PlaysOnceAtTheSpeedAndVolumeOfTheSettings) {
  std::unique_ptr<audio::Mixer> mixer;
  engine::config::Config config;
  config.speed = 1.25f;
  config.volume_music = 0.5f;
  Resource res =
      chart::testing::test_resource(config, {}, std::nullopt, std::make_unique<SteppedBackend>(&mixer));
  // Setup has to have run while the Resource was built, or the render calls below would go through
  // a null pointer.
  ASSERT_TRUE(mixer);
  // Every sample is 1, so an output sample directly shows the volume applied.
  res.music = audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(4800, {1.0f, 1.0f}), 48000);
  auto music = res.create_music();
  ASSERT_TRUE(music) << music.error().one_line();
  ASSERT_TRUE(music->play());
  std::vector<float> out, spare, block(2 * 480);
  // 20 blocks of 480 frames make 9600, well past the expected end at 4800 / 1.25 = 3840. The
  // samples are interleaved in pairs, so frame n starts at out[2 * n].
  for (int i = 0; i < 20; ++i) {
    mixer->render(block, 2, spare);
    out.insert(out.end(), block.begin(), block.end());
  }
  // 0.1 s of music at 1.25 times its speed lasts 3840 output frames, at half its level; no
  // loop brings it back.
  EXPECT_FLOAT_EQ(out[2 * 100], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 3800], 0.5f);
  EXPECT_EQ(out[2 * 3900], 0.0f);
  EXPECT_EQ(out.back(), 0.0f);
}

}  // namespace
