// The song scene over the game's own tools (the chart grid's deletion, save dialog and
// dialogs) rather than the fakes: a confirmed deletion removes the folder and its entry,
// an export lands in the chosen file, a closed save dialog is no error, and the tags and
// rating dialogs are the real ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "app/scene/song/tools.h"
#include "engine/unzip.h"
#include "fixture.h"
#include "support/testing/temp_dir.h"
#include "ui/dialog.h"
#include "ui/input.h"

namespace {

using namespace songscene;

class GridTools : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    tarvo::data::get_data_mut()->config.offline_mode = true;
    ui::set_program_runner_for_tests([this](const std::vector<std::string>&) {
      ++asked;
      return support::Result<ui::DialogRun>(answer);
    });
  }
  void TearDown() override {
    ui::set_program_runner_for_tests({});
    SceneTest::TearDown();
  }
  std::unique_ptr<SongScene> open_local(const std::string& path) {
    auto scene = std::make_unique<SongScene>(entry(std::nullopt, path), path, icons_set, ranks,
                                             engine::config::Mods{}, tarvo::scene::chart_grid_song_tools());
    scene->preview_task.reset();
    return scene;
  }
  bool registered(const std::string& path) {
    const auto& charts = tarvo::data::get_data()->charts;
    return std::ranges::any_of(charts, [&](const auto& c) { return c.local_path == path; });
  }

  // What the save dialog program answers, and how often a program was run for it.
  ui::DialogRun answer;
  std::atomic<int> asked{0};
};

TEST_F(GridTools, AConfirmedDeletionRemovesTheFolderAndItsEntry) {
  register_chart("custom/d");
  const auto folder = std::filesystem::path(*tarvo::charts_dir()) / "custom/d";
  auto scene = open_local("custom/d");
  ASSERT_TRUE(enter(*scene));
  choose(*scene, "delete");
  ASSERT_TRUE(frame(*scene));
  scene->delete_confirmed->store(true);
  ASSERT_TRUE(frame(*scene));
  auto change = scene->next_scene(clock);
  ASSERT_TRUE(std::holds_alternative<play::scene::next::PopWithResult>(change));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(registered("custom/d"));
}

TEST_F(GridTools, AnExportLandsInTheChosenFileAndAClosedDialogIsNoError) {
  register_chart("custom/x");
  support::testing::TempDir dir;
  const auto chosen = dir.path() / "x.zip";
  auto scene = open_local("custom/x");
  ASSERT_TRUE(enter(*scene));

  // Closed without a choice: nothing is written and no error is shown.
  answer = {"", 1};
  choose(*scene, "export");
  ASSERT_TRUE(frames_until(*scene, [&] { return asked > 0 && !scene->export_request; }));
  EXPECT_FALSE(scene->export_thread);
  EXPECT_FALSE(ui::dialog_shown());

  answer = {chosen.string() + "\n", 0};
  const int before = asked;
  choose(*scene, "export");
  ASSERT_TRUE(frames_until(*scene, [&] {
    return asked > before && !scene->export_request && !scene->export_thread &&
           std::filesystem::exists(chosen);
  }));
  EXPECT_FALSE(ui::dialog_shown());
  ASSERT_TRUE(std::filesystem::exists(chosen));
  const std::string bytes = support::testing::read_file(chosen);
  auto zip = engine::ext::ZipReader::open(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(zip) << zip.error().one_line();
  EXPECT_TRUE(std::ranges::any_of(zip->members(), [](const auto& m) { return m.name == "info.yml"; }));
  // Only the chosen file: the temporary one was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(GridTools, TheTagsAndRatingDialogsAreTheGridsOwn) {
  tarvo::data::get_data_mut()->config.offline_mode = false;
  auto scene = open_local("custom/t");
  ASSERT_TRUE(scene->tags_dialog && scene->rate_dialog);
  EXPECT_FALSE(scene->tags_dialog->shown());
  scene->tags_dialog->set_tags({" fun ", "troll"});
  scene->tags_dialog->show(static_cast<float>(clock.real_time()));
  EXPECT_TRUE(scene->tags_dialog->shown()) << "opening counts as shown";
  scene->rate_dialog->set_score(7);
  scene->rate_dialog->show(static_cast<float>(clock.real_time()));
  EXPECT_TRUE(scene->rate_dialog->shown());
  headless.gl.clear();
  ASSERT_TRUE(draw(*scene));
  EXPECT_FALSE(scene->tags_dialog->take_confirmed()) << "nothing confirmed yet";
  EXPECT_FALSE(scene->rate_dialog->take_confirmed());
  // Closing runs out its animation and then hides.
  const float rt = static_cast<float>(clock.real_time());
  scene->rate_dialog->close(rt);
  scene->rate_dialog->update(rt + 1.0f);
  EXPECT_FALSE(scene->rate_dialog->shown());
}

}  // namespace
