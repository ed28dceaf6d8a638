// One frame of the resource-pack page: its update and its drawing with 50 installed packs
// listed and the built-in pack's preview running, on the recording GL table (cleared each
// frame) and the null audio back end (budget: 1 ms).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/data/data.h"
#include "app/page/respack.h"
#include "service/paths.h"
#include "audio/backend/dummy.h"
#include "engine/fs.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "support/panic.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "support/testing/temp_dir.h"

namespace {

// The configuration argument is ignored, which lets this function serve as the page's audio
// factory. Each call builds a separate manager on its own null back end.
support::Result<audio::AudioManager> dummy_audio(const engine::config::Config&) {
  return audio::AudioManager::create(std::make_unique<audio::DummyBackend>());
}

// Setup fills the data folder with 50 copies of the built-in pack, lists them in the data record
// and waits for the built-in pack to load. The timed loop then measures update, render and flush
// together.
void BM_ResPackFrame(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  // The process's data root is set once; every repetition starts from an empty folder.
  static const auto root = [] {
    // Static like `dir`, so the temporary folder outlives every repetition. A local one would
    // leave the process-wide data root pointing at a deleted folder.
    static const support::testing::TempDir scratch;
    auto dir = scratch / "root";
    tarvo::data_root().set(dir.string());
    tarvo::data::install_data(tarvo::data::Data{});
    return dir;
  }();
  std::filesystem::remove_all(root);
  engine::fs::set_assets_folder(TARVO_ASSETS_DIR);
  framework::set_assets_folder(TARVO_ASSETS_DIR);
  // Asked for after the wipe above, because the recursive copies below create pack0 to pack49 but
  // not their parent folder.
  const std::filesystem::path packs = support::must(tarvo::respack_dir(), "respack folder");
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    names.push_back("pack" + std::to_string(i));
    std::filesystem::copy(std::filesystem::path(TARVO_ASSETS_DIR) / "respack", packs / names.back(),
                          std::filesystem::copy_options::recursive);
  }
  {
    // The inner scope ends this mutable handle before the page is built and starts reading the
    // record.
    auto data = tarvo::data::get_data_mut();
    data->respacks = names;
    data->respack_id = 0;
  }
  {
    // This block destroys the page and the painter before the folder they worked from is removed
    // at the end.
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    auto page = support::must(
        tarvo::page::respack::ResPackPage::create(std::make_shared<tarvo::icons::Icons>(), {dummy_audio}),
        "page");
    tarvo::page::SharedState shared;
    // Loading is driven by repeated updates outside the timed loop. With at least 1 ms of sleep
    // per pass, 5000 passes give the job about five seconds or more before the wait is abandoned.
    for (int i = 0; i < 5000 && page->items[0].load_job; ++i) {
      support::must(page->update(shared), "update");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Also catches a job that ended without producing a pack. Once the error is set, the timed
    // loop runs no iterations, but the cleanup below still happens.
    if (!page->items[0].pack) state.SkipWithError("the built-in pack did not load");
    float t = 0;
    for (auto _ : state) {
      t += 1.0f / 60;
      shared.t = shared.rt = t;
      support::must(page->update(shared), "update");
      {
        ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
        // Restarted every frame so that a count left by the previous render cannot carry into this
        // one.
        shared.fader.counter = 0;
        support::must(page->render(ui, shared), "render");
      }
      framework::get_internal_gl().flush();
      // Without this the recorded calls would pile up, and memory use would grow with the number
      // of iterations.
      headless.gl.clear();
    }
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ResPackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
