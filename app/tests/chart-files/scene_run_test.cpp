// A download owned by a scene on a real scene stack: polled each frame, its overlay drawn,
// its cancel button pressed through the window's touch handler as in the game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "app/scene/song/download.h"
#include "chart/info.h"
#include "fixture.h"
#include "framework/context.h"
#include "platform/fd.h"
#include "play/scene/scene_stack.h"
#include "window/events.h"

namespace {

using namespace cftest;
using tarvo::scene::ChartDownload;
using tarvo::scene::DownloadPoll;

// The song scene's part in a download: start, poll each frame, draw the overlay, cancel.
class OwnerScene final : public play::scene::Scene {
 public:
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override {
    if (!downloading) return false;
    if (!downloading->cancel_button.touch(touch, float(clock.now()))) return false;
    auto lock = downloading->replace_lock;
    std::lock_guard guard(*lock);
    downloading.reset();
    ++cancels;
    return true;
  }
  support::Result<void> update(engine::TimeManager&) override {
    if (!downloading) return {};
    auto poll = TRY(tarvo::scene::poll_chart_download(*downloading));
    if (poll.state == DownloadPoll::State::Running) return {};
    local_path = downloading->local_path;
    states.push_back(poll.state);
    if (poll.chart) loaded.emplace(std::move(*poll.chart));
    downloading.reset();
    return {};
  }
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override {
    if (downloading) tarvo::scene::render_download_overlay(*downloading, ui, float(clock.now()));
    return {};
  }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }

  std::optional<ChartDownload> downloading;
  std::optional<std::string> local_path;
  std::vector<DownloadPoll::State> states;
  std::optional<tarvo::scene::LoadedChart> loaded;
  int cancels = 0;
};

class SceneRun : public ChartFiles {
 protected:
  void SetUp() override {
    ChartFiles::SetUp();
    framework::set_simulate_mouse_with_touch(false);
    auto scene = std::make_unique<OwnerScene>();
    owner = scene.get();
    stack = std::make_unique<play::scene::SceneStack>(std::move(scene),
                                                      engine::TimeManager::manual([this] { return now; }));
    ASSERT_TRUE(stack->scenes.front()->enter(stack->clock, std::nullopt));
    // Served in 64 KiB chunks with its length; while `gated` holds, the second chunk waits at the gate.
    api.raw_route(
        "GET", "/files/c40.zip", [served = served](const httplib::Request&, httplib::Response& res) {
          res.set_header("Connection", "close");
          res.set_content_provider(served->archive.size(), "application/zip",
                                   [served](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0 && served->gated) served->gate.hold();
                                     const std::size_t n =
                                         std::min<std::size_t>(64 * 1024, served->archive.size() - offset);
                                     return sink.write(served->archive.data() + offset, n);
                                   });
        });
  }
  void start() {
    auto chart = chart_record(40, file_url("/files/c40.zip"));
    auto download = tarvo::scene::start_chart_download(chart.to_brief_info(), chart, std::nullopt);
    ASSERT_TRUE(download.has_value());
    owner->downloading.emplace(std::move(*download));
  }
  void step() {
    now += 1.0 / 60;
    ASSERT_TRUE(stack->update());
    ASSERT_TRUE(stack->render(*ui_host.painter));
  }
  bool steps_until(const std::function<bool()>& done) {
    return eventually([&] {
      step();
      return done();
    });
  }
  // A tap at the Ui point p of the 1600 × 900 window.
  void tap_at(framework::Vec2 p) {
    const float px = (p.x + 1) / 2 * 1600;
    const float py = (p.y * 1600 / 900 + 1) / 2 * 900;
    ui_host.stage->touch_event(*ui_host.ctx, window::WindowTouchPhase::Started, 1, px, py, now);
    step();
    ui_host.stage->touch_event(*ui_host.ctx, window::WindowTouchPhase::Ended, 1, px, py, now);
    step();
  }
  framework::Vec2 cancel_centre() {
    ui::Ui ui = ui_host.make_ui();
    const auto r = ui.text("Cancel").pos(0, 0.12f).anchor(0.5f, 0).size(0.7f).measure();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  // What the route serves, shared with it: a chunk held at the gate wakes on the server's
  // thread after the release, when this fixture may be gone.
  struct Served {
    // Stored, so that the music makes some thirty chunks.
    std::string archive = engine::testing::write_zip(
        {ZipEntry{.name = "info.yml", .data = info_yml("Scene chart", "previewStart: 1\n")},
         ZipEntry{.name = "song.wav", .data = music(20), .method = 0}});
    tarvo::testing::Gate gate;
    std::atomic<bool> gated{true};
  };
  std::shared_ptr<Served> served = std::make_shared<Served>();
  double now = 10;
  OwnerScene* owner = nullptr;
  std::unique_ptr<play::scene::SceneStack> stack;
};

TEST_F(SceneRun, CancelStopsTheTransferAndASecondRunCompletes) {
  start();
  ASSERT_TRUE(served->gate.wait_for_arrivals(1));
  ASSERT_TRUE(steps_until([&] {
    std::lock_guard lock(owner->downloading->progress->lock);
    return owner->downloading->progress->fraction.has_value();
  }));
  tap_at(cancel_centre());
  ASSERT_EQ(owner->cancels, 1);
  EXPECT_FALSE(owner->downloading.has_value());
  served->gate.release();
  // The job notices at its next chunk, receives no more and clears its temporary folder.
  ASSERT_TRUE(eventually([&] { return download_folder().empty(); }));
  EXPECT_FALSE(stdfs::exists(charts / "download/40"));
  EXPECT_TRUE(tarvo::data::get_data()->charts.empty());
  EXPECT_FALSE(local_charts.pending());

  served->gated = false;
  start();
  ASSERT_TRUE(steps_until([&] { return !owner->states.empty(); }));
  ASSERT_THAT(owner->states, ::testing::ElementsAre(DownloadPoll::State::Finished));
  EXPECT_EQ(owner->local_path, std::optional<std::string>("download/40"));
  {
    auto data = tarvo::data::get_data();
    ASSERT_EQ(data->charts.size(), 1u);
    EXPECT_EQ(data->charts[0].local_path, "download/40");
  }
  const chart::ChartInfo info = info_at("download/40");
  const auto served = chart_record(40, "");
  EXPECT_EQ(info.id, 40);
  EXPECT_EQ(info.uploader, 7);
  EXPECT_EQ(info.created, support::UtcTime(served.created));
  EXPECT_EQ(info.chart_updated, support::UtcTime(served.chart_updated));
  ASSERT_TRUE(owner->loaded.has_value());
  EXPECT_EQ(owner->loaded->preview.frame_count(), std::size_t(15 * kRate));
  EXPECT_TRUE(local_charts.pending());
}

}  // namespace
