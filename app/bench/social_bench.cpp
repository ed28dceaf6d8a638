// Frames of the social screens, drawn on the no-op GL table.
//
// BM_FriendsFrame draws the friends page's list with 500 friends (budget: 1.5 ms).
// BM_EventSceneFrame draws the event scene with its leaderboard panel open on 15 rows and
// an empty page below the title screen (budget: 1 ms, the markup's own cost aside).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "service/client/model/read.h"
#include "service/data/data.h"
#include "app/page/friends.h"
#include "app/scene/event.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

// Both screens read the signed-in player from the data record.
void ensure_data() {
  if (!tarvo::data::DATA.installed()) tarvo::data::install_data(tarvo::data::Data{});
}

void BM_FriendsFrame(benchmark::State& state) {
  ensure_data();
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  {
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    tarvo::page::friends::FriendsPage page(std::make_shared<tarvo::icons::Icons>(), {});
    for (int i = 0; i < 500; ++i) {
      tarvo::client::User u;
      u.id = 100 + i;
      u.name = "Friend number " + std::to_string(i);
      if (i % 3 == 0) u.status = "playing";
      page.friends.push_back(tarvo::page::friends::FriendEntry{std::move(u)});
    }
    tarvo::page::SharedState shared;
    float t = 0;
    for (auto _ : state) {
      t += 1.0f / 60;
      shared.t = shared.rt = t;
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      if (!page.render(ui, shared)) state.SkipWithError("render failed");
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
}
BENCHMARK(BM_FriendsFrame)->Unit(benchmark::kMicrosecond);

void BM_EventSceneFrame(benchmark::State& state) {
  ensure_data();
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  // The scene asks for its page when it is built; the loopback fake answers.
  support::Runtime runtime;
  auto entered = runtime.enter();
  tarvo::testing::FakeService api;
  api.route("GET", "/tarvo-api/event/7/uml", {200, ""});
  tarvo::testing::ServiceScope scope(api.service_config());
  {
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    ui::install_bold_painter(
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kBoldFont), std::nullopt), "bold"));
    auto event = support::must(
        tarvo::client::read<tarvo::client::Event>(
            R"({"id":7,"creator":1,"name":"Spring Cup","illustration":"https://img.invalid/7.png",)"
            R"("timeStart":"2000-01-01T00:00:00Z","timeEnd":"2099-01-01T00:00:00Z"})"),
        "event");
    double now = 0;
    auto clock = engine::TimeManager::manual([&] { return now; });
    tarvo::scene::EventScene scene(
        std::move(event), tarvo::page::Illustration::from_texture(tarvo::page::default_illustration()),
        std::make_shared<tarvo::icons::Icons>(), {});
    (void)scene.enter(clock, std::nullopt);
    scene.status_task.reset();
    scene.status = tarvo::client::Status{true, 3, 990000};
    std::vector<tarvo::client::LdbItem> rows(15);
    for (int i = 0; i < 15; ++i) rows[i] = tarvo::client::LdbItem{200 + i, i + 1, 1000000 - i * 1000};
    scene.ldb = std::move(rows);
    scene.ldb_time = 0.001f;
    now = 1;
    for (auto _ : state) {
      now += 1.0 / 60;
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      if (!scene.render(clock, ui)) state.SkipWithError("render failed");
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
    ui::bold_painter_slot().clear();
  }
}
BENCHMARK(BM_EventSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
