// One frame of a busy event page drawn by the real elements over the recording GL table:
// 100 texts, 100 rectangles, 50 buttons, 20 loaded images and a collection of 30 charts.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "service/client/model/read.h"
#include "service/testing/chart_record.h"
#include "app/uml/elements.h"
#include "app/uml/ui_canvas.h"
#include "app/uml/uml.h"
#include "engine/testing/headless.h"
#include "framework/image.h"
#include "support/error.h"
#include "support/testing/temp_dir.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"

namespace {

using namespace tarvo::uml;

// Builds the page source, one element per line. Each loop lays its items out from the index alone,
// so the text is the same on every run. Doubled braces in the format strings come out as single
// ones.
std::string busy_page() {
  std::string page;
  // Four columns, a new row every fourth item: i = 7 gives column 3 and row 1, so x is 0.05 +
  // about 0.9 and y starts at 0.05. The sin(t) stays in the page as an expression, so the position
  // depends on the frame's t.
  for (int i = 0; i < 100; ++i)
    page += fmt::format(
        "p(id: t{0}, x: 0.05 + {1}, y: {2} + sin(t) * 0.01, size: 0.6, mw: 0.5) {{Row {0} of the event}}\n",
        i, (i % 4) * 0.3, (i / 4) * 0.05);
  // Alternates rad between 0.01 and 0, so one frame covers both cases.
  for (int i = 0; i < 100; ++i)
    page += fmt::format("r(r: [{0}, {1}, 0.25, 0.04], rad: {2}, c: \"#80ff8040\")\n", (i % 4) * 0.3,
                        (i / 4) * 0.05, i % 2 == 0 ? "0.01" : "0");
  for (int i = 0; i < 50; ++i)
    page += fmt::format("btn(id: b{0}, r: [{1}, {2}, 0.25, 0.04], action: \"open:https://a.example/{0}\")\n",
                        i, (i % 4) * 0.3, (i / 4) * 0.05);
  for (int i = 0; i < 20; ++i)
    page += fmt::format("img(url: \"https://a.example/{0}.png\", r: [{1}, 1.5, 0.2, 0.1], t: \"fit\")\n", i,
                        i * 0.06);
  page += "col(cid: 1, r: [0, 1.7, 1.2, 0.6], rh: 0.25)\n";
  return page;
}

std::string collection_of(int n) {
  std::string charts;
  // The comma goes before every record but the first, which keeps the array valid JSON, also when
  // n is 0.
  for (int i = 0; i < n; ++i) charts += (i ? "," : "") + tarvo::testing::chart_record_json(i + 1);
  return fmt::format(R"({{"id":1,"owner":1,"name":"c","description":"","created":"2024-03-01T12:00:00Z",)"
                     R"("updated":"2024-03-01T12:00:00Z","charts":[{}],"public":true}})",
                     charts);
}

void BM_BusyPageFrame(benchmark::State& state) {
  // Declared first and so destroyed last, after the painter and the page.
  engine::testing::HeadlessContext headless;
  auto painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
  // A 64 × 32 PNG, encoded by the decoder's own library through a temporary file.
  const support::testing::TempDir dir;
  const std::string png_path = (dir / "banner.png").string();
  support::must(framework::Image::gen_image_color(64, 32, {0, 0, 1, 1}).export_png(png_path), "png");
  auto png = std::make_shared<const std::string>(support::testing::read_file(png_path));
  const std::string collection = collection_of(30);

  PageSources sources;
  // The captures live in the lambda object, not in the coroutine frame, so that object must
  // outlive every load it starts. All images share one PNG buffer.
  sources.image = [png](std::string, std::size_t) -> asio::awaitable<support::Result<ImageBytes>> {
    co_return png;
  };
  sources.collection =
      [collection](std::int32_t) -> asio::awaitable<support::Result<tarvo::client::Collection>> {
    co_return tarvo::client::read<tarvo::client::Collection>(collection);
  };
  PageElements factory(std::make_shared<tarvo::icons::Icons>(), {}, sources);
  // Loading is waited out before the timed loop, which then measures drawing alone.
  auto doc = support::must(Uml::parse(busy_page(), factory), "page");
  while (!jobs_settled(doc)) std::this_thread::yield();

  auto& quad = framework::get_context().quad_gl;
  float t = 0;
  for (auto _ : state) {
    ui::Ui ui(painter);
    UiCanvas canvas(ui);
    const PageVar vars[] = {{"t", t}, {"o", 0}, {"top", 0}, {"joined", -1}};
    auto size = doc.render(canvas, t, t, vars);
    benchmark::DoNotOptimize(size);
    // Keeps one frame's quads from piling up into the next; its cost counts in the timing.
    quad.reset();
    t += 1.0f / 60;
  }
}
BENCHMARK(BM_BusyPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
