/*
 * SceneTest clears the process-wide data record and dialog state before a test, builds entries and
 * scenes, and steps a scene through frames on a clock that reads its member now. The usual order
 * is open, enter, then frame or frames_until, after which the test reads the scene's members
 * directly. Scenes made by open share one FakeTools, which builds the FakeTags and FakeRate
 * dialogs and keeps raw pointers to them. Through those pointers a test sees what the scene asked
 * for and plants the answers it will collect.
 */
#pragma once
// A song scene under test: the recording GL table, the loopback service, the test
// process's temporary data root, a manual clock for the scene and the real time, the null
// UI audio, and stand-ins for the chart grid's tools that record what they are asked.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "service/data/data.h"
#include "service/paths.h"
#include "service/client/model/permissions.h"
#include "app/scene/song/jobs.h"
#include "app/scene/song/l10n.h"
#include "app/scene/song/scene.h"
#include "app/scene/song/staff.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "audio/queue.h"
#include "framework/image.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "ui/dialog.h"
#include "ui/message.h"

namespace songscene {

using tarvo::scene::SongScene;

// The test plays the user: it fills confirmed, and the scene collects the value through
// take_confirmed. Nothing here hides the dialog again, so shown stays true after the first show.
class FakeTags final : public tarvo::scene::SongTagsDialog {
 public:
  void set_tags(const std::vector<std::string>& tags) override { given = tags; }
  void show(float rt) override { shown_at = rt; }
  bool shown() const override { return shown_at.has_value(); }
  void update(float) override {}
  void render(ui::Ui&, float) override { ++renders; }
  bool touch(const framework::Touch&, float) override { return false; }
  std::optional<std::vector<std::string>> take_confirmed() override {
    auto out = std::move(confirmed);
    // A moved-from optional still holds a value, an emptied vector here. The reset is what makes
    // one confirmation come out only once.
    confirmed.reset();
    return out;
  }

  std::optional<std::vector<std::string>> given;
  std::optional<float> shown_at;
  std::optional<std::vector<std::string>> confirmed;
  int renders = 0;
};

class FakeRate final : public tarvo::scene::SongRateDialog {
 public:
  void set_score(std::int16_t s) override { score = s; }
  void show(float rt) override {
    ++opened;
    shown_at = rt;
  }
  void close(float rt) override { closed_at = rt; }
  // Shown from the first show until the first close; both conditions come from the recorded times,
  // not from a flag.
  bool shown() const override { return shown_at.has_value() && !closed_at; }
  void update(float) override {}
  void render(ui::Ui&, float) override { ++renders; }
  bool touch(const framework::Touch&, float) override { return false; }
  std::optional<std::int16_t> take_confirmed() override {
    auto out = confirmed;
    confirmed.reset();
    return out;
  }

  std::int16_t score = -1;
  // Counted apart from shown_at so that a test can set it to zero and measure how often a run of
  // play results asks for a rating.
  int opened = 0;
  std::optional<float> shown_at, closed_at;
  std::optional<std::int16_t> confirmed;
  int renders = 0;
};

// Deletions only record the path and report success, leaving the folder and the data record
// untouched. An export is answered in two steps: a pick hands out a token, and the target the test
// sets later is collected with that token.
class FakeTools final : public tarvo::scene::SongSceneTools {
 public:
  support::Result<void> delete_local_chart(const std::string& path) override {
    deleted.push_back(path);
    return {};
  }
  ExportToken pick_export_file(std::string name) override {
    export_names.push_back(std::move(name));
    // Tokens start at 1, because the counter starts at 0 and is raised before it is returned.
    return ++last_token;
  }
  // The target of the last pick, once the test has made one.
  std::optional<support::Result<tarvo::scene::ExportTarget>> take_export_file(ExportToken token) override {
    // Only the newest pick can be answered. After two picks, token 1 gets nothing even when a
    // target is set, and the target stays in place for token 2.
    if (token != last_token || !target) return std::nullopt;
    auto out = std::move(target);
    target.reset();
    return out;
  }
  void notify_exported() override { ++exported; }
  std::unique_ptr<tarvo::scene::SongTagsDialog> make_tags_dialog() override {
    auto d = std::make_unique<FakeTags>();
    // The pointer is taken before ownership passes to the caller. It is valid only while that
    // scene keeps its dialog, and making another scene with the same tools redirects it.
    tags = d.get();
    return d;
  }
  std::unique_ptr<tarvo::scene::SongRateDialog> make_rate_dialog(engine::SharedTexture) override {
    auto d = std::make_unique<FakeRate>();
    rate = d.get();
    return d;
  }

  std::vector<std::string> deleted;
  std::vector<std::string> export_names;
  ExportToken last_token = 0;
  std::optional<support::Result<tarvo::scene::ExportTarget>> target;
  int exported = 0;
  FakeTags* tags = nullptr;  // owned by the last scene made
  FakeRate* rate = nullptr;
};

// A picture of one colour, so each icon's draw call is its own texture.
inline engine::SharedTexture solid(float r, float g, float b) {
  return engine::SharedTexture::from_image(
      framework::Image::gen_image_color(2, 2, framework::Color{r, g, b, 1}));
}

inline tarvo::client::User user(std::int32_t id, std::int32_t roles = 0) {
  tarvo::client::User u;
  u.id = id;
  u.name = "u";
  u.roles = roles;
  return u;
}

// A registered local chart with a plain "info.yml".
inline void register_chart(const std::string& path, std::optional<std::int32_t> id = std::nullopt,
                           std::string yml = "name: Local\nchart: chart.pec\nmusic: song.wav\n") {
  // The path is relative to the charts folder and may have several parts, such as "custom/a", so
  // the parent folders are created as well.
  const auto dir = std::filesystem::path(*tarvo::charts_dir()) / path;
  std::filesystem::create_directories(dir);
  support::testing::write_file(dir / "info.yml", yml);
  tarvo::data::LocalChart chart;
  // The record is filled from the arguments and a fixed name, not parsed from yml. A file that
  // says "name: Kept" still gives an entry named "Local".
  chart.local_path = path;
  chart.info.name = "Local";
  chart.info.id = id;
  // Appending to the list that SetUp cleared puts the first registered chart at charts[0], an
  // index several tests rely on.
  tarvo::data::get_data_mut()->charts.push_back(std::move(chart));
}

// The menu entry `key` chosen through the popup's selection.
inline void choose(SongScene& scene, std::string_view key) {
  const auto it = std::ranges::find(scene.menu_options, key);
  // A missing key ends only this helper: the calling test is marked failed but carries on, with
  // the menu left as it was.
  ASSERT_NE(it, scene.menu_options.end()) << key;
  // The position in menu_options is the selection, so the second key gives 1. This only plants the
  // choice; a frame has to run before the scene can act on it.
  scene.menu.selected = static_cast<std::uint64_t>(it - scene.menu_options.begin());
  scene.menu.changed = true;
}

class SceneTest : public ::testing::Test {
 protected:
  // scope_ is declared last, so api already exists when its configuration is read here, and the
  // scope is torn down before the service it points to.
  SceneTest() : scope_(api.service_config()) {}

  void SetUp() override {
    {
      // The inner block ends the mutable access to the data record before the rest of the setup
      // runs.
      auto data = tarvo::data::get_data_mut();
      data->charts.clear();
      data->local_records.clear();
      data->me.reset();
      data->config = engine::config::Config{};
      data->collection_uuids.clear();
    }
    std::error_code ec;
    // Removes chart folders that earlier tests wrote. With the error code overload a failure does
    // not throw, and a folder that is not there counts as no error.
    std::filesystem::remove_all(*tarvo::charts_dir(), ec);
    ui::REDUCED_MOTION = false;
    ui::reset_messages_for_tests();
    ui::clear_shown_dialog();
    icons_set = std::make_shared<tarvo::icons::Icons>();
    auto& i = *icons_set;
    i.back = solid(0.1f, 0, 0);
    i.menu = solid(0.2f, 0, 0);
    i.info = solid(0.3f, 0, 0);
    i.star = solid(0.4f, 0, 0);
    i.star_outline = solid(0.5f, 0, 0);
    i.edit = solid(0.6f, 0, 0);
    i.mod = solid(0.7f, 0, 0);
    i.leaderboard = solid(0.8f, 0, 0);
    i.resume = solid(0.9f, 0, 0);
    i.download = solid(1.0f, 0, 0);
    for (std::size_t k = 0; k < ranks.size(); ++k) ranks[k] = solid(0, 0.1f * static_cast<float>(k + 1), 0);
  }
  // Both settings are process-wide, so they are put back for whichever fixture runs next.
  void TearDown() override {
    ui::REDUCED_MOTION = false;
    ui::clear_shown_dialog();
  }

  tarvo::charts_view::ChartEntry entry(std::optional<std::int32_t> id,
                                       std::optional<std::string> path = std::nullopt) {
    tarvo::charts_view::ChartEntry e;
    e.info.name = "Song";
    e.info.composer = "Someone";
    e.info.id = id;
    e.local_path = path;
    e.illustration = tarvo::page::Illustration::from_texture(solid(0.5f, 0.5f, 0.5f));
    // Only Local and Online are chosen here. A test that needs a chapter chart overwrites the
    // source before opening the scene.
    e.source = path ? tarvo::charts_view::ChartSource::Local : tarvo::charts_view::ChartSource::Online;
    return e;
  }
  std::unique_ptr<SongScene> open(tarvo::charts_view::ChartEntry e, std::optional<std::string> path) {
    auto scene = std::make_unique<SongScene>(std::move(e), std::move(path), icons_set, ranks,
                                             engine::config::Mods{}, tools);
    // The fixed seed makes the random rating prompts repeat from run to run, so counts over many
    // results are stable.
    scene->random.seed(52);
    return scene;
  }

  support::Result<void> enter(SongScene& scene) { return scene.enter(clock, std::nullopt); }

  // One frame of 1/60 s: update, then a drawing on the recorder.
  support::Result<void> frame(SongScene& scene) {
    now += 1.0 / 60.0;
    // The clock has already moved when update runs. A failing update returns its error at once and
    // nothing is drawn.
    TRY(scene.update(clock));
    return draw(scene);
  }
  // Empties both the recorded GL calls and the quad batch first, so what a test reads afterwards
  // belongs to this drawing alone. It leaves now as it is, which lets a test draw twice at the
  // same instant and compare.
  support::Result<void> draw(SongScene& scene) {
    headless.gl.clear();
    framework::get_context().quad_gl.reset();
    ui::Ui ui = headless.make_ui();
    return scene.render(clock, ui);
  }
  // Frames, a little apart, until `done` holds (at most 20 s of real time).
  template <class F>
  bool frames_until(SongScene& scene, F done) {
    // The limit is in real time because background jobs finish in real time, while the scene's
    // clock gains 1/60 s per pass. The condition is tested before the first frame, so if it
    // already holds no frame runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      auto step = frame(scene);
      // A failed frame is recorded, but the loop goes on until the condition holds or time runs
      // out.
      EXPECT_TRUE(step) << step.error().one_line();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }

  std::vector<std::string> toast_texts() const {
    std::vector<std::string> out;
    for (const auto& t : ui::toasts_for_tests()) out.push_back(t.text);
    return out;
  }

  tarvo::testing::HeadlessUi headless;
  support::Runtime runtime;
  // Declared after runtime, so the runtime is entered once it exists and left before it is
  // destroyed.
  support::Runtime::EnterGuard guard = runtime.enter();
  tarvo::testing::FakeService api;
  double now = 100.0;
  engine::TimeManager clock = engine::TimeManager::manual([this] { return now; });
  std::shared_ptr<tarvo::icons::Icons> icons_set;
  std::array<engine::SharedTexture, 8> ranks;
  std::shared_ptr<FakeTools> tools = std::make_shared<FakeTools>();

 private:
  tarvo::testing::ServiceScope scope_;
};

}  // namespace songscene
