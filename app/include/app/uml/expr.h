#pragma once
// Expressions of the event-page markup: the values they give, the tree, its evaluation and
// its canonical source text.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/uml/lexer.h"
#include "support/error.h"

namespace tarvo::uml {

class Uml;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

struct ButtonState {
  float last = -1.0f;
  std::uint32_t count = 0;
  bool touching = false;
  bool operator==(const ButtonState&) const = default;
};

// What an expression gives; there is no boolean or text value.
using UmlValue = std::variant<Rect, ButtonState, float>;

enum class BinOp : std::uint8_t { Add, Sub, Mul, Div, Lt, Le, Gt, Ge, Eq, Neq };

std::string_view binop_name(BinOp op);    // "Add"
std::string_view binop_symbol(BinOp op);  // "+"

// A built-in function, resolved by name when parsed so that evaluation never looks it up.
struct Builtin {
  std::string_view name;
  support::Result<UmlValue> (*apply)(std::span<const UmlValue> args);
};

// Finds a built-in by its exact name; null when there is none.
const Builtin* find_builtin(std::string_view name);

// Nesting of expressions (parentheses, calls, rectangles, operator chains) is limited, so
// evaluating, printing and destroying a tree never runs out of stack on hostile pages.
inline constexpr int kMaxExprDepth = 256;

class UmlExpr {
 public:
  enum class Kind : std::uint8_t { Float, Button, Rect, Var, Field, Call, Binary };

  static UmlExpr number(float value);
  static UmlExpr button();
  static UmlExpr var(std::string name);
  static UmlExpr field(std::string var, std::string field);
  // These fail with "expression too deeply nested" when the tree would be too deep.
  static support::Result<UmlExpr> rect(UmlExpr x, UmlExpr y, UmlExpr w, UmlExpr h);
  static support::Result<UmlExpr> call(const Builtin& fn, std::vector<UmlExpr> args);
  // The same, moving the arguments out of `args`.
  static support::Result<UmlExpr> call(const Builtin& fn, std::span<UmlExpr> args);
  static support::Result<UmlExpr> binary(BinOp op, UmlExpr left, UmlExpr right);

  UmlExpr(const UmlExpr& o);
  UmlExpr& operator=(const UmlExpr& o);
  UmlExpr(UmlExpr&& o) noexcept;
  UmlExpr& operator=(UmlExpr&& o) noexcept;
  ~UmlExpr();

  Kind kind() const { return kind_; }
  float value() const { return number_; }
  std::string_view name() const;  // the variable or function name
  std::string_view field_name() const;
  BinOp op() const { return op_; }
  std::span<const UmlExpr> children() const { return {kids(), count_}; }
  // 0 for a leaf, else one more than the deepest child.
  int depth() const { return depth_; }

  support::Result<UmlValue> eval(const Uml& doc) const;
  std::string to_source() const;
  void to_source(std::string& out) const;

  // The same tree, numbers compared bit for bit.
  bool same_as(const UmlExpr& o) const;

 private:
  friend struct ExprBuilder;
  UmlExpr() = default;
  // Everything but the name's and the children's storage.
  void take_scalars(const UmlExpr& o);
  const UmlExpr* kids() const { return inline_ ? nullptr : out_.children; }
  std::string_view full_name() const {
    return inline_ ? std::string_view(in_, name_size_) : std::string_view(out_.name, name_size_);
  }

  // A tree is one allocation: the root owns a block holding every other node, each node's
  // children side by side, and then the characters of every name. A leaf whose name is
  // short keeps it in place and needs no block at all.
  Kind kind_ = Kind::Float;
  BinOp op_ = BinOp::Add;
  std::uint16_t depth_ = 0;
  float number_ = 0;
  std::uint32_t split_ = 0;      // Field: where the variable name ends in the name
  std::uint32_t count_ = 0;      // the children
  std::uint32_t name_size_ = 0;  // Var: the name; Field: "variable.field"
  bool inline_ = false;          // the name sits in in_
  const Builtin* fn_ = nullptr;
  static constexpr std::size_t kInlineName = 24;
  union {
    struct {
      const char* name;
      const UmlExpr* children;
      void* block;  // the root's, null in the nodes inside a block
    } out_ = {nullptr, nullptr, nullptr};
    char in_[kInlineName];
  };
};

// Reads one expression from the stream; the first token after it stays in the peek slot.
support::Result<UmlExpr> parse_expr(TokenStream& tokens);
// Reads one expression from a text of its own; whatever follows it is ignored.
support::Result<UmlExpr> parse_expr_str(std::string_view text);

// Kind checks shared by the runtime and the elements: "expected float" / "expected rect".
support::Result<float> expect_float(const UmlValue& v);
support::Result<Rect> expect_rect(const UmlValue& v);

}  // namespace tarvo::uml
