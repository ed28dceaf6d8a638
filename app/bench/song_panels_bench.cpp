// The song scene's side panels drawn on the recording GL table: the leaderboard with 100
// rows and the mods panel (budget: 0.5 ms a frame each).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/song/scene.h"
#include "audio/backend/dummy.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "framework/image.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "ui/testing/fonts.h"

namespace {

// Makes an 8 by 8 opaque grey texture with `v` in all three colour channels. `run` creates the
// headless context before the Bench that calls this.
engine::SharedTexture solid(float v) {
  return engine::SharedTexture::from_image(
      framework::Image::gen_image_color(8, 8, framework::Color{v, v, v, 1}));
}

// A local chart's scene with the given panel long open.
struct Bench {
  explicit Bench(tarvo::scene::SongPanel panel) {
    // Static because the data root is set only once per process and must still name an existing
    // folder when later Bench objects are built.
    static const support::testing::TempDir root;
    if (!tarvo::data::DATA.installed()) {
      tarvo::data_root().set(root.path().string());
      tarvo::data::install_data(tarvo::data::Data{});
    }
    {
      auto data = tarvo::data::get_data_mut();
      data->config.offline_mode = true;
      // The record survives from one Bench to the next, so without clearing it each run would
      // append another copy of the same chart.
      data->charts.clear();
      tarvo::data::LocalChart chart;
      // The same path is passed to the scene's constructor below; keep the two equal so that the
      // scene and the record refer to one chart.
      chart.local_path = "custom/bench";
      data->charts.push_back(chart);
      tarvo::client::User me;
      // Matches the row built with i = 49 below, whose player is 50, so the leaderboard contains
      // the signed-in player at rank 50 with a score of 951000.
      me.id = 50;
      data->me = me;
    }
    auto icons = std::make_shared<tarvo::icons::Icons>();
    icons->user = solid(0.6f);
    tarvo::charts_view::ChartEntry entry;
    entry.info.name = "Bench";
    entry.illustration = tarvo::page::Illustration::from_texture(solid(0.3f));
    scene = std::make_unique<tarvo::scene::SongScene>(std::move(entry), "custom/bench", icons,
                                                      std::array<engine::SharedTexture, 8>{},
                                                      engine::config::Mods{}, nullptr);
    // Dropped before entering, so no preview job is left to run alongside the measured frames.
    scene->preview_task.reset();
    support::must(scene->enter(clock, std::nullopt), "enter");
    // Creates the empty list first, since the rows are pushed through it. Scores fall by 1000 per
    // rank, from 1000000 at rank 1 to 901000 at rank 100.
    scene->ldb_records.emplace();
    for (std::uint32_t i = 0; i < 100; ++i) {
      tarvo::client::RankedRecord r;
      r.rank = i + 1;
      r.record.player = static_cast<std::int32_t>(i + 1);
      r.record.score = 1000000 - static_cast<std::int32_t>(i) * 1000;
      r.record.accuracy = 0.99f;
      scene->ldb_records->push_back({r, {}});
    }
    scene->panel = panel;
    // The scene was entered at time 0. With the panel time at 0.5 and the clock moved to 2.0, the
    // panel has been open for 1.5 seconds before the first frame adds its step.
    scene->panel_time = 0.5f;
    real = 2.0;
  }

  // Declaration order matters: the guard needs the runtime, and the clock's callback reads `real`.
  // In reverse, the scene is destroyed first, while its clock and the entered runtime still exist.
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  double real = 0;
  // The callback captures `this`, so a Bench must stay where it was built.
  engine::TimeManager clock = engine::TimeManager::manual([this] { return real; });
  std::unique_ptr<tarvo::scene::SongScene> scene;
};

// Shared body of both benchmarks. The sound factory is replaced before the scene exists, and the
// block ends the scene and painter before the sound state is reset.
void run(benchmark::State& state, tarvo::scene::SongPanel panel) {
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  ui::set_ui_audio_backend_factory([] { return std::make_unique<audio::DummyBackend>(); });
  {
    auto painter =
        support::must(ui::TextPainter::create(
                          uitest::read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), std::nullopt),
                      "painter");
    Bench b(panel);
    for (auto _ : state) {
      b.real += 1.0 / 60;
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      // Only the panel's contents are drawn, without the rest of the scene. The time is passed
      // directly from the same value the clock reads, so both advance together by 1/60 second.
      b.scene->render_panel_contents(ui, static_cast<float>(b.real));
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
  ui::reset_ui_audio_for_tests();
}

void BM_SongLeaderboardPanel100Rows(benchmark::State& state) {
  run(state, tarvo::scene::SongPanel::Leaderboard);
}
BENCHMARK(BM_SongLeaderboardPanel100Rows)->Unit(benchmark::kMicrosecond);

// Uses the same setup as the leaderboard run, including the 100 records; only the selected panel
// differs.
void BM_SongModsPanel(benchmark::State& state) { run(state, tarvo::scene::SongPanel::Mods); }
BENCHMARK(BM_SongModsPanel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
