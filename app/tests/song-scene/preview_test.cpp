// When the preview plays: every enter starts it over from 0 s, the stack's pause and
// resume stop and restart it, handing out a scene change pauses it, and a loaded chart
// brings its own.

#include <gtest/gtest.h>

#include "audio/music.h"
#include "fixture.h"

namespace {

using namespace songscene;
using Tag = audio::MusicCommand::Tag;

class Preview : public SceneTest {
 protected:
  // A player whose commands the test reads.
  void give_player(SongScene& scene) {
    // The scene gets the sending end and the test keeps the receiver, so commands wait in the
    // queue to be read and nothing has to be played.
    auto [sender, receiver] = audio::bounded_queue<audio::MusicCommand>(64);
    commands.emplace(std::move(receiver));
    scene.preview.emplace(std::move(sender), std::make_shared<audio::MusicShared>());
  }
  std::vector<std::pair<Tag, double>> sent() {
    // Reading empties the queue, so each call returns only the commands sent since the last one.
    // Play and Pause carry no position and are expected with 0.0.
    std::vector<std::pair<Tag, double>> out;
    while (auto c = commands->try_recv()) out.emplace_back(static_cast<Tag>(c->tag), c->f64);
    return out;
  }
  std::optional<audio::QueueReceiver<audio::MusicCommand>> commands;
};

TEST_F(Preview, EnterRestartsItAndAChangeOfSceneStopsIt) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto scene = open(entry(std::nullopt), std::nullopt);
  // Drops the load begun by construction, which could otherwise finish and replace the player the
  // test installs.
  scene->preview_task.reset();
  give_player(*scene);
  using P = std::vector<std::pair<Tag, double>>;

  ASSERT_TRUE(enter(*scene));
  EXPECT_EQ(sent(), (P{{Tag::SeekTo, 0.0}, {Tag::Play, 0.0}}));
  ASSERT_TRUE(scene->pause(clock));
  EXPECT_EQ(sent(), (P{{Tag::Pause, 0.0}}));
  ASSERT_TRUE(scene->resume(clock));
  EXPECT_EQ(sent(), (P{{Tag::Play, 0.0}}));

  // Nothing to hand out: the preview goes on.
  (void)scene->next_scene(clock);
  EXPECT_EQ(sent(), P{});
  scene->next.emplace(play::scene::next::PopWithResult{false});
  (void)scene->next_scene(clock);
  EXPECT_EQ(sent(), (P{{Tag::Pause, 0.0}}));

  // Back from the scene above: from the start again.
  ASSERT_TRUE(scene->on_result(clock, play::scene::PlayRecord{1, 0, false}));
  // The result alone is not expected to restart the preview; the commands are read after the enter
  // that follows it, as when a scene above closes.
  ASSERT_TRUE(enter(*scene));
  EXPECT_EQ(sent(), (P{{Tag::SeekTo, 0.0}, {Tag::Play, 0.0}}));
}

TEST_F(Preview, ALoadedChartReplacesIt) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/l");
  auto scene = open(entry(std::nullopt, "custom/l"), "custom/l");
  scene->preview_task.reset();
  give_player(*scene);
  using P = std::vector<std::pair<Tag, double>>;
  chart::ChartInfo info;
  info.name = "Saved";
  tarvo::scene::LoadedChart loaded{
      "custom/l", info, audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(4800), 48000),
      tarvo::page::Illustration::from_texture(solid(0, 0, 1))};
  ASSERT_TRUE(scene->apply_loaded_chart(std::move(loaded)));
  // The pause must reach the old player before it is replaced, since commands sent afterwards go
  // to another queue.
  EXPECT_EQ(sent(), (P{{Tag::Pause, 0.0}})) << "the old excerpt stops";
  ASSERT_TRUE(scene->preview);
  ASSERT_TRUE(enter(*scene));
  EXPECT_EQ(sent(), P{}) << "the old player is gone; the new one restarts";
  EXPECT_EQ(scene->info.name, "Saved");
  // The loaded info also goes into the data record, whose entry was registered as "Local".
  EXPECT_EQ(tarvo::data::get_data()->charts[0].info.name, "Saved");
}

TEST_F(Preview, AFailedPreviewJobIsShownAndTheSceneStaysSilent) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  // No chart is registered under this path and no folder exists for it, so the preview job has
  // nothing to load.
  auto scene = open(entry(std::nullopt, "custom/none"), "custom/none");
  // The task is emptied once its outcome has been handled, whether it succeeded or failed, so this
  // waits for the end and not for success.
  ASSERT_TRUE(frames_until(*scene, [&] { return !scene->preview_task; }));
  EXPECT_FALSE(scene->preview);
  std::optional<std::string> message;
  ui::with_shown_dialog([&](ui::Dialog& d) { message = d.message; });
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->starts_with(tarvo::scene::song::tr("load-preview-failed"))) << *message;
}

}  // namespace
