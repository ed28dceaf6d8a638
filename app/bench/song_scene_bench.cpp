// The song scene's frame on the recording GL table: its update with every job idle
// (budget: 20 µs) and the drawing of the main screen (budget: 0.5 ms).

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

// Gives an opaque 8 by 8 grey texture; 0.8, for example, sets red, green and blue to 0.8 and alpha
// to 1. A separate texture is made on each call.
engine::SharedTexture solid(float v) {
  return engine::SharedTexture::from_image(
      framework::Image::gen_image_color(8, 8, framework::Color{v, v, v, 1}));
}

// A local chart with a record, the whole icon set and the rank icons, every job idle.
struct Bench {
  Bench() {
    // Lives until the process ends, because the data root set from it is not set again by later
    // Bench objects.
    static const support::testing::TempDir root;
    if (!tarvo::data::DATA.installed()) {
      tarvo::data_root().set(root.path().string());
      tarvo::data::install_data(tarvo::data::Data{});
    }
    {
      auto data = tarvo::data::get_data_mut();
      data->config.offline_mode = true;
      // Every Bench reuses the installed record, so the old entry is removed first and the list
      // always holds exactly one chart.
      data->charts.clear();
      tarvo::data::LocalChart chart;
      chart.local_path = "custom/bench";
      // Gives the chart a stored result of 930000 points at 93 percent, so the scene has a record
      // to show and not just an unplayed chart.
      chart.record = tarvo::data::SimpleRecord{930000, 0.93f, false};
      data->charts.push_back(chart);
    }
    auto icons = std::make_shared<tarvo::icons::Icons>();
    // The list holds pointers so that the loop assigns to the icon fields themselves. Each gets
    // its own texture, so drawing two icons does not reuse one handle.
    for (engine::SharedTexture* t :
         {&icons->back, &icons->menu, &icons->info, &icons->star, &icons->star_outline, &icons->edit,
          &icons->mod, &icons->leaderboard, &icons->resume, &icons->download})
      *t = solid(0.8f);
    std::array<engine::SharedTexture, 8> ranks;
    for (auto& r : ranks) r = solid(0.5f);
    tarvo::charts_view::ChartEntry entry;
    entry.info.name = "A chart of the usual length";
    entry.info.composer = "Composer";
    entry.illustration = tarvo::page::Illustration::from_texture(solid(0.3f));
    scene = std::make_unique<tarvo::scene::SongScene>(std::move(entry), "custom/bench", icons, ranks,
                                                      engine::config::Mods{}, nullptr);
    // Removed before `enter`, so the idle update is not charged for a preview job still in
    // progress.
    scene->preview_task.reset();
    // Runs while `real` is still 0, so the step of one second that follows places every measured
    // frame at least a second after entry.
    support::must(scene->enter(clock, std::nullopt), "enter");
    // Past the opening fade.
    real += 1.0;
  }

  // The guard is built from the runtime and so must follow it. The scene is last, which makes it
  // the first to be destroyed, before the clock, the guard and the runtime.
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  double real = 0;
  // Reads `real` through `this` whenever the time is needed, so changing that field moves the
  // scene's clock. It also means a Bench cannot be moved.
  engine::TimeManager clock = engine::TimeManager::manual([this] { return real; });
  std::unique_ptr<tarvo::scene::SongScene> scene;
};

// No painter is needed because nothing is drawn. The clock advances by 1/60 second per iteration,
// so the scene sees time passing as in a real frame loop.
void BM_SongSceneUpdateIdle(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  ui::set_ui_audio_backend_factory([] { return std::make_unique<audio::DummyBackend>(); });
  {
    // Scoped so that the scene is gone before the sound state is reset below.
    Bench b;
    for (auto _ : state) {
      b.real += 1.0 / 60;
      if (!b.scene->update(b.clock)) state.SkipWithError("update failed");
    }
  }
  ui::reset_ui_audio_for_tests();
}
BENCHMARK(BM_SongSceneUpdateIdle)->Unit(benchmark::kMicrosecond);

// Unlike the update benchmark, this leaves the clock fixed at 1.0, so all iterations draw the
// scene at the same moment. The scene's update is not called either, which keeps its cost out of
// the figure.
void BM_SongSceneRender(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  // Installed before the Bench is built, so sounds created by the scene use the null back end.
  ui::set_ui_audio_backend_factory([] { return std::make_unique<audio::DummyBackend>(); });
  {
    auto painter =
        support::must(ui::TextPainter::create(
                          uitest::read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), std::nullopt),
                      "painter");
    Bench b;
    for (auto _ : state) {
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      if (!b.scene->render(b.clock, ui)) state.SkipWithError("render failed");
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
  ui::reset_ui_audio_for_tests();
}
BENCHMARK(BM_SongSceneRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
