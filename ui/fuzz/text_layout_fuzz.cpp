// Text layout and measuring over arbitrary text, sizes, widths and switches: no crash, and
// the rectangle of every layout is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "ui/text.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"
#include "ui/testing/fonts.h"

namespace {

std::vector<std::uint8_t> read_font(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // A path that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct World {
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display{1280, 720};
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
  std::optional<ui::TextPainter> painter;
  World() {
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    auto p = ui::TextPainter::create(read_font(uitest::kBoldFont), read_font(uitest::kMainFont));
    // Stops at the first input when the fonts give no painter, as nothing could be tested then.
    if (!p) std::abort();
    painter.emplace(std::move(*p));
  }
};

bool finite(const framework::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built by the first input and kept for the life of the process, so later inputs share its
  // painter and context.
  static World* world = new World();
  // Exactly four bytes is still a case: it lays out an empty text.
  if (size < 4) return 0;
  // Byte 0: the switches and whether a width is set; 1: size; 2: width; 3: anchor.
  const std::uint8_t flags = data[0];
  const float text_size = static_cast<float>(data[1]) / 64.0f;  // 0 .. 4
  const float width = static_cast<float>(data[2]) / 128.0f;     // 0 .. 2
  const float anchor = static_cast<float>(data[3]) / 255.0f;
  // The explicit length keeps NUL bytes, and the bytes need not be valid UTF-8.
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

  world->gl.clear();
  ui::Ui ui(*world->painter);
  ui::DrawText t = ui.text(text);
  // One byte drives both axes in opposite directions: 0 gives the anchor (0, 1) and 255 gives (1,
  // 0).
  t.size(text_size).anchor(anchor, 1 - anchor).pos(-0.5f, 0.1f);
  t.baseline((flags & 1) != 0).multiline((flags & 2) != 0).break_anywhere((flags & 4) != 0);
  // A width of 0 is passed on as a real limit, unlike leaving the limit unset.
  if (flags & 8) t.max_width(width);
  const framework::Rect measured = t.measure();
  if (!finite(measured)) std::abort();
  if (flags & 16) {
    const framework::Rect drawn = t.draw();
    // Drawing must return the measured rectangle bit for bit; memcmp is stricter than ==, as it
    // tells 0.0 from -0.0.
    if (!finite(drawn) || std::memcmp(&drawn, &measured, sizeof drawn) != 0) std::abort();
    // No render pass runs here, so the batched geometry is dropped before the next input.
    framework::get_context().quad_gl.reset();
  }
  return 0;
}
