// The home page per frame, over the recording GL table.
//
// BM_HomeFrameWithPanel draws the page with the character panel open (budget: 1 ms).
// BM_HomeUpdateIdle is one update with every job slot empty and nothing due (budget: 50 µs).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include <chrono>
#include <thread>

#include "service/data/data.h"
#include "app/login.h"
#include "app/page/home.h"
#include "app/kit/terms.h"
#include "app/testing/home_destinations.h"
#include "engine/testing/headless.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "support/panic.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "ui/testing/fonts.h"

namespace {

namespace home = tarvo::page::home;

engine::SharedTexture fake_texture(std::uint32_t id) {
  framework::Texture2D t = framework::Texture2D::empty();
  t.raw.texture = id;
  return engine::SharedTexture::unowned(t);
}

struct Setting {
  Setting() {
    if (!tarvo::data::DATA.installed()) tarvo::data::install_data(tarvo::data::Data{});
    ui::forget_materials_for_tests();
    auto icons = std::make_shared<tarvo::icons::Icons>();
    std::uint32_t n = 100;
    for (auto* t : {&icons->resume, &icons->medal, &icons->respack, &icons->message, &icons->settings,
                    &icons->user, &icons->search})
      *t = fake_texture(n++);
    home::HomeEnv env;
    env.terms = &terms;
    env.seed = 1;
    page = std::make_unique<home::HomePage>(
        icons, std::make_unique<tarvo::login::Login>(std::make_shared<tarvo::scene::LoginTerms>(terms)),
        tarvo::testing::RecordingDestinations{}.all(), home::StartupJobs{}, tarvo::data::StartupNotes{},
        std::move(env));
    page->character.intro =
        "A character with an introduction of a few lines, wrapped in the panel's scroll view.";
  }
  engine::testing::HeadlessContext headless{1280, 720};
  tarvo::scene::Terms terms;
  std::unique_ptr<home::HomePage> page;
  tarvo::page::SharedState state;
};

void BM_HomeFrameWithPanel(benchmark::State& state) {
  Setting s;
  auto painter =
      support::must(ui::TextPainter::create(
                        uitest::read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), std::nullopt),
                    "painter");
  s.page->char_panel = home::Tweened::resting(1);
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
BENCHMARK(BM_HomeFrameWithPanel)->Unit(benchmark::kMicrosecond);

void BM_HomeUpdateIdle(benchmark::State& state) {
  Setting s;
  s.state.t = s.state.rt = 10;
  // The first updates start and take what is due (the board's empty pick, the character
  // decision, the picture job of the built-in character); then every slot stays empty.
  for (int i = 0; i < 2000 && (s.page->illu_task || s.page->board_task || s.page->board_time != 10); ++i) {
    if (!s.page->update(s.state)) std::abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto _ : state) {
    if (!s.page->update(s.state)) std::abort();
  }
  if (s.page->board_task || s.page->me_task || s.page->char_task) state.SkipWithError("a job slot was busy");
}
BENCHMARK(BM_HomeUpdateIdle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
