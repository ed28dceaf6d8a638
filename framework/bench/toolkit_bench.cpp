// One toolkit window of 200 widgets (buttons, labels, checkboxes, tree nodes) with a scroll
// bar: a whole frame (feed, widgets, render into the draw list, new frame) on the CPU, the
// heap allocations of a steady frame, and the same frame through the frame driver with
// submission to a GL table whose entries do nothing. Beside it the same frame with the
// editing widgets (edit boxes, sliders, input fields, a combo box and a tab bar).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/testing/allocation_count.h"
#include "framework/context.h"
#include "framework/toolkit/root.h"
#include "framework/toolkit/widgets/combobox.h"
#include "window/native/gl/gl_functions.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

// The no-op entries ignore their arguments.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {
using support::testing::allocations_on_this_thread;
}  // namespace

namespace gl = window::gl;
using namespace framework;
using namespace framework::toolkit;

namespace {

gl::GlFunctions noop_table() {
  using namespace window::gl;
  gl::GlFunctions t;
#define TARVO_NOOP(ret, name, params, args)       \
  t.name = [] params -> ret {                     \
    using R = ret;                                \
    if constexpr (!std::is_void_v<R>) return R{}; \
  };
  TARVO_GL_FUNCTIONS(TARVO_NOOP)
#undef TARVO_NOOP
  return t;
}

// The pointer rests over the window; nothing is pressed.
class RestingInput final : public ToolkitInput {
 public:
  Vec2 pointer() override { return {200, 200}; }
  bool left_pressed() override { return false; }
  bool left_released() override { return false; }
  bool is_key_down(KeyCode) override { return false; }
  bool is_key_pressed(KeyCode) override { return false; }
  void take_chars(std::vector<char32_t>&) override {}
  Vec2 wheel() override { return {0, 0}; }
  float dpi_scale() override { return 1; }
  Vec2 screen_size() override { return {1280, 720}; }
};

class NoClipboard final : public ClipboardBridge {
 public:
  std::optional<std::string> get() override { return std::nullopt; }
  void set(const std::string&) override {}
};

bool checks[50];

void widgets(ToolkitState& s) {
  WindowArgs a;
  a.id = 1;
  a.title = "Widgets";
  a.position = {20, 20};
  a.size = {400, 600};
  s.window(a);
  for (int i = 0; i < 50; ++i) {
    (void)s.button("Button");
    s.label("A label of some length");
    s.checkbox(static_cast<WidgetId>(1000 + i), "Check", checks[i]);
    if (s.tree_node(static_cast<WidgetId>(2000 + i), "Node", true) != 2) s.tree_node_end();
  }
  s.end_window();
}

// What the editing widgets edit; the texts are long enough to leave the small-string buffer.
struct EditingModel {
  std::string boxes[60];
  float sliders[20];
  std::string fields[10];
  std::size_t selected = 1;
  EditingModel() {
    for (int i = 0; i < 60; ++i) boxes[i] = "Edit box " + std::to_string(i) + " with a line of text in it";
    for (int i = 0; i < 20; ++i) sliders[i] = static_cast<float>(i) * 5;
    for (int i = 0; i < 10; ++i) fields[i] = "Field " + std::to_string(i) + " and some more text";
  }
};

constexpr std::string_view VARIANTS[] = {"First", "Second", "Third"};
constexpr std::string_view TABS[] = {"General", "Audio", "Video", "Keys"};

// One window: a tab bar, a combo box, 60 edit boxes, 20 sliders and 10 input fields.
void editing_widgets(ToolkitState& s, EditingModel& m) {
  WindowArgs a;
  a.id = 1;
  a.title = "Editing";
  a.position = {20, 20};
  a.size = {600, 680};
  s.window(a);
  TabBar tabs;
  tabs.id = 10;
  tabs.tabs = TABS;
  tabs.size = {560, 24};
  tabs.ui(s);
  ComboBox combo;
  combo.id = 11;
  combo.label = "Choice";
  combo.variants = VARIANTS;
  combo.ui(s, m.selected);
  for (int i = 0; i < 60; ++i) (void)s.edit_box(static_cast<WidgetId>(1000 + i), {560, 20}, m.boxes[i]);
  for (int i = 0; i < 20; ++i)
    s.number_slider(static_cast<WidgetId>(2000 + i), "Slider", 0, 100, m.sliders[i]);
  for (int i = 0; i < 10; ++i) s.input_field(static_cast<WidgetId>(3000 + i), "Field", m.fields[i]);
  s.end_window();
}

// A steady frame of `content` on the CPU with its allocations counted.
template <class Content>
void run_toolkit_frame(benchmark::State& state, Content content) {
  ToolkitState s(std::make_unique<RestingInput>(), std::make_unique<NoClipboard>(), 1280, 720, 4096);
  std::vector<UiDrawCall> list;
  std::size_t widget_allocs = 0;
  auto frame = [&] {
    s.feed_input();
    const std::size_t before = allocations_on_this_thread();
    content(s);
    widget_allocs = allocations_on_this_thread() - before;
    s.render(list);
    s.new_frame(1.0f / 60);
  };
  for (int i = 0; i < 10; ++i) frame();  // glyphs at size 16 and the window records exist now
  std::size_t allocs = 0;
  for (auto _ : state) {
    const std::size_t before = allocations_on_this_thread();
    frame();
    allocs = allocations_on_this_thread() - before;
  }
  state.counters["allocations_per_frame"] = double(allocs);
  state.counters["allocations_in_widgets"] = double(widget_allocs);
  state.counters["draw_calls"] = double(list.size());
  std::size_t vertices = 0;
  for (const UiDrawCall& c : list) vertices += c.vertices.size();
  state.counters["vertices"] = double(vertices);
  state.counters["scroll_bar"] = s.windows.at(1).scrollbar_width;
}

void BM_ToolkitFrame(benchmark::State& state) { run_toolkit_frame(state, widgets); }

void BM_EditingWidgetsFrame(benchmark::State& state) {
  EditingModel model;
  run_toolkit_frame(state, [&](ToolkitState& s) { editing_widgets(s, model); });
}

support::FrameTask<void> app() {
  for (;;) {
    {
      auto root = toolkit_root();
      widgets(*root);
    }
    co_await support::next_frame();
  }
}

void BM_ToolkitFrameWithSubmission(benchmark::State& state) {
  window::testing::RecordingGl recording;  // answers the set-up's shader compiles
  window::testing::FakeDisplay display(1280, 720);
  window::GraphicsContext ctx(false);
  ctx.set_display(&display);
  auto stage = make_stage(ctx);
  set_main_routine(app());
  gl::GlFunctions noop = noop_table();
  stage->draw(ctx);  // compiles the toolkit material on the recording table
  gl::GlFunctions* previous = gl::install_gl_table(&noop);
  for (int i = 0; i < 10; ++i) stage->draw(ctx);
  for (auto _ : state) stage->draw(ctx);
  gl::install_gl_table(previous);
  state.counters["draw_calls"] = double(get_context().toolkit_draw_list.size());
  stage.reset();
  reset_global_context_for_tests();
}

}  // namespace

BENCHMARK(BM_ToolkitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditingWidgetsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolkitFrameWithSubmission)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
