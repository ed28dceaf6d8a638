#include "app/uml/expr.h"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/uml/uml.h"

namespace tarvo::uml {
namespace {

// r = (10, 20, 30, 40), b a fresh button state, v = 1.
Uml scope() {
  std::vector<UmlGlobal> globals;
  globals.push_back({"r", *parse_expr_str("[10, 20, 30, 40]")});
  globals.push_back({"b", UmlExpr::button()});
  globals.push_back({"v", UmlExpr::number(1)});
  return *Uml::create({}, std::move(globals));
}

std::string show(const UmlValue& v) {
  if (const float* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
  if (const Rect* r = std::get_if<Rect>(&v)) return fmt::format("[{}, {}, {}, {}]", r->x, r->y, r->w, r->h);
  const auto& b = std::get<ButtonState>(v);
  return fmt::format("btn({}, {}, {})", b.last, b.count, b.touching);
}

// The value, or "parse: <text>" / "eval: <text>" for the first failure.
std::string run(std::string_view source) {
  static const Uml doc = scope();
  auto e = parse_expr_str(source);
  if (!e) return "parse: " + e.error().message();
  auto v = e->eval(doc);
  if (!v) return "eval: " + v.error().message();
  return show(*v);
}

TEST(UmlExpr, EvaluatesAsWritten) {
  const struct {
    std::string_view source, result;
  } cases[] = {
      {"2 * 3 + 4", "10"},
      {"2 * (3 + 4)", "14"},
      {"10 - 2 - 3", "5"},
      {"12 / 2 / 3", "2"},
      {"1 < 2 == 1", "1"},
      {"2 + 3 * 4 - 6 / 2", "11"},
      {"1 == 1 < 0", "0"},
      {"1 != 0 / 0", "1"},
      {"0 / 0 == 0 / 0", "0"},
      {"1 / 0", "inf"},
      {"v -1", "1"},
      {"max(1, 5, 3)", "5"},
      {"min(4)", "4"},
      {"max(0 / 0, 2)", "2"},
      {"min(0 / 0)", "inf"},
      {"max()", "parse: expected atom, got RBrace"},
      {"sin(1, 2)", "eval: expected 1 arguments"},
      {"atan2(1)", "eval: expected 2 arguments"},
      {"clamp(1, 2)", "eval: expected 3 arguments"},
      {"abs(r)", "eval: expected float"},
      {"foo(1)", "parse: unknown function: foo"},
      {"Sin(1)", "parse: unknown function: Sin"},
      {"step(1, 2)", "0"},
      {"step(2, 2)", "1"},
      {"step(0 / 0, 2)", "1"},
      {"sig(0)", "1"},
      {"sig(-0)", "-1"},
      {"sig(-3)", "-1"},
      {"round(-2.5)", "-3"},
      {"round(2.5)", "3"},
      {"floor(-0.5) + ceil(0.25)", "0"},
      {"abs(-2) + exp(0) + ln(1)", "3"},
      {"clamp(5, 0, 3)", "3"},
      {"clamp(-1, 0, 3)", "0"},
      {"clamp(1, 3, 0)", "0"},
      {"clamp(1, 0 / 0, 3)", "1"},
      {"clamp(0 / 0, 0, 3)", "0"},
      {"[0, 0, 10, 10] + 1", "[-1, -1, 12, 12]"},
      {"[0, 0, 10, 10] - 1", "[1, 1, 8, 8]"},
      {"[0, 0, 10, 10] * 2", "eval: invalid op on rect and float: Mul"},
      {"r < 1", "eval: invalid op on rect and float: Lt"},
      {"1 + [0, 0, 1, 1]", "eval: expected float"},
      {"r + r", "eval: expected float"},
      {"[0, r, 1, 1]", "eval: expected float"},
      {"r.cx", "25"},
      {"r.cy", "40"},
      {"r.b", "60"},
      {"r.r", "40"},
      {"r.l + r.t + r.w + r.h", "100"},
      {"r.z", "eval: unknown field: z"},
      {"b", "btn(-1, 0, false)"},
      {"b.count + b.c + b.cnt", "0"},
      {"b.t + b.touching", "0"},
      {"b.last + b.l", "-2"},
      {"b.x", "eval: unknown field: x"},
      {"b + 1", "eval: invalid op on ButtonState"},
      {"v.x", "eval: cannot access float"},
      {"q.x", "eval: variable not found: q"},
      {"x-1", "eval: variable not found: x-1"},
      {"r.", "parse: expected field"},
      {"r.5", "[10, 20, 30, 40]"},
      {"(1 + 2", "parse: expected right brace"},
      {"[1, 2, 3]", "parse: expected Comma"},
      {"[1, 2, 3, 4, 5]", "parse: expected RBracket"},
      {"max(1 : 2)", "parse: expected brace or comma, got Some(Ok(Colon))"},
      {"max(1", "parse: expected brace or comma, got None"},
      {"1 2", "1"},
      {"", "parse: expected atom"},
      {"1 +", "parse: expected atom"},
      {"1 + %", "parse: expected atom"},
      {"1 %", "parse: invalid character in expression"},
      {"true", "parse: expected atom, got Bool(true)"},
      {"\"s\"", "parse: expected atom, got Quoted(\"s\")"},
      {"{t}", "parse: expected atom, got Text(\"t\")"},
      {") 1", "parse: expected atom, got RBrace"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.source), c.result) << c.source;
}

TEST(UmlExpr, Atan2TakesYThenX) {
  EXPECT_FLOAT_EQ(std::get<float>(*parse_expr_str("atan2(1, 0)")->eval(scope())),
                  std::numbers::pi_v<float> / 2);
  EXPECT_FLOAT_EQ(std::get<float>(*parse_expr_str("atan2(0, -1)")->eval(scope())), std::numbers::pi_v<float>);
}

TEST(UmlExpr, CanonicalText) {
  const struct {
    std::string_view source, canonical;
  } cases[] = {
      {"1 + 2 * x", "(1 + (2 * x))"},
      {"a - b - c", "((a - b) - c)"},
      {"a < b == c >= d != e <= f > g", "(((a < b) == (c >= d)) != ((e <= f) > g))"},
      {"((1))", "1"},
      {"[r.x, -2, 0.5, max(1, 2, 3)]", "[r.x, -2, 0.5, max(1, 2, 3)]"},
      {"x / 4 * 1.25", "((x / 4) * 1.25)"},
      {"1e20", "100000000000000000000"},
      {"1e-7", "0.0000001"},
      {"123456789", "123456790"},
      {"-0", "-0"},
      {"1e39", "340282366920938463463374607431768211456"},
      {"-1e39", "-340282366920938463463374607431768211456"},
      {"@btn", "@btn"},
      {"#>x", "#>x"},
  };
  for (const auto& c : cases) {
    auto e = parse_expr_str(c.source);
    ASSERT_TRUE(e) << c.source << ": " << e.error().message();
    EXPECT_EQ(e->to_source(), c.canonical) << c.source;
  }
  EXPECT_EQ(UmlExpr::number(std::nanf("")).to_source(), "(0 / 0)");
  EXPECT_EQ(UmlExpr::button().to_source(), "@btn");
}

}  // namespace
}  // namespace tarvo::uml
