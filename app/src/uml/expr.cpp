/*
 * Reads, builds, copies, prints and evaluates the arithmetic expressions of a page. Parsing and
 * assembling first lay nodes out flat in the thread's ExprBuilder, where children are named by
 * index and names are views; build then copies a finished tree into one block owned by its root,
 * or into the root itself when it is a lone node with a short name. Evaluation walks that tree and
 * looks variables up in the document at that moment, with failures returned as Result. Code that
 * adds nodes must run inside a Scope and build its tree before the Scope closes.
 */
#include "app/uml/expr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include <fmt/format.h>

#include "app/uml/uml.h"
#include "uml/number.h"

namespace tarvo::uml {
namespace {

using support::fail;
using support::failf;
using support::Result;

// binop_name indexes this by the enumerator's value, so the entries must keep the order of BinOp,
// as must the symbols below.
constexpr std::array<std::string_view, 10> kOpNames{"Add", "Sub", "Mul", "Div", "Lt",
                                                    "Le",  "Gt",  "Ge",  "Eq",  "Neq"};
constexpr std::array<std::string_view, 10> kOpSymbols{"+", "-", "*", "/", "<", "<=", ">", ">=", "==", "!="};

Result<void> expect_count(std::span<const UmlValue> args, std::size_t n) {
  if (args.size() != n) return failf("expected {} arguments", n);
  return {};
}

Result<float> arg(std::span<const UmlValue> args, std::size_t i) { return expect_float(args[i]); }

template <float (*F)(float)>
Result<UmlValue> unary(std::span<const UmlValue> args) {
  TRY(expect_count(args, 1));
  return UmlValue(F(TRY(arg(args, 0))));
}

float f_sin(float x) { return std::sin(x); }
float f_cos(float x) { return std::cos(x); }
float f_tan(float x) { return std::tan(x); }
float f_exp(float x) { return std::exp(x); }
// No domain check: 0 gives minus infinity and a negative number NaN, both ordinary values to the
// rest of an expression.
float f_ln(float x) { return std::log(x); }
float f_abs(float x) { return std::fabs(x); }
// Zero counts by its sign bit, so sig(0) is 1 and sig of negative zero is -1; it does not yield 0.
float f_sig(float x) { return std::isnan(x) ? x : std::copysign(1.0f, x); }
float f_ceil(float x) { return std::ceil(x); }
float f_floor(float x) { return std::floor(x); }
float f_round(float x) { return std::round(x); }

Result<UmlValue> b_atan2(std::span<const UmlValue> args) {
  TRY(expect_count(args, 2));
  float y = TRY(arg(args, 0));
  float x = TRY(arg(args, 1));
  return UmlValue(std::atan2(y, x));
}

Result<UmlValue> b_step(std::span<const UmlValue> args) {
  TRY(expect_count(args, 2));
  float x = TRY(arg(args, 0));
  float edge = TRY(arg(args, 1));
  // The edge is the second argument: step(2, 3) is 0 and step(3, 3) is 1. A NaN on either side
  // makes the comparison false and gives 1.
  return UmlValue(x < edge ? 0.0f : 1.0f);
}

// fmax/fmin skip a NaN operand, so NaN arguments are ignored and an all-NaN list keeps the
// starting infinity.
Result<UmlValue> b_max(std::span<const UmlValue> args) {
  float m = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < args.size(); ++i) m = std::fmax(m, TRY(arg(args, i)));
  return UmlValue(m);
}

Result<UmlValue> b_min(std::span<const UmlValue> args) {
  float m = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < args.size(); ++i) m = std::fmin(m, TRY(arg(args, i)));
  return UmlValue(m);
}

// Written out rather than std::clamp, whose precondition makes lo > hi undefined; a page may
// well give bounds the wrong way round.
Result<UmlValue> b_clamp(std::span<const UmlValue> args) {
  TRY(expect_count(args, 3));
  float x = TRY(arg(args, 0));
  float lo = TRY(arg(args, 1));
  float hi = TRY(arg(args, 2));
  // The upper bound is applied last and so wins when the bounds cross: clamp(3, 5, 2) raises 3 to
  // 5, then lowers it to 2. A NaN x is skipped by fmax and comes out as lo when the bounds are in
  // order.
  return UmlValue(std::fmin(hi, std::fmax(lo, x)));
}

// Call nodes point at these entries and same_as compares those pointers, so the table has to stay
// in place for as long as trees exist.
constexpr std::array<Builtin, 15> kBuiltins{{
    {"sin", unary<f_sin>},
    {"cos", unary<f_cos>},
    {"tan", unary<f_tan>},
    {"exp", unary<f_exp>},
    {"ln", unary<f_ln>},
    {"abs", unary<f_abs>},
    {"sig", unary<f_sig>},
    {"ceil", unary<f_ceil>},
    {"floor", unary<f_floor>},
    {"round", unary<f_round>},
    {"atan2", b_atan2},
    {"step", b_step},
    {"max", b_max},
    {"min", b_min},
    {"clamp", b_clamp},
}};

// A lower level binds tighter. The default takes the four orderings, which bind tighter than ==
// and !=, so a < b == c < d compares the results of two comparisons.
int level(BinOp op) {
  switch (op) {
    case BinOp::Mul:
    case BinOp::Div:
      return 1;
    case BinOp::Add:
    case BinOp::Sub:
      return 2;
    case BinOp::Eq:
    case BinOp::Neq:
      return 4;
    default:
      return 3;
  }
}

std::optional<BinOp> binop_of(TokenKind k) {
  switch (k) {
    case TokenKind::Add:
      return BinOp::Add;
    case TokenKind::Sub:
      return BinOp::Sub;
    case TokenKind::Mul:
      return BinOp::Mul;
    case TokenKind::Div:
      return BinOp::Div;
    case TokenKind::Lt:
      return BinOp::Lt;
    case TokenKind::Le:
      return BinOp::Le;
    case TokenKind::Gt:
      return BinOp::Gt;
    case TokenKind::Ge:
      return BinOp::Ge;
    case TokenKind::Eq:
      return BinOp::Eq;
    case TokenKind::Neq:
      return BinOp::Neq;
    default:
      return std::nullopt;
  }
}

Result<UmlValue> eval_binary(BinOp op, const UmlValue& left, float r) {
  if (const float* l = std::get_if<float>(&left)) {
    float x = *l;
    switch (op) {
      case BinOp::Add:
        return UmlValue(x + r);
      case BinOp::Sub:
        return UmlValue(x - r);
      case BinOp::Mul:
        return UmlValue(x * r);
      case BinOp::Div:
        // Division by zero is not an error: 1 / 0 gives infinity and 0 / 0 NaN.
        return UmlValue(x / r);
      case BinOp::Lt:
        return UmlValue(x < r ? 1.0f : 0.0f);
      case BinOp::Le:
        return UmlValue(x <= r ? 1.0f : 0.0f);
      case BinOp::Gt:
        return UmlValue(x > r ? 1.0f : 0.0f);
      case BinOp::Ge:
        return UmlValue(x >= r ? 1.0f : 0.0f);
      case BinOp::Eq:
        return UmlValue(x == r ? 1.0f : 0.0f);
      case BinOp::Neq:
        return UmlValue(x != r ? 1.0f : 0.0f);
    }
  }
  if (const Rect* rc = std::get_if<Rect>(&left)) {
    // Adding grows the rectangle by r on each side: {10, 10, 100, 50} + 5 is {5, 5, 110, 60}.
    // Subtracting shrinks it the same way, with no stop at zero, so a width of 10 less 6 becomes
    // -2.
    if (op == BinOp::Add) return UmlValue(Rect{rc->x - r, rc->y - r, rc->w + 2 * r, rc->h + 2 * r});
    if (op == BinOp::Sub) return UmlValue(Rect{rc->x + r, rc->y + r, rc->w - 2 * r, rc->h - 2 * r});
    return failf("invalid op on rect and float: {}", binop_name(op));
  }
  return fail("invalid op on ButtonState");
}

Result<UmlValue> eval_field(const UmlValue& v, std::string_view f) {
  // Short names depend on the value: t is the top edge of a rectangle but the touching flag of a
  // button, and l is the left edge or the last time.
  if (const Rect* r = std::get_if<Rect>(&v)) {
    if (f == "x" || f == "l") return UmlValue(r->x);
    if (f == "y" || f == "t") return UmlValue(r->y);
    if (f == "w") return UmlValue(r->w);
    if (f == "h") return UmlValue(r->h);
    if (f == "r") return UmlValue(r->x + r->w);
    if (f == "b") return UmlValue(r->y + r->h);
    if (f == "cx") return UmlValue(r->x + r->w * 0.5f);
    if (f == "cy") return UmlValue(r->y + r->h * 0.5f);
    return failf("unknown field: {}", f);
  }
  if (const ButtonState* b = std::get_if<ButtonState>(&v)) {
    if (f == "l" || f == "last") return UmlValue(b->last);
    if (f == "c" || f == "cnt" || f == "count") return UmlValue(static_cast<float>(b->count));
    if (f == "t" || f == "touching") return UmlValue(b->touching ? 1.0f : 0.0f);
    return failf("unknown field: {}", f);
  }
  return fail("cannot access float");
}

}  // namespace

// The building area of this thread. Trees being read or put together are laid out flat here,
// names viewing their source, and only a finished tree is copied into its block. Each user
// works above the entries of the ones that enclose it and gives its entries back when done,
// so reads need no allocations of their own once the area has grown.
struct ExprBuilder {
  // One node while it is in the area. Children are indices because the vectors may move their
  // storage as they grow, and the totals let build size its block in one go.
  struct Flat {
    UmlExpr::Kind kind;
    BinOp op;
    std::uint16_t depth;
    float number;
    std::uint32_t first_kid;  // in kids
    std::uint32_t count;
    std::uint32_t nodes;  // in the subtree, this one included
    std::uint32_t chars;  // of every name in the subtree
    const Builtin* fn;
    std::string_view name;   // Var, Field: the variable
    std::string_view field;  // Field
  };

  struct Mark {
    std::size_t nodes, kids;
  };

  // Gives the area back to where it was when made, however the user ends.
  struct Scope {
    ExprBuilder& area;
    Mark mark;
    explicit Scope(ExprBuilder& a) : area(a), mark{a.nodes.size(), a.kids.size()} {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
      // Operands and operators are not cut back here; the Unwind guards of the readers and of
      // assemble do that.
      area.nodes.resize(mark.nodes);
      area.kids.resize(mark.kids);
      // Only once idle: an outer reader may still hold operators with no node made yet.
      if (mark.nodes == 0 && area.operands.empty() && area.ops.empty()) area.release_if_large();
    }
  };

  // A node is pushed after its children, so the root of a tree is the last of its nodes.
  std::vector<Flat> nodes;
  std::vector<std::uint32_t> kids;  // each composite's children, side by side
  // The reader's operand and operator stacks; a call's arguments wait there too.
  std::vector<std::uint32_t> operands;
  std::vector<BinOp> ops;

  // The area keeps its capacity between expressions, but not what one huge expression of a
  // hostile page needed: a worker would hold it for the rest of the run.
  void release_if_large() {
    constexpr std::size_t kKeepBytes = 1u << 20;
    if (nodes.capacity() * sizeof(Flat) + kids.capacity() * sizeof(std::uint32_t) +
            operands.capacity() * sizeof(std::uint32_t) + ops.capacity() * sizeof(BinOp) <=
        kKeepBytes)
      return;
    nodes = {};
    kids = {};
    operands = {};
    ops = {};
  }

  static ExprBuilder& here() {
    thread_local ExprBuilder area;
    return area;
  }

  static std::uint32_t name_chars(const Flat& f) {
    if (f.kind == UmlExpr::Kind::Field) return static_cast<std::uint32_t>(f.name.size() + 1 + f.field.size());
    return static_cast<std::uint32_t>(f.name.size());
  }

  std::uint32_t push(const Flat& f) {
    nodes.push_back(f);
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }

  std::uint32_t leaf(UmlExpr::Kind kind, float number, std::string_view name = {},
                     std::string_view field = {}) {
    // Add fills the operator of nodes that have none. same_as compares operators for all kinds, so
    // the filler must be the same wherever such nodes are made.
    Flat f{kind, BinOp::Add, 0, number, 0, 0, 1, 0, nullptr, name, field};
    f.chars = name_chars(f);
    return push(f);
  }

  // Fails with "expression too deeply nested" when the tree would be too deep.
  Result<std::uint32_t> composite(UmlExpr::Kind kind, BinOp op, const Builtin* fn, const std::uint32_t* first,
                                  std::uint32_t n) {
    int depth = 0;
    std::uint32_t sub_nodes = 1, sub_chars = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const Flat& k = nodes[first[i]];
      // One more than the deepest child, so a chain of operators deepens too: 1 + 2 + 3 groups to
      // the left and has depth 2.
      depth = std::max(depth, k.depth + 1);
      sub_nodes += k.nodes;
      sub_chars += k.chars;
    }
    // Checked before kids or nodes are touched, so a refusal adds nothing to the area. build, eval
    // and the other recursive walks count on this bound.
    if (depth > kMaxExprDepth) return fail("expression too deeply nested");
    const auto at = static_cast<std::uint32_t>(kids.size());
    // first must not point into kids itself, as insert may move the storage it would read from;
    // callers pass a local array or the operand stack.
    kids.insert(kids.end(), first, first + n);
    return push(
        Flat{kind, op, static_cast<std::uint16_t>(depth), 0, at, n, sub_nodes, sub_chars, fn, {}, {}});
  }

  // An existing tree, its names viewing the tree's own storage.
  std::uint32_t flatten(const UmlExpr& e) {
    // The slots for this node's children are claimed before the recursion, which adds its own runs
    // behind them. That keeps the children side by side, and at is an index because kids may be
    // moved meanwhile.
    const auto at = static_cast<std::uint32_t>(kids.size());
    kids.resize(at + e.count_);
    std::uint32_t sub_nodes = 1, sub_chars = 0;
    for (std::uint32_t i = 0; i < e.count_; ++i) {
      const std::uint32_t k = flatten(e.kids()[i]);
      kids[at + i] = k;
      sub_nodes += nodes[k].nodes;
      sub_chars += nodes[k].chars;
    }
    Flat f{e.kind_, e.op_, e.depth_, e.number_, at, e.count_, sub_nodes, 0, e.fn_, e.full_name(), {}};
    if (e.kind_ == UmlExpr::Kind::Field) {
      // The field is cut off first since the next line shortens the name it is cut from: with
      // btn.cnt and a split of 3 this gives cnt, then btn.
      f.field = f.name.substr(e.split_ + 1);
      f.name = f.name.substr(0, e.split_);
    }
    f.chars = sub_chars + name_chars(f);
    return push(f);
  }

  // Everything of a node but where its name and children live.
  static void fill(UmlExpr& e, const Flat& f) {
    e.kind_ = f.kind;
    e.op_ = f.op;
    e.depth_ = f.depth;
    e.number_ = f.number;
    e.count_ = f.count;
    e.fn_ = f.fn;
    e.split_ = f.kind == UmlExpr::Kind::Field ? static_cast<std::uint32_t>(f.name.size()) : 0;
    e.name_size_ = name_chars(f);
  }

  // Returns the end of what was written, so that names can be packed one behind the other; there
  // is no terminator, lengths are kept in name_size_.
  static char* write_name(char* out, const Flat& f) {
    out = std::copy(f.name.begin(), f.name.end(), out);
    if (f.kind != UmlExpr::Kind::Field) return out;
    *out++ = '.';
    return std::copy(f.field.begin(), f.field.end(), out);
  }

  // The tree rooted at `root`, in a block of its own.
  UmlExpr build(std::uint32_t root) const {
    const Flat& r = nodes[root];
    UmlExpr e;
    fill(e, r);
    // A lone node with a short name, a number included, needs no block at all.
    if (r.count == 0 && e.name_size_ <= UmlExpr::kInlineName) {
      e.inline_ = true;
      write_name(e.in_, r);
      return e;
    }
    // The root lives in the returned object, so the block holds the other nodes and behind them
    // the characters of all names. For 1 + speed that is two nodes and five characters.
    const std::size_t inner = r.nodes - 1;
    void* block = ::operator new(inner * sizeof(UmlExpr) + r.chars);
    auto* slots = static_cast<UmlExpr*>(block);
    char* text = reinterpret_cast<char*>(slots + inner);
    e.out_.block = block;
    e.out_.name = text;
    text = write_name(text, r);
    std::size_t used = 0;
    // Depth first, each node's children placed side by side before any of theirs; the
    // recursion is bounded by the depth limit.
    auto lay = [&](auto& self, const Flat& f, UmlExpr& at) -> void {
      // Claims the whole run of children before descending. For (a + b) * c the sum and c take
      // slots 0 and 1, then a and b take 2 and 3.
      UmlExpr* first = slots + used;
      used += f.count;
      at.out_.children = f.count > 0 ? first : nullptr;
      for (std::uint32_t i = 0; i < f.count; ++i) {
        const Flat& k = nodes[kids[f.first_kid + i]];
        UmlExpr* node = new (first + i) UmlExpr();
        fill(*node, k);
        node->out_.name = text;
        text = write_name(text, k);
      }
      for (std::uint32_t i = 0; i < f.count; ++i) self(self, nodes[kids[f.first_kid + i]], first[i]);
    };
    lay(lay, r, e);
    return e;
  }
};

namespace {

Result<std::uint32_t> parse_expr_at(TokenStream& tokens, int nesting);

Result<std::uint32_t> parse_atom(TokenStream& tokens, int nesting) {
  Lexed lexed = tokens.next();
  if (!lexed || !*lexed) return fail("expected atom");
  const Token tok = **lexed;  // its text views the source, which outlives the read
  ExprBuilder& area = ExprBuilder::here();
  switch (tok.kind) {
    case TokenKind::Number:
      return area.leaf(UmlExpr::Kind::Float, tok.number);
    case TokenKind::Ident: {
      const Lexed& after = tokens.peek();
      // Text matches neither branch below, so a name at the end of the input becomes a variable.
      TokenKind next = after && *after ? (*after)->kind : TokenKind::Text;
      if (after && *after && next == TokenKind::LBrace) {
        tokens.drop();
        const Builtin* fn = find_builtin(tok.text);
        if (!fn) return failf("unknown function: {}", tok.text);
        auto& args = area.operands;
        const std::size_t base = args.size();
        struct Unwind {
          std::vector<std::uint32_t>& args;
          std::size_t base;
          ~Unwind() { args.resize(base); }
        } unwind{args, base};
        // The loop reads an expression before it looks for a separator, so empty braces and a
        // trailing comma both fail.
        while (true) {
          // The argument's reader works on the same stack above this call's entries and clears its
          // own before returning, so the index lands right behind the earlier arguments.
          args.push_back(TRY(parse_expr_at(tokens, nesting + 1)));
          Lexed sep = tokens.next();
          if (sep && *sep && (*sep)->kind == TokenKind::Comma) continue;
          if (sep && *sep && (*sep)->kind == TokenKind::RBrace) break;
          return failf("expected brace or comma, got {}", debug_form(sep));
        }
        // composite copies the indices into kids before the guard cuts the stack, and it does not
        // grow the stack, so the pointer holds.
        return area.composite(UmlExpr::Kind::Call, BinOp::Add, fn, args.data() + base,
                              static_cast<std::uint32_t>(args.size() - base));
      }
      if (after && *after && next == TokenKind::Period) {
        tokens.drop();
        Lexed f = tokens.next();
        if (!f || !*f || (*f)->kind != TokenKind::Ident) return fail("expected field");
        return area.leaf(UmlExpr::Kind::Field, 0, tok.text, (*f)->text);
      }
      return area.leaf(UmlExpr::Kind::Var, 0, tok.text);
    }
    case TokenKind::LBrace: {
      std::uint32_t inner = TRY(parse_expr_at(tokens, nesting + 1));
      Lexed close = tokens.next();
      if (!close || !*close || (*close)->kind != TokenKind::RBrace) return fail("expected right brace");
      // Braces leave no node behind, so the tree's depth does not count them; nesting does, and
      // that bounds the recursion.
      return inner;
    }
    case TokenKind::LBracket: {
      std::uint32_t c[4];
      for (int i = 0; i < 4; ++i) {
        c[i] = TRY(parse_expr_at(tokens, nesting + 1));
        TRY(expect_token(tokens, Token::of(i < 3 ? TokenKind::Comma : TokenKind::RBracket)));
      }
      return area.composite(UmlExpr::Kind::Rect, BinOp::Add, nullptr, c, 4);
    }
    default:
      return failf("expected atom, got {}", debug_form(tok));
  }
}

// Operator precedence on explicit stacks: only parentheses, calls and rectangles recurse,
// and those are bounded by the nesting limit. The stacks hold nodes of the building area.
Result<std::uint32_t> parse_expr_at(TokenStream& tokens, int nesting) {
  if (nesting > kMaxExprDepth) return fail("expression too deeply nested");
  ExprBuilder& area = ExprBuilder::here();
  auto& operands = area.operands;
  auto& ops = area.ops;
  // Operators below this mark belong to an enclosing read that is still waiting; this call must
  // not apply them. In 2 * (3 + 4) the inner read leaves the * alone.
  const std::size_t op_base = ops.size();
  struct Unwind {
    ExprBuilder& area;
    std::size_t operand_base, op_base;
    ~Unwind() {
      area.operands.resize(operand_base);
      area.ops.resize(op_base);
    }
  } unwind{area, operands.size(), op_base};

  auto apply = [&]() -> Result<void> {
    // Left is below right on the stack. The pair is replaced by one node, which takes the left
    // one's place.
    const std::uint32_t c[2] = {operands[operands.size() - 2], operands.back()};
    operands.pop_back();
    operands.back() = TRY(area.composite(UmlExpr::Kind::Binary, ops.back(), nullptr, c, 2));
    ops.pop_back();
    return {};
  };
  // An operator is held back until the next one is known, then applied if it binds at least as
  // tightly. In 8 - 2 - 1 the first minus goes ahead, giving 5 in the end; in 1 + 2 * 3 the plus
  // waits for the product.
  while (true) {
    operands.push_back(TRY(parse_atom(tokens, nesting)));
    const Lexed& next = tokens.peek();
    if (!next) break;
    if (!*next) return fail("invalid character in expression");
    auto op = binop_of((*next)->kind);
    // A token that is no operator stays unread for the caller, which may expect a comma or a
    // closing brace there.
    if (!op) break;
    tokens.drop();
    while (ops.size() > op_base && level(ops.back()) <= level(*op)) TRY(apply());
    ops.push_back(*op);
  }
  while (ops.size() > op_base) TRY(apply());
  return operands.back();
}

void print_number(std::string& out, float v) {
  if (std::isnan(v)) {
    // Only a built tree can hold NaN; this reads back as an expression that gives NaN.
    out += "(0 / 0)";
  } else if (std::isinf(v)) {
    // 2^128 lies past the largest float, so it reads back as an infinity, where "inf"
    // would read back as a variable.
    if (v < 0) out += '-';
    out += "340282366920938463463374607431768211456";
  } else {
    out += detail::plain_decimal(v);
  }
}

}  // namespace

std::string_view binop_name(BinOp op) { return kOpNames[static_cast<std::size_t>(op)]; }
std::string_view binop_symbol(BinOp op) { return kOpSymbols[static_cast<std::size_t>(op)]; }

const Builtin* find_builtin(std::string_view name) {
  for (const auto& b : kBuiltins) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

Result<float> expect_float(const UmlValue& v) {
  if (const float* f = std::get_if<float>(&v)) return *f;
  return fail("expected float");
}

Result<Rect> expect_rect(const UmlValue& v) {
  if (const Rect* r = std::get_if<Rect>(&v)) return *r;
  return fail("expected rect");
}

std::string_view UmlExpr::name() const {
  if (kind_ == Kind::Call) return fn_->name;
  if (kind_ == Kind::Field) return full_name().substr(0, split_);
  return full_name();
}

std::string_view UmlExpr::field_name() const {
  if (kind_ != Kind::Field) return {};
  return full_name().substr(split_ + 1);
}

UmlExpr UmlExpr::number(float value) {
  UmlExpr e;
  e.kind_ = Kind::Float;
  e.number_ = value;
  return e;
}

UmlExpr UmlExpr::button() {
  UmlExpr e;
  e.kind_ = Kind::Button;
  return e;
}

UmlExpr UmlExpr::var(std::string name) {
  ExprBuilder& area = ExprBuilder::here();
  ExprBuilder::Scope scope(area);
  return area.build(area.leaf(Kind::Var, 0, name));
}

UmlExpr UmlExpr::field(std::string var, std::string field) {
  ExprBuilder& area = ExprBuilder::here();
  ExprBuilder::Scope scope(area);
  return area.build(area.leaf(Kind::Field, 0, var, field));
}

void UmlExpr::take_scalars(const UmlExpr& o) {
  kind_ = o.kind_;
  op_ = o.op_;
  depth_ = o.depth_;
  number_ = o.number_;
  split_ = o.split_;
  count_ = o.count_;
  name_size_ = o.name_size_;
  fn_ = o.fn_;
}

UmlExpr::UmlExpr(const UmlExpr& o) : UmlExpr() {
  if (o.count_ == 0 && o.name_size_ <= kInlineName) {
    take_scalars(o);
    inline_ = true;
    const std::string_view n = o.full_name();
    std::copy(n.begin(), n.end(), in_);
    return;
  }
  // Rebuilding from the flat form gives a tree with its own block, even if o is a node inside
  // another tree's block. Its names are viewed until build copies them, so o must not change
  // meanwhile.
  ExprBuilder& area = ExprBuilder::here();
  ExprBuilder::Scope scope(area);
  *this = area.build(area.flatten(o));
}

UmlExpr& UmlExpr::operator=(const UmlExpr& o) {
  // Copies before anything of this is given up, so o may be a part of this very tree, and a failed
  // allocation leaves the old value.
  if (this != &o) *this = UmlExpr(o);
  return *this;
}

UmlExpr::UmlExpr(UmlExpr&& o) noexcept
    : kind_(std::exchange(o.kind_, Kind::Float)),
      op_(o.op_),
      depth_(std::exchange(o.depth_, 0)),
      number_(std::exchange(o.number_, 0.0f)),
      split_(o.split_),
      count_(std::exchange(o.count_, 0)),
      name_size_(std::exchange(o.name_size_, 0)),
      inline_(std::exchange(o.inline_, false)),
      fn_(o.fn_) {
  // What is left is the number 0, owning nothing.
  if (inline_) {
    std::copy(o.in_, o.in_ + kInlineName, in_);
  } else {
    out_ = o.out_;
  }
  // Without this both objects would free the same block.
  o.out_ = {nullptr, nullptr, nullptr};
}

UmlExpr& UmlExpr::operator=(UmlExpr&& o) noexcept {
  if (this != &o) {
    // The move constructor is noexcept, so nothing can fail between ending the old object and
    // starting the new one in its place.
    this->~UmlExpr();
    new (this) UmlExpr(std::move(o));
  }
  return *this;
}

// Nodes inside a block own nothing, so only the root's block is given back.
UmlExpr::~UmlExpr() {
  if (!inline_ && out_.block != nullptr) ::operator delete(out_.block);
}

namespace {

// A composite of existing trees, each copied into the new tree's block.
Result<UmlExpr> assemble(UmlExpr::Kind kind, BinOp op, const Builtin* fn, std::span<const UmlExpr> parts) {
  ExprBuilder& area = ExprBuilder::here();
  ExprBuilder::Scope scope(area);
  const std::size_t base = area.operands.size();
  struct Unwind {
    ExprBuilder& area;
    std::size_t base;
    ~Unwind() { area.operands.resize(base); }
  } unwind{area, base};
  // flatten does not use the operand stack, so the parts' indices end up side by side, as
  // composite wants them.
  for (const UmlExpr& p : parts) area.operands.push_back(area.flatten(p));
  const std::uint32_t root = TRY(
      area.composite(kind, op, fn, area.operands.data() + base, static_cast<std::uint32_t>(parts.size())));
  return area.build(root);
}

}  // namespace

Result<UmlExpr> UmlExpr::rect(UmlExpr x, UmlExpr y, UmlExpr w, UmlExpr h) {
  const UmlExpr c[4] = {std::move(x), std::move(y), std::move(w), std::move(h)};
  return assemble(Kind::Rect, BinOp::Add, nullptr, c);
}

Result<UmlExpr> UmlExpr::call(const Builtin& fn, std::vector<UmlExpr> args) {
  return call(fn, std::span<UmlExpr>(args));
}

Result<UmlExpr> UmlExpr::call(const Builtin& fn, std::span<UmlExpr> args) {
  // The node keeps the address of fn, so it must outlive the tree. The arguments are copied, not
  // taken.
  return assemble(Kind::Call, BinOp::Add, &fn, args);
}

Result<UmlExpr> UmlExpr::binary(BinOp op, UmlExpr left, UmlExpr right) {
  const UmlExpr c[2] = {std::move(left), std::move(right)};
  return assemble(Kind::Binary, op, nullptr, c);
}

Result<UmlValue> UmlExpr::eval(const Uml& doc) const {
  switch (kind_) {
    case Kind::Float:
      return UmlValue(number_);
    case Kind::Button:
      return UmlValue(ButtonState{});
    case Kind::Rect: {
      Rect r;
      r.x = TRY(expect_float(TRY(kids()[0].eval(doc))));
      r.y = TRY(expect_float(TRY(kids()[1].eval(doc))));
      r.w = TRY(expect_float(TRY(kids()[2].eval(doc))));
      r.h = TRY(expect_float(TRY(kids()[3].eval(doc))));
      return UmlValue(r);
    }
    case Kind::Var:
      return doc.get_var(full_name());
    case Kind::Field:
      return eval_field(TRY(doc.get_var(name())), field_name());
    case Kind::Call: {
      // Most calls take a handful of arguments; those need no allocation.
      constexpr std::size_t kInline = 8;
      if (count_ <= kInline) {
        std::array<UmlValue, kInline> args;
        for (std::size_t i = 0; i < count_; ++i) args[i] = TRY(kids()[i].eval(doc));
        return fn_->apply(std::span<const UmlValue>(args.data(), count_));
      }
      std::vector<UmlValue> args;
      args.reserve(count_);
      for (const auto& c : children()) args.push_back(TRY(c.eval(doc)));
      return fn_->apply(args);
    }
    case Kind::Binary: {
      // Both sides are evaluated for each operator. The right one must be a float, so a rectangle
      // can be on the left: r + 2 works and 2 + r fails.
      UmlValue left = TRY(kids()[0].eval(doc));
      float right = TRY(expect_float(TRY(kids()[1].eval(doc))));
      return eval_binary(op_, left, right);
    }
  }
  return fail("expected atom");  // not reached: every kind is handled above
}

void UmlExpr::to_source(std::string& out) const {
  switch (kind_) {
    case Kind::Float:
      print_number(out, number_);
      return;
    case Kind::Button:
      out += "@btn";
      return;
    case Kind::Var:
    case Kind::Field:
      out += full_name();
      return;
    case Kind::Rect:
    case Kind::Call: {
      if (kind_ == Kind::Call) out += fn_->name;
      out += kind_ == Kind::Rect ? '[' : '(';
      for (std::size_t i = 0; i < count_; ++i) {
        if (i) out += ", ";
        kids()[i].to_source(out);
      }
      out += kind_ == Kind::Rect ? ']' : ')';
      return;
    }
    case Kind::Binary:
      // Written with braces around each operation, so the grouping survives without precedence: 1
      // + 2 * 3 comes out as (1 + (2 * 3)).
      out += '(';
      kids()[0].to_source(out);
      out += ' ';
      out += binop_symbol(op_);
      out += ' ';
      kids()[1].to_source(out);
      out += ')';
      return;
  }
}

std::string UmlExpr::to_source() const {
  std::string out;
  to_source(out);
  return out;
}

bool UmlExpr::same_as(const UmlExpr& o) const {
  if (kind_ != o.kind_ || op_ != o.op_ || full_name() != o.full_name() || split_ != o.split_ ||
      fn_ != o.fn_ || count_ != o.count_) {
    return false;
  }
  // Numbers are compared by their bits: a NaN equals a NaN of the same bits, while 0 and -0
  // differ.
  if (kind_ == Kind::Float &&
      std::bit_cast<std::uint32_t>(number_) != std::bit_cast<std::uint32_t>(o.number_)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (!kids()[i].same_as(o.kids()[i])) return false;
  }
  return true;
}

// Reads one expression and leaves the token that ended it in the stream. The tree is built before
// scope closes, as its nodes are gone afterwards.
Result<UmlExpr> parse_expr(TokenStream& tokens) {
  ExprBuilder& area = ExprBuilder::here();
  ExprBuilder::Scope scope(area);
  const std::uint32_t root = TRY(parse_expr_at(tokens, 0));
  return area.build(root);
}

Result<UmlExpr> parse_expr_str(std::string_view text) {
  // build copies the names, so the result does not depend on text after this returns.
  TokenStream tokens(text);
  return parse_expr(tokens);
}

}  // namespace tarvo::uml
