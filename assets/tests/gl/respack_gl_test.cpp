// The built-in resource pack and the play resources, loaded from the built asset folder
// on a real GL context (Mesa under xvfb-run), as a play without a chosen pack loads them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "audio/testing/fake_host.h"
#include "framework/testing/gl_window.h"
#include "chart/core/resource.h"
#include "chart/core/respack.h"
#include "engine/fs.h"
#include "framework/context.h"
#include "support/runtime.h"

namespace {

using chart::core::ResourcePack;

// Polls a frame task as the window thread does, until it is done.
template <class T>
T poll_frames(support::FrameTask<T> task) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!task.poll()) {
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "the load did not finish";
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return task.take_result();
}

class BuiltInPackGl : public testing::Test {
 protected:
  // Start-up's own walk from the executable finds the built folder.
  static void SetUpTestSuite() { engine::fs::init_assets(); }
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(engine::fs::assets_folder() / "respack/info.yml"))
        << "no built asset folder above the test";
  }
  // The framework's reader (icons, the game's own note sounds) looks where the engine's does.
  static void point_framework_at_assets() {
    framework::set_assets_folder(std::filesystem::absolute(engine::fs::assets_folder()).string());
  }

  support::Runtime runtime_;
  support::Runtime::EnterGuard guard_ = runtime_.enter();
};

TEST_F(BuiltInPackGl, LoadsWithBothNoteSkinsValid) {
  framework::testing::in_first_frame([] {
    point_framework_at_assets();
    auto pack = poll_frames(ResourcePack::load(engine::fs::fs_from_assets("respack/")));
    ASSERT_TRUE(pack) << pack.error().one_line();
    EXPECT_TRUE(pack->note_skin.verify());
    EXPECT_TRUE(pack->note_skin_mh.verify());
    EXPECT_EQ(pack->info.name, "Tarvo Default");

    // Both hold images keep body rows between their atlas rows.
    EXPECT_GT(pack->note_skin.hold.height(), pack->info.hold_atlas[0] + pack->info.hold_atlas[1]);
    EXPECT_GT(pack->note_skin_mh.hold.height(), pack->info.hold_atlas_mh[0] + pack->info.hold_atlas_mh[1]);
    // The glowing variants are the plain images with a margin: 576 / 512 wide.
    EXPECT_EQ(pack->note_skin.click.width() * 576, pack->note_skin_mh.click.width() * 512);

    // The hit effect splits into the pack's grid of square frames.
    const auto [columns, rows] = pack->info.hit_fx;
    ASSERT_GT(columns * rows, 0u);
    const auto width = static_cast<std::uint32_t>(pack->hit_fx.width());
    const auto height = static_cast<std::uint32_t>(pack->hit_fx.height());
    EXPECT_EQ(width % columns, 0u);
    EXPECT_EQ(height % rows, 0u);
    EXPECT_EQ(width / columns, height / rows);

    // The pack has no sounds of its own: the game's note sounds stand in.
    for (const audio::AudioClip* clip : {&pack->sfx_click, &pack->sfx_drag, &pack->sfx_flick, &pack->ending})
      EXPECT_GT(clip->frame_count(), 0u);
  });
}

TEST_F(BuiltInPackGl, PlayResourcesWithoutAChosenPack) {
  auto host = std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  framework::testing::in_first_frame([&] {
    point_framework_at_assets();
    engine::config::Config config;
    ASSERT_EQ(config.res_pack_path, std::nullopt);
    chart::ChartInfo info;
    info.music = "music";
    auto res = poll_frames(chart::core::Resource::create(
        config, info, engine::fs::fs_from_assets("res/song/welcome/"), std::nullopt, engine::SharedTexture(),
        engine::SharedTexture(), false, host));
    ASSERT_TRUE(res) << res.error().one_line();
    EXPECT_EQ(res->res_pack.info.name, "Tarvo Default");
    EXPECT_TRUE(res->res_pack.note_skin.verify());
    EXPECT_GT(res->track_length, 60.0);
    // Every icon of the results and pause screens came from the tree.
    for (const auto& icon : res->rank_icons) EXPECT_EQ(icon.width(), 256);
    for (const auto& icon : res->mod_icons) EXPECT_EQ(icon.width(), 128);
    for (const auto* icon : {&res->icon_back, &res->icon_retry, &res->icon_resume, &res->icon_proceed})
      EXPECT_EQ(icon->width(), 128);
    EXPECT_EQ(res->player.width(), 256);
  });
}

}  // namespace
