// Arbitrary page text through the real element factory, whose image and collection sources
// answer at once with the bytes after the first NUL of the input. Pages that parse are drawn
// for three frames, touched once, and asked for their top layer, next scene and result.
// Nothing may crash, every vertex that reaches the batcher has a finite position, and
// whatever goes wrong is at most a warning.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "service/client/model/read.h"
#include "app/uml/elements.h"
#include "app/uml/ui_canvas.h"
#include "app/uml/uml.h"
#include "engine/ext/shared_texture.h"
#include "engine/testing/headless.h"
#include "log/log.h"
#include "support/error.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"

namespace {

using namespace tarvo::uml;

struct World {
  engine::testing::HeadlessContext headless;
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
  tarvo_log::LogCapture log;
};

World& world() {
  static World* w = new World();
  return *w;
}

void check_batch() {
  auto& quad = framework::get_context().quad_gl;
  for (std::size_t i = 0; i < quad.draw_calls_count(); ++i) {
    for (const auto& v : quad.draw_call(i).vertices) {
      if (!std::isfinite(v.position[0]) || !std::isfinite(v.position[1]) || !std::isfinite(v.position[2])) {
        std::fprintf(stderr, "a vertex position is not finite\n");
        std::abort();
      }
    }
  }
  quad.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  auto body = std::make_shared<const std::string>(nul == std::string_view::npos ? std::string_view{}
                                                                                : input.substr(nul + 1));

  PageSources sources;
  sources.image = [body](std::string, std::size_t) -> asio::awaitable<support::Result<ImageBytes>> {
    co_return body;
  };
  sources.collection = [body](std::int32_t) -> asio::awaitable<support::Result<tarvo::client::Collection>> {
    co_return tarvo::client::read<tarvo::client::Collection>(*body);
  };
  PageElements factory(std::make_shared<tarvo::icons::Icons>(), {}, sources);
  w.log.clear();
  {
    auto doc = Uml::parse(text, factory);
    if (!doc) return 0;
    for (int i = 0; i < 20000 && !jobs_settled(*doc); ++i) std::this_thread::yield();

    for (int frame = 0; frame < 3; ++frame) {
      const float t = static_cast<float>(frame) / 60;
      ui::Ui ui(w.painter);
      const ui::Mat3 before = ui.transform;
      UiCanvas canvas(ui);
      const PageVar vars[] = {{"t", t}, {"o", 0}, {"top", 0}, {"joined", -1}};
      (void)doc->render(canvas, t, t, vars);
      if (ui.transform != before || ui.alpha != 1.0f) {
        std::fprintf(stderr, "render left the context changed\n");
        std::abort();
      }
      (void)doc->render_top(canvas, t, t);
      check_batch();
    }
    std::optional<std::string> action;
    (void)doc->touch(framework::Touch{1, framework::TouchPhase::Started, {0.1f, 0.1f}, 0}, 0.05f, 0.05f,
                     action);
    (void)doc->touch(framework::Touch{1, framework::TouchPhase::Ended, {0.1f, 0.1f}, 0}, 0.05f, 0.05f,
                     action);
    if (action) (void)page_action(*action);
    (void)doc->next_scene();
    doc->on_result(0.1f, 1);
  }
  engine::delete_pending_textures();
  for (const auto& r : w.log.records()) {
    if (r.level == tarvo_log::Level::Error) {
      std::fprintf(stderr, "an error was logged: %s\n", r.message.value_or("").c_str());
      std::abort();
    }
  }
  return 0;
}
