// The main scene at the bottom of a real scene stack, with a stand-in home page, touches
// entering through the window's handler as they do in the game.

#include <gtest/gtest.h>

#include <memory>

#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "engine/testing/zip_writer.h"
#include "fixture.h"
#include "framework/context.h"
#include "play/scene/scene_stack.h"
#include "support/runtime.h"
#include "support/testing/eventually.h"
#include "support/testing/temp_dir.h"
#include "support/testing/workers_held.h"
#include "window/events.h"

namespace main_test {
namespace {

using tarvo::testing::FakeAnswer;

// A song scene stand-in: pops itself when asked.
class PoppingScene final : public play::scene::Scene {
 public:
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    ++entered;
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  // The request works once: the flag is cleared before the pop is returned, so asking again gives
  // none.
  play::scene::NextScene next_scene(engine::TimeManager&) override {
    if (!pop) return play::scene::next::None{};
    pop = false;
    return play::scene::next::Pop{};
  }
  bool pop = false;
  int entered = 0;
};

// Stands in for the real song scene and records the path and mods of each call, so a test can
// check what the main scene passed on without loading a chart.
class Opener final : public tarvo::scene::SongSceneOpener {
 public:
  std::unique_ptr<play::scene::Scene> open(tarvo::charts_view::ChartEntry, std::optional<std::string> path,
                                           engine::config::Mods mods) override {
    paths.push_back(path);
    mod_bits.push_back(mods.bits);
    // Taken before ownership goes to the caller. The pointer is good only as long as the stack
    // keeps the scene, so it must not be used after the pop.
    auto s = std::make_unique<PoppingScene>();
    last = s.get();
    return s;
  }
  std::vector<std::optional<std::string>> paths;
  std::vector<std::int32_t> mod_bits;
  PoppingScene* last = nullptr;
};

using support::testing::WorkersHeld;

// Moves the main scene into a real stack. From then on the inherited `scene` is null, and tests
// reach the scene through `main`.
class MainSceneRun : public MainSceneTest {
 public:
  MainSceneRun() {
    // A chart cached under this id by another test would be used in place of the answer the fake
    // server gives here.
    for (int id : {81}) tarvo::client::clear_cache<tarvo::client::Chart>(id);
    // Only the touches themselves, no mouse made of them.
    framework::set_simulate_mouse_with_touch(false);
    // Moving a `unique_ptr` leaves the object where it is, so this pointer stays valid once the
    // stack owns the scene.
    main = scene.get();
    main->set_song_scene_opener(opener);
    home = &add_page("home");
    // The clock reads the fixture's `now`, so animations advance only when a test moves the time,
    // and never with the speed of the machine.
    stack = std::make_unique<play::scene::SceneStack>(std::move(scene),
                                                      engine::TimeManager::manual([this] { return now; }));
    EXPECT_TRUE(stack->scenes.front()->enter(stack->clock, std::nullopt));
  }
  // Moves the time first, so that update and render both see the new moment. Without an argument
  // one step is a frame at 60 per second.
  void step(double dt = 1.0 / 60) {
    advance(dt);
    ASSERT_TRUE(stack->update());
    ASSERT_TRUE(stack->render(*harness.ui_host.painter));
  }
  // A tap at the UI point p of the 1600 × 900 window.
  void tap_at(framework::Vec2 p, std::uint64_t id) {
    // Turns UI units into pixels. Across, -1 to 1 becomes 0 to 1600; down, the same unit is used,
    // so the edges lie at ±0.5625. The point (0.2, 0.1) gives x = 1.2 / 2 × 1600 = 960 and y =
    // 1.1778 / 2 × 900 = 530.
    const float px = (p.x + 1) / 2 * 1600;
    const float py = (p.y * 1600 / 900 + 1) / 2 * 900;
    harness.ui_host.stage->touch_event(*harness.ui_host.ctx, window::WindowTouchPhase::Started, id, px, py,
                                       now);
    // A frame between press and release, so the scene sees the touch begin in one and end in the
    // next.
    step();
    harness.ui_host.stage->touch_event(*harness.ui_host.ctx, window::WindowTouchPhase::Ended, id, px, py,
                                       now);
    step();
  }
  // Steps before each check, so the condition is not judged on the state from before the call. Use
  // it for work that ends in real time, such as requests and imports.
  bool steps_until(const std::function<bool()>& done) {
    return tarvo::testing::PageHarness::wait_until([&] {
      step();
      return done();
    });
  }

  tarvo::scene::MainScene* main = nullptr;
  FakePage* home = nullptr;
  std::shared_ptr<Opener> opener = std::make_shared<Opener>();
  // Declared last and so destroyed first: the scene goes while the opener and the base fixture's
  // harness are still alive.
  std::unique_ptr<play::scene::SceneStack> stack;
};

TEST_F(MainSceneRun, APushedPageSlidesInAndTheBackArrowPopsIt) {
  FakePage& second = push_page("second");
  step();
  ASSERT_EQ(main->pages.size(), 2u);
  // Half of the fader's 0.7 seconds, which catches the page in mid-slide. The 0.5 seconds added
  // below take it past the end.
  step(0.35);
  ASSERT_FALSE(second.drawn.empty());
  // Halfway the new page is on its way in from below; at the end it is in place.
  EXPECT_TRUE(second.drawn.back().top);
  EXPECT_GT(second.drawn.back().offset, 0.0f);
  EXPECT_LT(second.drawn.back().offset, 1.0f);
  step(0.5);
  EXPECT_FALSE(main->shared.fader.running());
  EXPECT_EQ(second.drawn.back().offset, 0.0f);

  // Drops the calls made while the page came in, so the checks below see only those of the pop.
  trace->clear();
  tap_at(back_arrow(), 3);
  EXPECT_TRUE(main->shared.fader.running()) << "the pop has started";
  // Longer than the whole slide, since the page leaves the list only when its way out is over.
  step(0.8);
  EXPECT_EQ(main->pages.size(), 1u);
  EXPECT_NE(std::find(trace->begin(), trace->end(), "second.exit"), trace->end());
  // The page below is entered last, after the popped page's exit.
  EXPECT_EQ(trace->back(), "home.enter");
}

TEST_F(MainSceneRun, AChartLinkPushesTheSongSceneOfTheLocalCopy) {
  api.route(
      "GET", "/tarvo-api/chart/81",
      FakeAnswer{200,
                 R"({"id":81,"name":"Eighty-one","level":"IN","difficulty":1,"charter":"c","composer":"m",)"
                 R"("illustrator":"i","ranked":false,"reviewed":false,"stable":false,"stableRequest":false,)"
                 R"("illustration":"https://s/i.png","preview":"https://s/p.ogg","file":"https://s/c.zip",)"
                 R"("uploader":7,"created":"2024-03-01T12:00:00Z","updated":"2024-03-01T12:00:00Z",)"
                 R"("chartUpdated":"2024-03-01T12:00:00Z","tags":[]})"});
  {
    // The id matches the one in the link and in the server's answer, which is how the local copy
    // is found. The block ends before any step runs, so the test holds nothing of the data by
    // then.
    tarvo::data::LocalChart local;
    local.info.id = 81;
    local.local_path = "download/81";
    local.mods.bits = engine::config::Mods::FADE_IN;
    tarvo::data::get_data_mut()->charts = {local};
  }
  tarvo::deeplink::set_pending_deeplink("tarvo://chart?id=81");
  // Two scenes: the main scene at the bottom and the song scene on top. The request to the fake
  // server takes real time, hence the waiting.
  ASSERT_TRUE(steps_until([&] { return stack->size() == 2; }));
  ASSERT_EQ(opener->paths.size(), 1u);
  // The path and the mods are stored only in the local copy; the server's answer has neither.
  EXPECT_EQ(opener->paths[0], "download/81");
  EXPECT_EQ(opener->mod_bits[0], engine::config::Mods::FADE_IN);

  trace->clear();
  opener->last->pop = true;
  // One step is enough for both the pop and the new entry into the page below.
  step();
  EXPECT_EQ(stack->size(), 1u);
  EXPECT_EQ(*trace, (Trace{"home.enter"})) << "the page is entered again";
}

TEST_F(MainSceneRun, AHandedOverArchiveIsImportedBehindTheOverlay) {
  support::testing::TempDir tmp;
  const auto path = tmp / "handed.zip";
  support::testing::write_file(
      path, engine::testing::write_zip({{"info.yml",
                                         "name: Handed\nchart: chart.json\nuseRpe170Speed: true\n"
                                         "useAttachUiFix: true\n"},
                                        {"chart.json", "{}"}}));
  // Every worker of the runtime is held until the tap is over, so the import cannot end
  // (and take its overlay along) before the touch comes, however fast the machine.
  WorkersHeld held(harness.runtime);
  tarvo::deeplink::set_pending_import(path.string());
  step();
  ASSERT_TRUE(main->import_task);
  trace->clear();
  // The page would record this touch as "home.touch4", after the id given here.
  tap_at({0.2f, 0.1f}, 4);
  EXPECT_EQ(std::count(trace->begin(), trace->end(), "home.touch4"), 0) << "the overlay swallows touches";
  // Must come before the wait: with every worker held, the import could not end.
  held.release();
  ASSERT_TRUE(steps_until([&] { return !main->import_task; }));
  ASSERT_EQ(tarvo::data::get_data()->charts.size(), 1u);
  EXPECT_TRUE(local_charts.pending());
  ASSERT_EQ(main->shared.chart_items.size(), 1u);
  EXPECT_EQ(main->shared.chart_items[0].info.name, "Handed");
}

TEST_F(MainSceneRun, AConfirmedImportLinkDownloadsAndImports) {
  api.route("GET", "/files/linked.zip",
            FakeAnswer{200, engine::testing::write_zip({{"info.yml",
                                                         "name: Linked\nchart: chart.json\n"
                                                         "useRpe170Speed: true\nuseAttachUiFix: true\n"},
                                                        {"chart.json", "{}"}})});
  std::string src;
  // Escapes the characters that structure an address, so the whole address travels as one query
  // value: ":" becomes %3A and "/" becomes %2F. The cast makes the formatter see an unsigned
  // number.
  for (char c : api.origin() + "/files/linked.zip")
    src += (c == ':' || c == '/') ? fmt::format("%{:02X}", static_cast<unsigned char>(c)) : std::string(1, c);
  tarvo::deeplink::set_pending_deeplink("tarvo://import?src=" + src);
  step();
  ASSERT_TRUE(harness.dialog());
  // The dialog's second button, as its listener hears it.
  ui::with_shown_dialog([](ui::Dialog& d) { d.listener(d, 1); });
  ui::clear_shown_dialog();
  // Waits for the chart and not for a task, as the download and the import run one after the
  // other.
  ASSERT_TRUE(steps_until([&] { return !tarvo::data::get_data()->charts.empty(); }));
  // One confirmation leads to exactly one download.
  EXPECT_EQ(api.requests_to("/files/linked.zip").size(), 1u);
  EXPECT_EQ(tarvo::data::get_data()->charts[0].info.name, "Linked");
}

}  // namespace
}  // namespace main_test
