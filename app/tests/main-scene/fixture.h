/*
 * Builds a main scene that can be stepped by hand and whose effects on its pages can be read back.
 * Tests queue answers in the fake pages, then call frame or touch; the scene calls the pages, and
 * they write to one shared trace, which keeps the order of calls across pages. Time moves only
 * through advance, so animations are exact. The record, the file slot and the pending link outlive
 * a single test, so the constructor resets them before it makes the scene. Work in the background
 * needs frames_until, which spends real time as well.
 */
#pragma once
// The main scene over fake pages that record their calls, a clock driven by hand, the
// recording GL table, the fake service and the test process's temporary data root.

#include <gtest/gtest.h>

#include <any>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "service/data/data.h"
#include "service/data/dirty.h"
#include "app/scene/main.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "ui/dialog.h"
#include "ui/file_slot.h"

namespace main_test {

using Trace = std::vector<std::string>;
namespace next_page = tarvo::page::next_page;

// Notes every call as "<name>.<call>"; its answers are set by the test.
class FakePage final : public tarvo::page::Page {
 public:
  FakePage(std::string name, std::shared_ptr<Trace> trace)
      : name_(std::move(name)), trace_(std::move(trace)) {}

  tarvo::page::Label label() override { return tarvo::page::Label(title); }
  support::Result<void> enter(tarvo::page::SharedState&) override {
    // The call is noted before the failure is returned, so the trace also shows calls that failed.
    note("enter");
    if (fail_enter) return std::unexpected(support::Error(name_ + " cannot enter"));
    return {};
  }
  support::Result<void> exit() override {
    note("exit");
    if (fail_exit) return std::unexpected(support::Error(name_ + " cannot exit"));
    return {};
  }
  support::Result<void> update(tarvo::page::SharedState&) override {
    // Updates are counted instead of traced, as one entry per frame would bury the calls a test
    // looks for.
    ++updates;
    return {};
  }
  support::Result<bool> touch(const framework::Touch& t, tarvo::page::SharedState&) override {
    note(fmt::format("touch{}", t.id));
    return consume;
  }
  support::Result<void> render(ui::Ui&, tarvo::page::SharedState& s) override {
    // Filled by position, so the order must match the members of Drawn. One entry is added per
    // render call, which also shows how often the page was drawn.
    drawn.push_back({s.fader.distance, s.fader.sub, s.fader.value(s.t)});
    return {};
  }
  tarvo::page::NextPage next_page() override {
    // Hands out one queued request per call and None once the queue is empty, so several can be
    // lined up for successive calls.
    if (nexts.empty()) return next_page::None{};
    auto n = std::move(nexts.front());
    nexts.pop_front();
    return n;
  }
  play::scene::NextScene next_scene(tarvo::page::SharedState&) override {
    note("next_scene");
    if (!scene_to_open) return play::scene::next::None{};
    // The scene is moved out, so it is pushed once and later calls answer None.
    return play::scene::next::Push{std::move(scene_to_open)};
  }
  support::Result<void> on_result(std::any result, tarvo::page::SharedState&) override {
    note("on_result");
    results.push_back(std::move(result));
    return {};
  }
  // The exchange leaves an empty value behind, so a second call finds no result.
  std::any take_result() override { return std::exchange(result_to_hand, std::any()); }
  bool on_back_pressed(tarvo::page::SharedState&) override {
    note("back");
    return handles_back;
  }

  std::string title = "Page";
  std::deque<tarvo::page::NextPage> nexts;
  std::vector<std::any> results;  // every value on_result was given
  std::any result_to_hand;        // what take_result hands down once
  std::unique_ptr<play::scene::Scene> scene_to_open;
  bool consume = false;
  bool handles_back = false;
  bool fail_enter = false;
  bool fail_exit = false;
  int updates = 0;
  struct Drawn {
    float distance;
    bool top;
    float offset;  // the slide, 0 in place
  };
  std::vector<Drawn> drawn;

 private:
  void note(std::string what) { trace_->push_back(name_ + "." + what); }
  std::string name_;
  std::shared_ptr<Trace> trace_;
};

// A scene that only says who it is.
class MarkerScene final : public play::scene::Scene {
 public:
  explicit MarkerScene(std::string n) : name(std::move(n)) {}
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }
  std::string name;
};

// Gives an empty string when nothing is pushed and "?" when the pushed scene is not a marker. It
// only looks; the scene stays owned by the argument.
inline std::string pushed_name(const play::scene::NextScene& next) {
  const auto* push = std::get_if<play::scene::next::Push>(&next);
  if (!push) return "";
  const auto* marker = dynamic_cast<const MarkerScene*>(push->scene.get());
  return marker ? marker->name : "?";
}

// The multiplayer panel the slot is filled with.
class FakePanel final : public tarvo::scene::MpPanelSlot {
 public:
  explicit FakePanel(std::shared_ptr<Trace> trace) : trace_(std::move(trace)) {}
  support::Result<void> update(tarvo::page::SharedState&) override { return {}; }
  bool touch(const framework::Touch&, float) override { return false; }
  void render(ui::Ui&, tarvo::page::SharedState&) override {}
  void show(float rt) override { trace_->push_back(fmt::format("panel.show {}", rt)); }
  void set_returned() override { trace_->push_back("panel.returned"); }
  std::optional<play::scene::NextScene> take_next_scene() override {
    if (!scene) return std::nullopt;
    // Moving the scene out leaves the pointer null, so the next call returns nothing.
    return play::scene::NextScene(play::scene::next::Push{std::move(scene)});
  }
  std::unique_ptr<play::scene::Scene> scene;

 private:
  std::shared_ptr<Trace> trace_;
};

class MainSceneTest : public ::testing::Test {
 public:
  // The clock reads now through this. Members are initialised in the order they are declared, so
  // now has to stay above clock, and api above scope_, which is built from its configuration.
  MainSceneTest() : scope_(api.service_config()), clock(engine::TimeManager::manual([this] { return now; })) {
    tarvo::scene::forget_background_material_for_tests();
    {
      // The record is shared by the whole process, so lists and settings changed by an earlier
      // test are put back here.
      auto data = tarvo::data::get_data_mut();
      data->charts.clear();
      data->respacks.clear();
      data->config.mp_enabled = false;
      data->prefer_reduced_motion = false;
    }
    // With an error code, removing a folder that does not exist is no failure and nothing throws.
    std::error_code ec;
    std::filesystem::remove_all(data_folder() / "charts", ec);
    std::filesystem::remove_all(data_folder() / "respack", ec);
    std::filesystem::remove(data_folder() / "mp-pos", ec);
    // Files and links left over from an earlier test would be picked up by this scene's first
    // frame.
    while (ui::take_file()) {
    }
    while (tarvo::deeplink::take_pending_deeplink()) {
    }
    tarvo::scene::set_mp_panel_factory({});
    tarvo::scene::clear_mp_panel();
    scene = std::make_unique<tarvo::scene::MainScene>(
        tarvo::page::SharedState{}, engine::SharedTexture(), engine::SharedTexture(), nullptr,
        engine::SharedTexture(), std::array<float, 2>{0.5f, 0.25f});
    // Kept as a plain pointer so the helpers go on working after a test moves the scene into a
    // stack. It is valid only as long as the scene's owner lives.
    live = scene.get();
  }
  ~MainSceneTest() override {
    tarvo::scene::set_mp_panel_factory({});
    tarvo::scene::clear_mp_panel();
  }

  static std::filesystem::path data_folder() { return tarvo::testing::test_data_folder(); }

  // Puts the page on the scene directly. The reference stays good because only the owning pointer
  // is moved, not the page.
  FakePage& add_page(const std::string& name) {
    auto page = std::make_unique<FakePage>(name, trace);
    FakePage& ref = *page;
    live->push_page(std::move(page));
    return ref;
  }
  // Pushes through the top page's next_page, as a page asks for it.
  FakePage& push_page(const std::string& name) {
    auto page = std::make_unique<FakePage>(name, trace);
    FakePage& ref = *page;
    // Nothing is pushed yet: the page waits in the top page's queue until the scene asks for its
    // next page. It needs a page on the stack already.
    top().nexts.push_back(next_page::Push{std::move(page)});
    return ref;
  }
  // The cast is unchecked, so it holds only while the stack is not empty and its last page is a
  // FakePage.
  FakePage& top() { return static_cast<FakePage&>(*live->pages.back()); }

  void advance(double dt) { now += dt; }
  // A failed ASSERT leaves only this helper, not the test; frame would still go on to render.
  void update() { ASSERT_TRUE(live->update(clock)) << "update failed"; }
  void render() {
    auto ui = harness.ui();
    ASSERT_TRUE(live->render(clock, ui));
  }
  // A frame as the stack drives it: update, then draw.
  void frame(double dt = 1.0 / 60) {
    advance(dt);
    update();
    render();
  }
  bool touch(framework::TouchPhase phase, framework::Vec2 p, std::uint64_t id = 1) {
    // The touch carries the current manual time. An error from the scene fails the test and is
    // then reported as not consumed.
    auto consumed = live->touch(clock, framework::Touch{id, phase, p, now});
    EXPECT_TRUE(consumed);
    return consumed && *consumed;
  }
  // Started and Ended at p; whether the end was consumed.
  bool tap(framework::Vec2 p, std::uint64_t id = 1) {
    touch(framework::TouchPhase::Started, p, id);
    return touch(framework::TouchPhase::Ended, p, id);
  }
  // The top edge of a 16:9 view is at -0.5625, half its height, which puts the arrow's centre at y
  // = -0.4825.
  framework::Vec2 back_arrow() const { return {-0.93f, 0.08f - 0.5625f}; }

  // Runs frames (each 1/60 s of the manual clock) until `done`, for at most 10 s of real time.
  bool frames_until(const std::function<bool()>& done) {
    // Only updates run here, without drawing. A test that needs positions set by drawing has to
    // call render itself.
    return tarvo::testing::PageHarness::wait_until([&] {
      advance(1.0 / 60);
      EXPECT_TRUE(live->update(clock));
      return done();
    });
  }

  tarvo::testing::PageHarness harness;
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope_;
  double now = 100;
  engine::TimeManager clock;
  std::shared_ptr<Trace> trace = std::make_shared<Trace>();
  // A local-chart change announced since the test began.
  tarvo::data::ChangeReader local_charts = tarvo::data::change_reader(tarvo::data::Change::LocalCharts);
  std::unique_ptr<tarvo::scene::MainScene> scene;
  // The scene, also once a stack owns it.
  tarvo::scene::MainScene* live = nullptr;
};

// One fixture per case of a table.
struct Scenario : MainSceneTest {
  void TestBody() override {}
};

}  // namespace main_test
