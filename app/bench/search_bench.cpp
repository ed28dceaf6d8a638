// The search page per frame, over the recording GL table.
//
// BM_SearchFrame50x50 is one update and one draw of the page holding 50 players and 50
// charts (budget: 1 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/page/search.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

namespace search = tarvo::page::search;

// Only the GL name is filled in on an empty texture, so no pixels are uploaded. The handle is
// unowned because the id was made up here and was not allocated by GL.
engine::SharedTexture fake_texture(std::uint32_t id) {
  framework::Texture2D t = framework::Texture2D::empty();
  t.raw.texture = id;
  return engine::SharedTexture::unowned(t);
}

// Query, players and charts are written straight into the page, so the timed frames start from
// finished results without any search having to run.
void BM_SearchFrame50x50(benchmark::State& state) {
  engine::testing::HeadlessContext headless{1280, 720};
  support::Runtime rt;
  auto entered = rt.enter();
  ui::forget_materials_for_tests();
  auto icons = std::make_shared<tarvo::icons::Icons>();
  icons->user = fake_texture(100);
  search::SearchPage page(icons, {});
  page.query = "a";
  for (int i = 0; i < 50; ++i) {
    search::UserResult u;
    u.user.id = i + 1;
    u.user.name = "Player " + std::to_string(i);
    u.user.status = "online";
    // Gives a badge to indices 0, 7, 14 and so on up to 49, which is 8 of the 50 players, so rows
    // with and without badges are both present.
    if (i % 7 == 0) u.user.badges = {"admin"};
    page.users.push_back(std::move(u));
    // Covers get ids 200 to 249, one per chart and apart from the user icon's 100, so no two cards
    // name the same texture.
    search::ChartResult c{{}, {}, tarvo::page::Illustration::from_texture(fake_texture(200 + i))};
    c.chart.id = 1000 + i;
    c.chart.name = "Chart " + std::to_string(i);
    c.chart.level = "IN Lv.13";
    c.chart.charter = "charter";
    c.chart.composer = "composer";
    page.charts.push_back(std::move(c));
  }
  auto painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
  tarvo::page::SharedState shared;
  float t = 1;
  for (auto _ : state) {
    t += 1.0f / 60;
    shared.t = shared.rt = t;
    // A failure ends the process at once, here and after the render, so no timing is reported for
    // a page that stopped working.
    if (!page.update(shared)) std::abort();
    ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
    if (!page.render(ui, shared)) std::abort();
    framework::get_internal_gl().flush();
    headless.gl.clear();
  }
}
BENCHMARK(BM_SearchFrame50x50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
