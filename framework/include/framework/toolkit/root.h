#pragma once
// The widget toolkit's root state: created once with the global context, fed the frame's
// input before the application runs, rendered into the collected draw list after it drew,
// and reset for the next frame. Window thread only; the global context's exclusive borrow
// is the only guard.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "framework/context.h"
#include "framework/font.h"
#include "framework/input.h"
#include "framework/toolkit.h"
#include "framework/toolkit/render/painter.h"
#include "framework/toolkit/style.h"
#include "framework/toolkit/windows.h"

namespace framework::toolkit {

// The keys the toolkit maps, in their code order. `Unused` is never produced by the feed
// and ignored by key_down.
enum class ToolkitKey : std::uint8_t {
  Up,
  Down,
  Right,
  Left,
  Backspace,
  Delete,
  Enter,
  Tab,
  Home,
  End,
  Unused,
  Escape,
  A,
  Z,
  Y,
  C,
  V,
  X,
};

// One queued input: a typed character or a mapped key, with the modifier states.
struct InputKey {
  std::variant<char32_t, ToolkitKey> input;
  bool shift = false;
  bool ctrl = false;
  bool operator==(const InputKey&) const = default;
};

// Where the toolkit reads a frame's input. The frame driver's is the real one; tests script
// their own.
class ToolkitInput {
 public:
  virtual ~ToolkitInput() = default;
  virtual Vec2 pointer() = 0;  // logical pixels
  virtual bool left_pressed() = 0;
  virtual bool left_released() = 0;
  virtual bool is_key_down(KeyCode key) = 0;
  virtual bool is_key_pressed(KeyCode key) = 0;
  // Appends the characters typed this frame, oldest first, and forgets them.
  virtual void take_chars(std::vector<char32_t>& out) = 0;
  virtual Vec2 wheel() = 0;
  virtual float dpi_scale() = 0;
  virtual Vec2 screen_size() = 0;  // physical pixels
};

// Reads the frame driver's queries.
class FrameDriverInput final : public ToolkitInput {
 public:
  Vec2 pointer() override;
  bool left_pressed() override;
  bool left_released() override;
  bool is_key_down(KeyCode key) override;
  bool is_key_pressed(KeyCode key) override;
  void take_chars(std::vector<char32_t>& out) override;
  Vec2 wheel() override;
  float dpi_scale() override;
  Vec2 screen_size() override;
};

class ToolkitState;

// What a widget works on: the window it is added to and whether that window has the
// focus; everything else it reaches through the state.
struct WidgetContext {
  ToolkitState* state = nullptr;
  ToolkitWindow* window = nullptr;
  bool focused = false;
  const WidgetSkin& skin() const;
};

struct WindowArgs {
  WidgetId id = 0;
  std::optional<std::string_view> title;
  Vec2 position;
  Vec2 size;
  bool close_button = false;
  bool movable = true;
  bool titlebar = true;
};

struct GroupArgs {
  WidgetId id = 0;
  Vec2 size;
  std::optional<Vec2> position;
  LayoutMode layout = LayoutVertical{};
  bool draggable = false;
  bool highlight = false;
  bool hoverable = false;
};

// The toolkit's atlas with the white sprite, the built-in font with its first glyphs
// cached, and the default skin: what start-up makes before any window exists. Several
// states may share one (the fuzz target makes a state per input).
struct ToolkitResources {
  std::shared_ptr<SharedAtlas> atlas;
  std::shared_ptr<Font> font;
  WidgetSkin default_skin;

  // The atlas grows up to `atlas_max_side` (the GL context's limit in the game). A font
  // that does not load is fatal: the toolkit has no other.
  static ToolkitResources create(std::uint32_t atlas_max_side);
};

class ToolkitState final : public Toolkit {
 public:
  ToolkitState(std::unique_ptr<ToolkitInput> input, std::unique_ptr<ClipboardBridge> clipboard, float width,
               float height, std::uint32_t atlas_max_side);
  ToolkitState(std::unique_ptr<ToolkitInput> input, std::unique_ptr<ClipboardBridge> clipboard, float width,
               float height, const ToolkitResources& resources);
  // The frame driver's toolkit over the window clipboard.
  static std::unique_ptr<ToolkitState> for_window(float width, float height);

  // The frame driver's steps.
  void feed_input() override;
  void render(std::vector<UiDrawCall>& draw_list) override;
  void new_frame(float delta) override;
  std::optional<Texture2D> atlas_texture() override;

  // Input events.
  void mouse_move(float x, float y);
  void mouse_down(float x, float y);
  void char_event(char32_t character, bool shift, bool ctrl);
  void key_down(ToolkitKey key, bool shift, bool ctrl);
  bool is_mouse_over(float x, float y) const;
  bool is_window_focused(WidgetId id) const;

  // Windows.
  WidgetContext begin_window(WidgetId id, bool is_child, WidgetId parent, Vec2 position, Vec2 size,
                             bool titlebar, bool movable);
  template <class T>
  T end_window(T value) {
    end_window();
    return value;
  }
  void end_window();
  void pop_window();
  void move_window(WidgetId id, float x, float y);
  void focus_window(WidgetId id);
  // A top-level window with its frame; the caller adds widgets, then calls end_window.
  WidgetContext window(const WindowArgs& args);
  // A child window with an outline; it stays current until end_window.
  GroupResult group(const GroupArgs& args);
  WidgetContext begin_modal(WidgetId id, Vec2 position, Vec2 size);
  void end_modal();
  WidgetContext current_context();
  void same_line(float x);
  float scroll_here_ratio(float ratio);
  float scroll_here() { return scroll_here_ratio(0.5f); }
  Vec2 scroll_max();
  Vec2 scroll_position();
  void close_current_window();
  bool is_current_window_focused() const;
  Vec2 measure_label(std::string_view text);
  bool& bool_state(WidgetId id) { return state_store.get_or_default<bool>(id); }

  // Skins.
  void push_skin(const WidgetSkin& skin) { skin_stack.push_back(skin); }
  void pop_skin() {
    if (!skin_stack.empty()) skin_stack.pop_back();
  }
  WidgetSkin current_skin() const { return skin(); }
  const WidgetSkin& skin() const { return skin_stack.empty() ? default_skin : skin_stack.back(); }

  // Basic widgets.
  void label(std::string_view text, std::optional<Vec2> position = std::nullopt,
             std::optional<Vec2> size = std::nullopt);
  bool button(const ElementContent& content, std::optional<Vec2> position = std::nullopt,
              std::optional<Vec2> size = std::nullopt, bool selected = false);
  bool texture(Texture2D texture, float width, float height, std::optional<Vec2> position = std::nullopt);
  // Records `texture` over `rect` without layout; callers read last_clicked.
  void texture_in_rect(Texture2D texture, Rect rect);
  void checkbox(WidgetId id, std::string_view label, bool& value, float label_ratio = 0.5f,
                std::optional<Vec2> position = std::nullopt, std::optional<Vec2> size = std::nullopt);
  void separator();
  // 2 when closed; when open, whether the node was clicked this frame. Only an open node
  // is followed by tree_node_end.
  int tree_node(WidgetId id, std::string_view label, bool initially_open = false);
  template <class T>
  T tree_node_end(T value) {
    tree_node_end();
    return value;
  }
  void tree_node_end();

  // The window widgets are added to (modal, current, else root).
  ToolkitWindow& current_window_record();
  bool current_window_focused() const;
  ToolkitWindow* find_window(WidgetId id);

  // Widgets of the edit box family (widgets/editbox.cpp, widgets/combobox.cpp).
  // A multi-line edit box placed by the layout; true when it had the keyboard and keys
  // were queued this frame.
  bool edit_box(WidgetId id, Vec2 size, std::string& text);
  void input_field(WidgetId id, std::string_view label, std::string& text);
  void password_field(WidgetId id, std::string_view label, std::string& text);
  void number_slider(WidgetId id, std::string_view label, float min, float max, float& value);
  // The selected tab, kept in tree_states under the id.
  std::uint32_t tab_bar(WidgetId id, Vec2 size, const std::vector<std::string_view>& tabs);

  // Which edit box has the keyboard, and the Tab cycling between the boxes of a frame.
  struct EditFocus {
    std::optional<WidgetId> owner;
    std::optional<std::uint64_t> request;  // box index asked for this frame, wrapping
    bool pending = false;                  // a resolved request waits for its box
    std::uint64_t target = 0;              // index in this frame's drawing order
    std::uint64_t count = 0;               // boxes drawn so far this frame
  };
  EditFocus edit_focus;

  WidgetSkin default_skin;
  std::vector<WidgetSkin> skin_stack;
  struct WindowDrag {
    WidgetId id;
    Vec2 grab;
  };
  std::optional<WindowDrag> window_drag;
  ToolkitWindow root_window;
  std::optional<WidgetId> drop_target;
  std::optional<WidgetId> last_drop_target;
  std::optional<WidgetId> current_window;
  std::optional<ToolkitWindow> modal_window;
  bool modal_open = false;
  std::vector<InputKey> frame_keys;
  Vec2 pointer;
  Vec2 wheel;  // y negated
  bool left_down = false, clicked = false, released = false;
  bool ctrl_held = false, escape_pressed = false, enter_pressed = false;
  bool scroll_dragging = false;
  bool pointer_over_current = false;
  std::vector<WidgetId> focus_order;  // front-most first
  std::vector<WidgetId> window_stack;
  std::string clipboard_selection;
  DragState group_drag;
  float first_press_time = 0;
  std::optional<ToolkitKey> key_this_frame, held_key, repeat_key;
  std::unordered_map<WidgetId, ToolkitWindow> windows;
  std::unordered_map<WidgetId, std::int32_t> tree_states;
  StateStore state_store;
  std::shared_ptr<SharedAtlas> atlas;
  std::shared_ptr<Font> font;
  std::unique_ptr<ClipboardBridge> clipboard;
  std::uint64_t frame_count = 0;
  WidgetId hovered_window = 0;
  float time = 0;
  bool last_hovered = false, last_clicked = false;

  ToolkitInput& input() { return *input_; }

  // A window's vertical scroll bar: drawn, dragged and wheeled. Child windows that widgets
  // open themselves (the edit box's text area) run it too.
  void scroll_bar(ToolkitWindow& w, bool focused);

 private:
  void key_input(ToolkitKey key, bool shift, bool ctrl, bool went_down);
  void render_window(const ToolkitWindow& w, Vec2 offset, std::vector<UiDrawCall>& list);
  void update_pointer_over_current();
  void advance_edit_focus();
  void check_window_records() const;

  std::unique_ptr<ToolkitInput> input_;
  std::vector<char32_t> chars_;          // reused every frame
  std::vector<UiDrawCall> spare_calls_;  // last frame's calls, their storage kept for this one
  float dpi_scale_ = 1.0f;
};

// Borrows the global context's toolkit exclusively, as the widget toolkit.
class ToolkitRoot {
 public:
  ToolkitRoot();
  ToolkitState* operator->() { return state_; }
  ToolkitState& operator*() { return *state_; }

 private:
  ToolkitBorrow borrow_;
  ToolkitState* state_;
};
ToolkitRoot toolkit_root();

}  // namespace framework::toolkit
