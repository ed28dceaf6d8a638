// Runs the widget toolkit over frames of arbitrary input and widget calls, with labels of
// arbitrary bytes. Any outcome but a crash is fine, and every draw call's indices must
// stay within its vertices.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/toolkit/root.h"
#include "framework/toolkit/widgets/combobox.h"
#include "framework/toolkit/widgets/editbox.h"

using namespace framework;
using namespace framework::toolkit;

namespace {

// Hands the toolkit whatever pointer, keys, characters, wheel and scale the fuzz loop last stored
// in its public fields. The toolkit owns the object, while the loop keeps a reference and refills
// the fields ahead of feed_input(). After that the loop makes its widget calls, closes what is
// still open, renders, checks the draw list and advances the frame, in that order.
class Input final : public ToolkitInput {
 public:
  Vec2 at, wheel_movement;
  bool pressed = false, released = false;
  // went_down marks keys newly pressed this frame and down marks keys held; the loop keeps
  // went_down a subset of down.
  std::uint32_t down = 0, went_down = 0;  // bits over KEYS
  std::vector<char32_t> chars;
  float dpi = 1;

  // A key's position here is its bit number in down and went_down, so reordering the list changes
  // what a saved fuzz input does. The 21 entries use bits 0 to 20; higher bits of the random masks
  // have no effect.
  static constexpr KeyCode KEYS[] = {
      KeyCode::Up,          KeyCode::Down,   KeyCode::Right,     KeyCode::Left,       KeyCode::Home,
      KeyCode::End,         KeyCode::Delete, KeyCode::Backspace, KeyCode::Tab,        KeyCode::Z,
      KeyCode::Y,           KeyCode::C,      KeyCode::X,         KeyCode::V,          KeyCode::A,
      KeyCode::Escape,      KeyCode::Enter,  KeyCode::LeftShift, KeyCode::RightShift, KeyCode::LeftControl,
      KeyCode::RightControl};
  // Finds the key's index and tests that bit: Delete is entry 6, so a set of 0x40 reports it. A
  // key absent from KEYS reads as not pressed.
  static bool bit(std::uint32_t set, KeyCode k) {
    for (std::size_t i = 0; i < std::size(KEYS); ++i)
      if (KEYS[i] == k) return set >> i & 1;
    return false;
  }

  Vec2 pointer() override { return at; }
  bool left_pressed() override { return pressed; }
  bool left_released() override { return released; }
  bool is_key_down(KeyCode k) override { return bit(down, k); }
  bool is_key_pressed(KeyCode k) override { return bit(went_down, k); }
  // Appends to what the caller already has, then empties the queue, so a character is delivered
  // once and not typed again next frame.
  void take_chars(std::vector<char32_t>& out) override {
    out.insert(out.end(), chars.begin(), chars.end());
    chars.clear();
  }
  Vec2 wheel() override { return wheel_movement; }
  float dpi_scale() override { return dpi; }
  Vec2 screen_size() override { return {800, 600}; }
};

class Clipboard final : public ClipboardBridge {
 public:
  std::optional<std::string> text;
  std::optional<std::string> get() override { return text; }
  // Copied text is dropped, so a paste yields only what the fuzz loop put in text.
  void set(const std::string&) override {}
};

// Three of the sixteen choices give NaN, infinity or a huge negative number; the other thirteen
// fall in and around the 800 by 600 screen. Once the input is used up the provider returns the low
// end of a range, so the choice is 0 and the result NaN.
float coordinate(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0:
      return std::numeric_limits<float>::quiet_NaN();
    case 1:
      return std::numeric_limits<float>::infinity();
    case 2:
      return -1e30f;
    default:
      return in.ConsumeFloatingPointInRange(-100.0f, 900.0f);
  }
}

Vec2 point(FuzzedDataProvider& in) { return {coordinate(in), coordinate(in)}; }
// Sizes stay finite and non-negative, unlike positions, which come from coordinate().
Vec2 extent(FuzzedDataProvider& in) {
  return {in.ConsumeFloatingPointInRange(0.0f, 500.0f), in.ConsumeFloatingPointInRange(0.0f, 500.0f)};
}

const Texture2D TEXTURE{window::Texture{9, 8, 8, window::TextureFormat::RGBA8}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  auto owned = std::make_unique<Input>();
  // Taken before the pointer is moved into the toolkit. The move changes the owner and not the
  // object's address, so the reference holds for as long as ui lives.
  Input& input = *owned;
  // Loading the font and caching its first glyphs costs far more than a run; the atlas and
  // its glyphs carry over between inputs, the toolkit's state does not.
  static const ToolkitResources resources = ToolkitResources::create(4096);
  auto clipboard = std::make_unique<Clipboard>();
  Clipboard& pasted = *clipboard;
  ToolkitState ui(std::move(owned), std::move(clipboard), 800, 600, resources);
  bool checks[4] = {};
  // The edit boxes' texts and the other widgets' values live from frame to frame, as a
  // caller's would; the caller may also change a text between frames.
  std::string texts[4];
  // The starting 0.5 may lie outside a slider's range, since the bounds are drawn at random on
  // each call.
  float values[2] = {0.5f, 0.5f};
  std::size_t choices[2] = {};
  static constexpr std::string_view VARIANTS[] = {"one", "two", "three"};
  std::vector<UiDrawCall> list;

  const int frames = in.ConsumeIntegralInRange(1, 48);
  // Bytes are checked only between frames, so a frame that runs dry midway still closes its
  // widgets and is rendered. An empty input runs no frame at all.
  for (int f = 0; f < frames && in.remaining_bytes() > 0; ++f) {
    input.at = point(in);
    input.pressed = in.ConsumeBool();
    input.released = in.ConsumeBool();
    input.went_down = in.ConsumeIntegral<std::uint32_t>();
    // A key that just went down must also count as held: went_down 0b01 with random bits 0b10
    // gives down 0b11.
    input.down = in.ConsumeIntegral<std::uint32_t>() | input.went_down;
    input.wheel_movement = {0, in.ConsumeFloatingPointInRange(-3.0f, 3.0f)};
    // Scales a desktop really has: each one caches glyphs at sizes of its own, and the
    // glyph cache is shared between runs.
    input.dpi = std::array{1.0f, 1.25f, 1.5f, 2.0f}[in.ConsumeIntegralInRange(0, 3)];
    // The count is drawn once, in the initializer. The values span all 32 bits, so surrogates and
    // numbers beyond the Unicode range reach the toolkit too.
    for (int c = in.ConsumeIntegralInRange(0, 3); c > 0; --c)
      input.chars.push_back(in.ConsumeIntegral<char32_t>());
    ui.feed_input();

    // Widgets go into at most one top-level window and nested groups, each id begun once a
    // frame and everything ended before the frame is rendered, as a well-behaved caller does.
    int open = 0;
    bool in_window = false, modal = false, window_used[4] = {}, group_used[8] = {}, box_used[4] = {},
         slider_used[2] = {}, combo_used[2] = {};
    if (in.ConsumeBool()) pasted.text = in.ConsumeRandomLengthString(16);
    // The right side of an assignment is evaluated first, so the string is drawn before the index.
    // The new text may be shorter than the one the edit box saw last frame.
    if (in.ConsumeBool()) texts[in.ConsumeIntegralInRange(0, 3)] = in.ConsumeRandomLengthString(16);
    for (int op = in.ConsumeIntegralInRange(0, 40); op > 0 && in.remaining_bytes() > 0; --op) {
      switch (in.ConsumeIntegralInRange(0, 17)) {
        case 0: {
          const int id = in.ConsumeIntegralInRange(0, 3);
          // A window opens only with nothing else open, so in_window and modal are never both
          // true. The closing code after the loop relies on that.
          if (open > 0 || in_window || modal || window_used[id]) break;
          window_used[id] = true;
          const std::string title = in.ConsumeRandomLengthString(24);
          WindowArgs a;
          // Widget kinds take separate id ranges: windows 1 to 4, the modal 50, groups from 100,
          // checkboxes from 200 and so on. A new kind needs a range of its own.
          a.id = static_cast<WidgetId>(1 + id);
          a.title = title;
          a.position = point(in);
          a.size = extent(in);
          a.close_button = in.ConsumeBool();
          a.movable = in.ConsumeBool();
          a.titlebar = in.ConsumeBool();
          ui.window(a);
          in_window = true;
          break;
        }
        case 1: {
          const int id = in.ConsumeIntegralInRange(0, 7);
          if (group_used[id]) break;
          group_used[id] = true;
          GroupArgs g;
          g.id = static_cast<WidgetId>(100 + id);
          g.size = extent(in);
          if (in.ConsumeBool()) g.position = point(in);
          g.layout = in.ConsumeBool() ? LayoutMode{LayoutHorizontal{}} : LayoutMode{LayoutVertical{}};
          g.draggable = in.ConsumeBool();
          g.highlight = in.ConsumeBool();
          g.hoverable = in.ConsumeBool();
          (void)ui.group(g);
          // Counted whatever group() returned, because the group is ended either way.
          ++open;
          break;
        }
        case 2:
          // Groups are closed before the window around them, innermost first. An open modal is
          // left alone here, as it ends through end_modal().
          if (open > 0) {
            ui.end_window();
            --open;
          } else if (in_window) {
            ui.end_window();
            in_window = false;
          }
          break;
        case 3:
          ui.label(in.ConsumeRandomLengthString(32));
          break;
        case 4:
          (void)ui.button(in.ConsumeRandomLengthString(32),
                          in.ConsumeBool() ? std::optional(point(in)) : std::nullopt);
          break;
        case 5: {
          const int id = in.ConsumeIntegralInRange(0, 3);
          ui.checkbox(static_cast<WidgetId>(200 + id), in.ConsumeRandomLengthString(16), checks[id]);
          break;
        }
        case 6:
          // A result of 2 means there is no node to end; after any other result tree_node_end()
          // must follow.
          if (ui.tree_node(static_cast<WidgetId>(300 + in.ConsumeIntegralInRange(0, 3)),
                           in.ConsumeRandomLengthString(16), in.ConsumeBool()) != 2)
            ui.tree_node_end();
          break;
        case 7:
          ui.separator();
          break;
        case 8:
          ui.same_line(in.ConsumeFloatingPointInRange(0.0f, 300.0f));
          break;
        case 9:
          (void)ui.scroll_here_ratio(in.ConsumeFloatingPointInRange(-2.0f, 2.0f));
          break;
        case 10:
          (void)ui.texture(TEXTURE, in.ConsumeFloatingPointInRange(0.0f, 200.0f),
                           in.ConsumeFloatingPointInRange(0.0f, 200.0f));
          break;
        case 11:
          ui.texture_in_rect(TEXTURE, {coordinate(in), coordinate(in), 20, 20});
          break;
        case 12:
          // A modal starts only at the top level and ends only once the groups inside it are
          // closed. With one group open, neither branch runs.
          if (!modal && open == 0 && !in_window) {
            ui.begin_modal(50, point(in), extent(in));
            modal = true;
          } else if (modal && open == 0) {
            ui.end_modal();
            modal = false;
          }
          break;
        case 13:
          (void)ui.measure_label(in.ConsumeRandomLengthString(16));
          (void)ui.scroll_max();
          break;
        case 14: {
          // An edit box begins a child window of its id: once a frame each.
          const int id = in.ConsumeIntegralInRange(0, 3);
          // Slots 2 and 3 are shared with the input and password fields below, which use the same
          // ids 402 and 403 and the same texts.
          if (box_used[id]) break;
          box_used[id] = true;
          EditBox box;
          box.id = static_cast<WidgetId>(400 + id);
          box.size = extent(in);
          if (in.ConsumeBool()) box.position = point(in);
          box.multiline = in.ConsumeBool();
          box.select_all = in.ConsumeBool();
          box.password = in.ConsumeBool();
          if (in.ConsumeBool()) box.filter = number_filter;
          (void)box.ui(ui, texts[id]);
          break;
        }
        case 15: {
          const int id = in.ConsumeIntegralInRange(0, 1);
          if (slider_used[id]) break;
          slider_used[id] = true;
          // The bounds are not sorted, so the slider may get a reversed range such as 700 to 20,
          // an empty one, or NaN.
          const float a = coordinate(in), b = coordinate(in);
          ui.number_slider(static_cast<WidgetId>(500 + id), "n", a, b, values[id]);
          break;
        }
        case 16: {
          const int id = in.ConsumeIntegralInRange(0, 1);
          // An id of 1 here means slot 3, widget 403 and texts[3], so an edit box already drawn
          // with that id this frame blocks the field.
          if (box_used[2 + id]) break;
          box_used[2 + id] = true;
          if (in.ConsumeBool())
            ui.input_field(static_cast<WidgetId>(402 + id), in.ConsumeRandomLengthString(8), texts[2 + id]);
          else
            ui.password_field(static_cast<WidgetId>(402 + id), in.ConsumeRandomLengthString(8),
                              texts[2 + id]);
          break;
        }
        case 17: {
          const int id = in.ConsumeIntegralInRange(0, 1);
          if (in.ConsumeBool()) {
            (void)ui.tab_bar(static_cast<WidgetId>(600 + id), extent(in), {"a", "b", "c"});
            break;
          }
          // The combo box's list is the modal window: not while another modal is open.
          if (modal || combo_used[id]) break;
          combo_used[id] = true;
          ComboBox combo;
          combo.id = static_cast<WidgetId>(700 + id);
          combo.label = "c";
          combo.variants = VARIANTS;
          combo.ratio = in.ConsumeFloatingPointInRange(0.0f, 1.0f);
          (void)combo.ui(ui, choices[id]);
          break;
        }
      }
    }
    // Closes what the random calls left open, inner groups first, so render() sees a balanced
    // frame.
    for (; open > 0; --open) ui.end_window();
    if (in_window) ui.end_window();
    if (modal) ui.end_modal();

    ui.render(list);
    // An index must be below the call's own vertex count: with 4 vertices, 3 passes and 4 aborts.
    for (const UiDrawCall& call : list)
      for (std::uint16_t i : call.indices)
        if (i >= call.vertices.size()) std::abort();
    // A fixed time step keeps the frame time independent of the machine's speed, which helps a
    // failing input replay.
    ui.new_frame(1.0f / 60);
    input.pressed = input.released = false;
    input.went_down = 0;
  }
  // Failures show as an abort or a crash, not through this value; 0 lets libFuzzer keep the input
  // in its corpus.
  return 0;
}
