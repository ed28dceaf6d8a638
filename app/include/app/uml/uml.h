#pragma once
// A parsed event page: its statements, globals, variable scope and transform stack, drawn
// and touched every frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/uml/element.h"
#include "app/uml/expr.h"
#include "framework/input.h"
#include "support/error.h"

namespace tarvo::uml {

// Conditionals are flat markers; the render pairs them.
struct UmlStatement {
  enum class Kind : std::uint8_t { Element, If, ElseIf, Else, EndIf };
  Kind kind = Kind::Element;
  std::unique_ptr<UmlElement> element;  // Element
  std::optional<UmlExpr> condition;     // If, ElseIf
};

struct UmlGlobal {
  std::string name;
  UmlExpr value;
};

struct UmlTransform {
  struct Matrix {
    Mat3 m;
  };
  struct Opacity {
    float a;
  };
  std::variant<Matrix, Opacity> value;
};

// What a transform replaced: the canvas matrix or the canvas opacity.
using UmlSavedTransform = UmlTransform;

struct ContentSize {
  float width = 0, height = 0;
};

struct PageVar {
  std::string_view name;
  float value;
};

class Uml {
 public:
  // Parses a page; the first fault ends the parse with its text.
  static support::Result<Uml> parse(std::string_view text, ElementFactory& factory);
  // Evaluates each global once, in order; a global sees only the ones before it.
  static support::Result<Uml> create(std::vector<UmlStatement> statements, std::vector<UmlGlobal> globals);

  Uml(Uml&&) noexcept = default;
  Uml& operator=(Uml&&) noexcept = default;

  // Draws the shown statements and gives the content size in page coordinates. The canvas
  // matrix and opacity are back to what they were when it returns, error or not.
  support::Result<ContentSize> render(PageCanvas& canvas, float t, float rt, std::span<const PageVar> vars);
  // Offers the touch to every element in order, shown or not, until one consumes it.
  support::Result<bool> touch(const framework::Touch& touch, float t, float rt,
                              std::optional<std::string>& action);
  // After the page and the scene's own widgets: every element's top layer, in order.
  support::Result<void> render_top(PageCanvas& canvas, float t, float rt);
  // A scene pushed from the page came back with a result.
  void on_result(float t, std::uint8_t flag);
  // The first scene an element has ready, in statement order and shown or not; None when
  // no element has one.
  play::scene::NextScene next_scene();

  support::Result<UmlValue> get_var(std::string_view name) const;

  void push_transform(PageCanvas& canvas, const UmlTransform& transform);
  // Undoes the last pushed transform; nothing on an empty stack.
  void pop_transform(PageCanvas& canvas);

  float t() const { return t_; }
  float rt() const { return rt_; }
  const std::vector<UmlStatement>& statements() const { return statements_; }
  std::size_t transform_depth() const { return transforms_.size(); }

 private:
  Uml() = default;
  void set_var(std::string_view name, UmlValue value);

  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Entries are kept between frames and only marked dead, so a frame re-binds its names
  // without allocating.
  struct Slot {
    UmlValue value;
    bool live = false;
    bool global = false;
  };

  std::vector<UmlStatement> statements_;
  std::vector<std::string> global_names_;
  std::unordered_map<std::string, Slot, StringHash, std::equal_to<>> vars_;
  std::vector<UmlSavedTransform> transforms_;
  float t_ = 0, rt_ = 0;
};

}  // namespace tarvo::uml
