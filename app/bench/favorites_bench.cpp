// The favourites and messages pages per frame over the no-op GL table.
//
// BM_FavoritesFrame: the update and drawing of a favourites page with 200 folder cards
// and a collection selected (budget: 1.5 ms). BM_MessagesFrame: the update and drawing of
// a messages page with 1,000 loaded messages, one of them open (budget: 1.5 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "service/data/data.h"
#include "app/page/favorites.h"
#include "app/page/message.h"
#include "service/testing/service_scope.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

// Times whole frames of two well-filled pages on a headless GL context. Each benchmark first
// builds its data and page, then in every iteration moves the shared time on by 1/60 s, runs the
// page's update and drawing, flushes the batched drawing and clears the GL table. The page and
// painter live in an inner block, so they are destroyed while the headless context still exists.
// The favourites data goes through the process-wide record, so it is emptied before and after; the
// messages are put straight into the page.
void BM_FavoritesFrame(benchmark::State& state) {
  tarvo::testing::ServiceScope scope(tarvo::client::ServiceConfig::built_in());
  support::Runtime runtime(support::Runtime::Options{.workers = 1});
  auto entered = runtime.enter();
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  {
    {
      // This block ends the handle before the loop below asks for new ones, so two are not held at
      // once.
      auto d = tarvo::data::get_data_mut();
      // The library may call this function several times while it settles the iteration count;
      // starting empty keeps a call from adding 200 folders to those of the one before.
      d->collection_uuids.clear();
      d->collection_cache.clear();
    }
    for (int i = 0; i < 200; ++i) {
      tarvo::data::LocalCollection c;
      c.name = "Folder number " + std::to_string(i);
      c.is_default = i == 0;
      // Chart numbers run on from folder to folder: folder 5 gets 15, 16 and 17, so no chart is in
      // two folders.
      for (int k = 0; k < 3; ++k) c.charts.push_back({"download/" + std::to_string(i * 3 + k), {}});
      support::must(tarvo::data::get_data_mut()->create_collection(std::move(c)), "collection");
    }
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    tarvo::page::favorites::FavoritesPage page(std::make_shared<tarvo::icons::Icons>(), {}, 0u, std::nullopt);
    tarvo::page::SharedState shared;
    float t = 1;
    for (auto _ : state) {
      t += 1.0f / 60;
      shared.t = shared.rt = t;
      // Each frame starts the fader's count from zero, so that it does not carry over from the
      // last frame.
      shared.fader.counter = 0;
      support::must(page.update(shared), "update");
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      support::must(page.render(ui, shared), "render");
      support::must(page.render_top(ui, shared), "render_top");
      // The flush must come before the clear, so that what this frame batched is sent within its
      // own iteration.
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
  // The record outlives this function, so the folders are taken out of its list for whatever runs
  // next.
  tarvo::data::get_data_mut()->collection_uuids.clear();
}
BENCHMARK(BM_FavoritesFrame)->Unit(benchmark::kMicrosecond);

void BM_MessagesFrame(benchmark::State& state) {
  tarvo::testing::ServiceScope scope(tarvo::client::ServiceConfig::built_in());
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  {
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    tarvo::page::message::MessagePage page(std::make_shared<tarvo::icons::Icons>(), {}, nullptr);
    // The list has to exist before the loop pushes through it.
    page.messages.emplace();
    for (int i = 0; i < 1000; ++i) {
      tarvo::client::Message m;
      m.id = i;
      m.title = "A message with a title long enough to be cut, number " + std::to_string(i);
      // 328 characters, of which the last 300 have no space to break a line at.
      m.content = "Its text, a few lines long. " + std::string(300, 'x');
      m.author = "staff";
      m.time = support::UtcTime::from_civil(2024, 5, 1, 12);
      m.actions = {{"Open", "url:https://www.tarvo.example"}, {"Chart", "chart:1"}};
      page.messages->push_back(tarvo::page::message::MessageItem{std::move(m)});
    }
    // Ids equal positions in this list, so 3 means the same message either way.
    page.selected = 3;
    tarvo::page::SharedState shared;
    float t = 1;
    for (auto _ : state) {
      t += 1.0f / 60;
      shared.t = shared.rt = t;
      shared.fader.counter = 0;
      support::must(page.update(shared), "update");
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      support::must(page.render(ui, shared), "render");
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
}
BENCHMARK(BM_MessagesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
