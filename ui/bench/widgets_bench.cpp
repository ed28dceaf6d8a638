// One busy overlay frame on a GL table that records instead of drawing: a scroll view of
// 200 text buttons, ten toasts, a dialog and the text-input panel over it, then the batch
// drawn. The frame budget for all of it is 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/input.h"
#include "ui/message.h"
#include "engine/time.h"
#include "ui/dialog.h"
#include "ui/scroll.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "support/panic.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"
#include "ui/testing/fonts.h"

using namespace ui;

namespace {

// The context is given the address of display, so display is declared before it: members are
// destroyed in reverse order and display outlives ctx.
struct Screen {
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display{1600, 900};
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
  std::optional<TextPainter> painter;
  Screen() {
    // The library may call the benchmark function several times in one process, and each call
    // builds a new graphics context.
    ui::forget_materials_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    painter.emplace(
        support::must(TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font"));
  }
  ~Screen() {
    clear_shown_dialog();
    ui::reset_requests_for_tests();
    ui::reset_messages_for_tests();
    // Done by hand because members are destroyed only after this body, which would be after the
    // global context is reset.
    painter.reset();
    framework::reset_global_context_for_tests();
  }
};

void BM_WidgetsFrame(benchmark::State& state) {
  Screen screen;
  double now = 1.0;
  // Toast time follows now, which moves 1/60 per iteration, so a frame's toast state depends on
  // the frame count and not on the machine's speed.
  ui::set_toast_clock_for_tests(engine::TimeManager::manual([&] { return now; }));
  // The handles are held for the whole run, since a dropped handle ends its toast at the next
  // frame.
  std::vector<ui::MessageHandle> toasts;
  for (int i = 0; i < 10; ++i)
    toasts.push_back(ui::show_message("Chart " + std::to_string(i) + " downloaded", 1e6f,
                                      static_cast<ui::MessageKind>(i % 4)));
  Dialog::plain("Delete chart", "The chart and its local records will be removed from this device.")
      .with_buttons({"Cancel", "Delete"})
      .show();
  ui::request_input("bench", ui::InputRequest{.text = "a search query"});

  // Built before the timed loop, so making these strings is not measured.
  std::vector<std::string> ids, labels;
  for (int i = 0; i < 200; ++i) {
    ids.push_back("row" + std::to_string(i));
    labels.push_back("Chart " + std::to_string(1000 + i) + " - Level 12");
  }
  Scroll scroll;
  scroll.set_size(1.2f, 1.0f);
  int frame = 0;
  for (auto _ : state) {
    now += 1.0 / 60;
    const float t = static_cast<float>(frame++) / 60;
    {
      Ui ui(*screen.painter);
      // Shifting by half of the 1.2 by 1.0 view centres it on the origin.
      ui.with(Mat3::translation(-0.6f, -0.5f), [&](Ui& u) {
        scroll.render(u, [&](Ui& c) {
          for (std::size_t i = 0; i < ids.size(); ++i)
            c.text_button(ids[i], Rect{0, 0.1f * static_cast<float>(i), 1.1f, 0.08f}, labels[i]);
          // The content size: 200 rows at a pitch of 0.1 make it 20 high in a view 1.0 high.
          return Vec2{1.1f, 0.1f * static_cast<float>(ids.size())};
        });
        return 0;
      });
      ui::draw_toasts(ui);
      render_shown_dialog(ui, t);
      ui::render_input_dialog_at(t, ui);
    }
    framework::get_context().perform_render_passes();
    // Without this the recorded calls would pile up over the iterations.
    screen.gl.clear();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WidgetsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
