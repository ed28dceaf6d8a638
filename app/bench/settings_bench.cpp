// The settings page per frame, over the recording GL table: one frame of each tab with
// every lookup and format of its rows (budget: 0.5 ms each).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "service/data/data.h"
#include "app/page/settings.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "platform/testing/shell.h"
#include "support/panic.h"
#include "support/testing/temp_dir.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "ui/testing/fonts.h"

namespace {

namespace settings = tarvo::page::settings;

// Kept at namespace scope because the `displays` callback below returns a reference to it, which
// must stay valid for as long as a page may call it.
const std::vector<ui::DisplayInfo> kDisplays{{"DISPLAY1", 1920, 1080, 60, false}};

// Members are destroyed in reverse order, so the page goes before the data root it was given a
// pointer to, and the headless context goes last. Keep `headless` first and `page` after `root`.
struct Setting {
  Setting() {
    // The data record is process-wide, while a new Setting is built for every benchmark run, so
    // only the first one installs it.
    if (!tarvo::data::DATA.installed()) tarvo::data::install_data(tarvo::data::Data{});
    ui::forget_materials_for_tests();
    root.set(dir.path().string());
    settings::SettingsEnv env;
    // Points into this object, so a Setting must not be copied or moved once its page exists.
    env.root = &root;
    env.shell = std::make_shared<platform::testing::FakeShellIntegration>();
    env.executable = [] { return std::optional<std::filesystem::path>("/opt/tarvo/tarvo"); };
    env.displays = []() -> const std::vector<ui::DisplayInfo>& { return kDisplays; };
    page = std::make_unique<settings::SettingsPage>(engine::SharedTexture(), engine::SharedTexture(),
                                                    std::move(env));
    page->general.cache_size = 1536;
  }
  engine::testing::HeadlessContext headless{1280, 720};
  support::testing::TempDir dir;
  tarvo::DataRoot root;
  std::unique_ptr<settings::SettingsPage> page;
  tarvo::page::SharedState state;
};

// Setup is repeated for each tab but stays outside the timed loop. Only rendering and the flush
// are measured; the page's update is never called.
void BM_SettingsTabFrame(benchmark::State& state) {
  Setting s;
  auto painter =
      support::must(ui::TextPainter::create(
                        uitest::read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), std::nullopt),
                    "painter");
  // `range(0)` reads the first benchmark argument, which DenseRange below runs from 0 to 4
  // inclusive. Argument 3, for example, measures the Debug tab.
  s.page->tabs.selected = static_cast<std::uint64_t>(state.range(0));
  float t = 1;
  for (auto _ : state) {
    t += 1.0f / 60;
    s.state.t = s.state.rt = t;
    ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
    if (!s.page->render(ui, s.state)) std::abort();
    framework::get_internal_gl().flush();
    s.headless.gl.clear();
  }
}
// General, Audio, Chart, Debug, Info.
BENCHMARK(BM_SettingsTabFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
