#pragma once
// The widget toolkit's windows: the window record with its layout cursor, the ways widgets
// are placed in rows, the drag state of groups, and the per-id store widgets keep their
// state in between frames.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "framework/color.h"
#include "framework/math.h"
#include "framework/toolkit/render/painter.h"
#include "framework/toolkit/style.h"

namespace framework::toolkit {

// How a widget is placed: below the row so far, beside it, or at a given point of the
// content area.
struct LayoutVertical {};
struct LayoutHorizontal {};
struct LayoutFree {
  Vec2 position;
};
using LayoutMode = std::variant<LayoutVertical, LayoutHorizontal, LayoutFree>;

struct LayoutCursor {
  bool same_line = false;
  float same_line_x = 0;
  Vec2 scroll;
  Vec2 inner_size;  // content area at creation
  Rect bounds;      // around what was placed this frame, cursor coordinates
  Rect last_bounds;
  Vec2 scroll_offset;
  bool scroll_drag = false;
  float scroll_drag_origin = 0;
  float x = 0, y = 0;
  float start_x = 0, start_y = 0;
  float indent = 0;
  Vec2 origin;  // top-left of the content area in window space
  Vec2 area;
  float margin = 0;
  float row_height = 0;

  // A cursor over a content area of `area`, its first row at the margin.
  static LayoutCursor fresh(Vec2 area, Vec2 origin, float margin);
  // Places a widget of w × h and returns its absolute position.
  Vec2 fit(float w, float h, const LayoutMode& mode);
  // Back to the row start with this frame's bounds as the last ones.
  void restart();
};

struct ToolkitWindow {
  explicit ToolkitWindow(std::shared_ptr<SharedAtlas> atlas) : painter(std::move(atlas)) {}

  std::optional<WidgetId> parent;  // set for groups: the window they are begun in (0 = root)
  Painter painter;
  std::vector<WidgetId> children;  // begun in this window this frame, in order
  LayoutCursor cursor;
  WidgetId id = 0;
  Vec2 position;
  Vec2 size;
  EdgeInsets margins;
  float title_height = 0;
  float scrollbar_width = 0;
  float margin = 0;
  bool shown_this_frame = false;
  bool visible = false;
  bool movable = false;
  bool want_close = false;
  bool always_focused = false;

  Vec2 fit(float w, float h) { return cursor.fit(w, h, LayoutVertical{}); }
  void draw_line(float x1, float y1, float x2, float y2, Color c) { painter.draw_line(x1, y1, x2, y2, c); }
  bool contains(float x, float y) const {
    return x >= position.x && x < position.x + size.x && y >= position.y && y < position.y + size.y;
  }
  // Clears the frame's drawing and restarts the cursor; begun this frame means visible next.
  void reset_for_next_frame();
};

// The group being dragged: idle, or pressed and waiting to move 5 pixels, or dragging.
enum class DragPhase { Pending, Dragging };
struct DragActive {
  WidgetId id = 0;
  DragPhase phase = DragPhase::Pending;
  Vec2 press;
};
using DragState = std::optional<DragActive>;  // none is idle

enum class GroupKind { None, Dragging, Dropped };
struct GroupResult {
  GroupKind kind = GroupKind::None;
  Vec2 pointer;
  std::optional<WidgetId> drop_target;
  Vec2 position;
  Vec2 size;
  bool draggable = false;
};

// One value of any type per id. An id keeps the type it was first stored with; reading it
// as another is a programming error.
class StateStore {
 public:
  template <class T>
  T& get_or_default(WidgetId id) {
    auto [it, inserted] = values_.try_emplace(id);
    if (inserted) it->second.template emplace<T>();
    return checked<T>(id, it->second);
  }
  std::string& get_or_insert(WidgetId id, const std::string& text) {
    auto [it, inserted] = values_.try_emplace(id);
    if (inserted) it->second.emplace<std::string>(text);
    return checked<std::string>(id, it->second);
  }

 private:
  [[noreturn]] static void wrong_type(WidgetId id, const std::type_info& stored, const std::type_info& asked);
  template <class T>
  static T& checked(WidgetId id, std::any& value) {
    T* p = std::any_cast<T>(&value);
    if (!p) wrong_type(id, value.type(), typeid(T));
    return *p;
  }
  std::unordered_map<WidgetId, std::any> values_;
};

}  // namespace framework::toolkit
