// The main scene's frame: update and render with one page over the striped background
// material, on the recording GL table cleared every frame (budget: 0.3 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "service/data/data.h"
#include "app/scene/main.h"
#include "engine/testing/headless.h"
#include "audio/backend/dummy.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "support/panic.h"
#include "support/testing/temp_dir.h"
#include "ui/testing/fonts.h"

namespace {

// A page of a few rows, as light as the home page at rest.
class RowsPage final : public tarvo::page::Page {
 public:
  tarvo::page::Label label() override { return "Library"; }
  support::Result<void> update(tarvo::page::SharedState&) override { return {}; }
  support::Result<bool> touch(const framework::Touch&, tarvo::page::SharedState&) override { return false; }
  support::Result<void> render(ui::Ui& ui, tarvo::page::SharedState& s) override {
    // Rows are 0.08 high at steps of 0.1, which leaves gaps of 0.02; the first starts at -0.4 and
    // the last at 0.3. Each goes through the fader on its own, as a separate item.
    for (int i = 0; i < 8; ++i)
      s.fader.apply(ui, s.t, [&](ui::Ui& u) {
        u.fill_rect({-0.8f, -0.4f + 0.1f * static_cast<float>(i), 1.6f, 0.08f},
                    framework::Color{1, 1, 1, 0.2f});
      });
    return {};
  }
};

void BM_MainSceneFrame(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  // Materials are cached beyond one call of this function, while the GL context is new in each, so
  // both caches are dropped before anything draws.
  ui::forget_materials_for_tests();
  tarvo::scene::forget_background_material_for_tests();
  // Set before the scene exists, so that interface sounds go to the dummy backend and need no
  // audio device; the reset at the end undoes it.
  ui::set_ui_audio_backend_factory([] { return std::make_unique<audio::DummyBackend>(); });
  // The data root is set for the whole process and only on the first call, so the directory must
  // outlast that call.
  static const support::testing::TempDir root;
  if (!tarvo::data::DATA.installed()) {
    tarvo::data_root().set(root.path().string());
    tarvo::data::install_data(tarvo::data::Data{});
  }
  {
    auto painter =
        support::must(ui::TextPainter::create(
                          uitest::read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), std::nullopt),
                      "painter");
    // The bold painter goes into a global slot, not a local variable, and so needs the explicit
    // clear below.
    ui::install_bold_painter(support::must(
        ui::TextPainter::create(uitest::read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"),
                                std::nullopt),
        "bold painter"));
    tarvo::scene::MainScene scene(tarvo::page::SharedState{}, engine::SharedTexture(),
                                  engine::SharedTexture(), nullptr, engine::SharedTexture(), {0, 0});
    scene.push_page(std::make_unique<RowsPage>());
    // Asked for before the timed loop, so a missing material is reported instead of timing a frame
    // without the background.
    if (!tarvo::scene::background_material()) state.SkipWithError("no background material");
    double real = 0;
    auto clock = engine::TimeManager::manual([&] { return real; });
    support::must(scene.enter(clock, std::nullopt), "enter");
    for (auto _ : state) {
      // Time moves before the update, so every frame sees a step of 1/60 s, the first one
      // included.
      real += 1.0 / 60;
      if (!scene.update(clock)) state.SkipWithError("update failed");
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      if (!scene.render(clock, ui)) state.SkipWithError("render failed");
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
    // Leaving the block would not destroy this painter; it has to go while the headless context is
    // still there.
    ui::bold_painter_slot().clear();
  }
  ui::reset_ui_audio_for_tests();
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
