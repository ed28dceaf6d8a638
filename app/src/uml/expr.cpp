#include "app/uml/expr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/uml/uml.h"
#include "uml/number.h"

namespace tarvo::uml {
namespace {

using support::fail;
using support::failf;
using support::Result;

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
float f_ln(float x) { return std::log(x); }
float f_abs(float x) { return std::fabs(x); }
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
  return UmlValue(std::fmin(hi, std::fmax(lo, x)));
}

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
    if (op == BinOp::Add) return UmlValue(Rect{rc->x - r, rc->y - r, rc->w + 2 * r, rc->h + 2 * r});
    if (op == BinOp::Sub) return UmlValue(Rect{rc->x + r, rc->y + r, rc->w - 2 * r, rc->h - 2 * r});
    return failf("invalid op on rect and float: {}", binop_name(op));
  }
  return fail("invalid op on ButtonState");
}

Result<UmlValue> eval_field(const UmlValue& v, std::string_view f) {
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

// Operand and operator stacks shared by every expression being read on this thread; each
// read works above the entries of the reads that enclose it, so nested reads need no
// allocations of their own; a call's arguments wait there too.
struct ExprStacks {
  std::vector<UmlExpr> operands;
  std::vector<BinOp> ops;
};

thread_local ExprStacks stacks;

Result<UmlExpr> parse_expr_at(TokenStream& tokens, int nesting);

Result<UmlExpr> parse_atom(TokenStream& tokens, int nesting) {
  Lexed lexed = tokens.next();
  if (!lexed || !*lexed) return fail("expected atom");
  Token& tok = **lexed;
  switch (tok.kind) {
    case TokenKind::Number:
      return UmlExpr::number(tok.number);
    case TokenKind::Ident: {
      const Lexed& after = tokens.peek();
      TokenKind next = after && *after ? (*after)->kind : TokenKind::Text;
      if (after && *after && next == TokenKind::LBrace) {
        tokens.drop();
        const Builtin* fn = find_builtin(tok.text);
        if (!fn) return failf("unknown function: {}", tok.text);
        auto& args = stacks.operands;
        const std::size_t base = args.size();
        struct Unwind {
          std::size_t base;
          ~Unwind() { stacks.operands.resize(base, UmlExpr::number(0)); }
        } unwind{base};
        while (true) {
          args.push_back(TRY(parse_expr_at(tokens, nesting + 1)));
          Lexed sep = tokens.next();
          if (sep && *sep && (*sep)->kind == TokenKind::Comma) continue;
          if (sep && *sep && (*sep)->kind == TokenKind::RBrace) break;
          return failf("expected brace or comma, got {}", debug_form(sep));
        }
        return UmlExpr::call(*fn, std::span<UmlExpr>(args).subspan(base));
      }
      if (after && *after && next == TokenKind::Period) {
        tokens.drop();
        Lexed f = tokens.next();
        if (!f || !*f || (*f)->kind != TokenKind::Ident) return fail("expected field");
        return UmlExpr::field(std::move(tok.text), std::move((*f)->text));
      }
      return UmlExpr::var(std::move(tok.text));
    }
    case TokenKind::LBrace: {
      UmlExpr inner = TRY(parse_expr_at(tokens, nesting + 1));
      Lexed close = tokens.next();
      if (!close || !*close || (*close)->kind != TokenKind::RBrace) return fail("expected right brace");
      return inner;
    }
    case TokenKind::LBracket: {
      UmlExpr x = TRY(parse_expr_at(tokens, nesting + 1));
      TRY(expect_token(tokens, Token::of(TokenKind::Comma)));
      UmlExpr y = TRY(parse_expr_at(tokens, nesting + 1));
      TRY(expect_token(tokens, Token::of(TokenKind::Comma)));
      UmlExpr w = TRY(parse_expr_at(tokens, nesting + 1));
      TRY(expect_token(tokens, Token::of(TokenKind::Comma)));
      UmlExpr h = TRY(parse_expr_at(tokens, nesting + 1));
      TRY(expect_token(tokens, Token::of(TokenKind::RBracket)));
      return UmlExpr::rect(std::move(x), std::move(y), std::move(w), std::move(h));
    }
    default:
      return failf("expected atom, got {}", debug_form(tok));
  }
}

// Operator precedence on explicit stacks: only parentheses, calls and rectangles recurse,
// and those are bounded by the nesting limit.
Result<UmlExpr> parse_expr_at(TokenStream& tokens, int nesting) {
  if (nesting > kMaxExprDepth) return fail("expression too deeply nested");
  auto& operands = stacks.operands;
  auto& ops = stacks.ops;
  const std::size_t operand_base = operands.size();
  const std::size_t op_base = ops.size();
  struct Unwind {
    std::size_t operand_base, op_base;
    ~Unwind() {
      stacks.operands.resize(operand_base, UmlExpr::number(0));
      stacks.ops.resize(op_base);
    }
  } unwind{operand_base, op_base};

  auto apply = [&]() -> Result<void> {
    UmlExpr right = std::move(operands.back());
    operands.pop_back();
    UmlExpr left = std::move(operands.back());
    operands.pop_back();
    operands.push_back(TRY(UmlExpr::binary(ops.back(), std::move(left), std::move(right))));
    ops.pop_back();
    return {};
  };
  while (true) {
    auto operand = parse_atom(tokens, nesting);
    if (!operand) return std::unexpected(std::move(operand).error());
    operands.push_back(std::move(*operand));
    const Lexed& next = tokens.peek();
    if (!next) break;
    if (!*next) return fail("invalid character in expression");
    auto op = binop_of((*next)->kind);
    if (!op) break;
    tokens.drop();
    while (ops.size() > op_base && level(ops.back()) <= level(*op)) TRY(apply());
    ops.push_back(*op);
  }
  while (ops.size() > op_base) TRY(apply());
  UmlExpr result = std::move(operands.back());
  return result;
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
  if (kind_ == Kind::Field) return std::string_view(name_).substr(0, split_);
  return name_;
}

std::string_view UmlExpr::field_name() const {
  if (kind_ != Kind::Field) return {};
  return std::string_view(name_).substr(split_ + 1);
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
  UmlExpr e;
  e.kind_ = Kind::Var;
  e.name_ = std::move(name);
  return e;
}

UmlExpr UmlExpr::field(std::string var, std::string field) {
  UmlExpr e;
  e.kind_ = Kind::Field;
  e.split_ = static_cast<std::uint32_t>(var.size());
  e.name_ = std::move(var);
  e.name_ += '.';
  e.name_ += field;
  return e;
}

UmlExpr::UmlExpr(const UmlExpr& o)
    : kind_(o.kind_),
      op_(o.op_),
      depth_(o.depth_),
      number_(o.number_),
      split_(o.split_),
      count_(o.count_),
      fn_(o.fn_),
      name_(o.name_) {
  if (count_ == 0) return;
  children_.reset(new UmlExpr[count_]);
  for (std::uint32_t i = 0; i < count_; ++i) children_[i] = o.children_[i];
}

UmlExpr& UmlExpr::operator=(const UmlExpr& o) {
  if (this != &o) *this = UmlExpr(o);
  return *this;
}

Result<UmlExpr> UmlExpr::composite(Kind kind, UmlExpr* first, std::uint32_t n) {
  int depth = 0;
  for (std::uint32_t i = 0; i < n; ++i) depth = std::max(depth, first[i].depth_ + 1);
  if (depth > kMaxExprDepth) return fail("expression too deeply nested");
  UmlExpr e;
  e.kind_ = kind;
  e.depth_ = static_cast<std::uint16_t>(depth);
  e.count_ = n;
  if (n > 0) {
    e.children_.reset(new UmlExpr[n]);
    for (std::uint32_t i = 0; i < n; ++i) e.children_[i] = std::move(first[i]);
  }
  return e;
}

Result<UmlExpr> UmlExpr::rect(UmlExpr x, UmlExpr y, UmlExpr w, UmlExpr h) {
  UmlExpr c[4] = {std::move(x), std::move(y), std::move(w), std::move(h)};
  return composite(Kind::Rect, c, 4);
}

Result<UmlExpr> UmlExpr::call(const Builtin& fn, std::vector<UmlExpr> args) {
  return call(fn, std::span<UmlExpr>(args));
}

Result<UmlExpr> UmlExpr::call(const Builtin& fn, std::span<UmlExpr> args) {
  UmlExpr e = TRY(composite(Kind::Call, args.data(), static_cast<std::uint32_t>(args.size())));
  e.fn_ = &fn;
  return e;
}

Result<UmlExpr> UmlExpr::binary(BinOp op, UmlExpr left, UmlExpr right) {
  UmlExpr c[2] = {std::move(left), std::move(right)};
  UmlExpr e = TRY(composite(Kind::Binary, c, 2));
  e.op_ = op;
  return e;
}

Result<UmlValue> UmlExpr::eval(const Uml& doc) const {
  switch (kind_) {
    case Kind::Float:
      return UmlValue(number_);
    case Kind::Button:
      return UmlValue(ButtonState{});
    case Kind::Rect: {
      Rect r;
      r.x = TRY(expect_float(TRY(children_[0].eval(doc))));
      r.y = TRY(expect_float(TRY(children_[1].eval(doc))));
      r.w = TRY(expect_float(TRY(children_[2].eval(doc))));
      r.h = TRY(expect_float(TRY(children_[3].eval(doc))));
      return UmlValue(r);
    }
    case Kind::Var:
      return doc.get_var(name_);
    case Kind::Field:
      return eval_field(TRY(doc.get_var(name())), field_name());
    case Kind::Call: {
      // Most calls take a handful of arguments; those need no allocation.
      constexpr std::size_t kInline = 8;
      if (count_ <= kInline) {
        std::array<UmlValue, kInline> args;
        for (std::size_t i = 0; i < count_; ++i) args[i] = TRY(children_[i].eval(doc));
        return fn_->apply(std::span<const UmlValue>(args.data(), count_));
      }
      std::vector<UmlValue> args;
      args.reserve(count_);
      for (const auto& c : children()) args.push_back(TRY(c.eval(doc)));
      return fn_->apply(args);
    }
    case Kind::Binary: {
      UmlValue left = TRY(children_[0].eval(doc));
      float right = TRY(expect_float(TRY(children_[1].eval(doc))));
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
      out += name_;
      return;
    case Kind::Field:
      out += name_;
      return;
    case Kind::Rect:
    case Kind::Call: {
      if (kind_ == Kind::Call) out += fn_->name;
      out += kind_ == Kind::Rect ? '[' : '(';
      for (std::size_t i = 0; i < count_; ++i) {
        if (i) out += ", ";
        children_[i].to_source(out);
      }
      out += kind_ == Kind::Rect ? ']' : ')';
      return;
    }
    case Kind::Binary:
      out += '(';
      children_[0].to_source(out);
      out += ' ';
      out += binop_symbol(op_);
      out += ' ';
      children_[1].to_source(out);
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
  if (kind_ != o.kind_ || op_ != o.op_ || name_ != o.name_ || split_ != o.split_ || fn_ != o.fn_ ||
      count_ != o.count_) {
    return false;
  }
  if (kind_ == Kind::Float &&
      std::bit_cast<std::uint32_t>(number_) != std::bit_cast<std::uint32_t>(o.number_)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (!children_[i].same_as(o.children_[i])) return false;
  }
  return true;
}

Result<UmlExpr> parse_expr(TokenStream& tokens) { return parse_expr_at(tokens, 0); }

Result<UmlExpr> parse_expr_str(std::string_view text) {
  TokenStream tokens(text);
  return parse_expr(tokens);
}

}  // namespace tarvo::uml
