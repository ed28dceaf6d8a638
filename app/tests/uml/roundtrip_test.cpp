/*
 * Prints expression trees as source, reads the text back and demands the same tree, down to the
 * bits of each number. Random trees cover the mix of node kinds, and a table covers numbers with
 * unusual printed forms. The limit tests then check that nesting is cut off at 256 levels with an
 * error, and that the deepest allowed tree still survives the trip.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/uml/expr.h"
#include "app/uml/uml.h"
#include "fakes.h"

namespace tarvo::uml {
namespace {

constexpr std::string_view kBuiltins[] = {"sin", "abs", "atan2", "step", "max", "min", "clamp", "round"};
// Several names look like something else: "x-1" is one identifier and not a subtraction, "e" could
// be part of a number, and "inf" is a variable, not infinity.
constexpr std::string_view kNames[] = {"x", "x-1", "$w", "@btn", "#>q", "e", "_a9", "inf"};
constexpr std::string_view kFields[] = {"x", "cx", "count", "z-2"};

// Random trees with every node kind and numbers of any bit pattern but NaN.
class TreeGen {
 public:
  explicit TreeGen(std::uint32_t seed) : rng_(seed) {}

  // `depth` is an upper bound. At 0 only the three leaf kinds can be picked, which ends the
  // recursion; above 0 a leaf may still come early, so trees are uneven.
  UmlExpr tree(int depth) {
    int pick = depth == 0 ? below(3) : below(6);
    switch (pick) {
      case 0:
        return UmlExpr::number(number());
      case 1:
        return UmlExpr::var(std::string(kNames[below(std::size(kNames))]));
      case 2:
        return UmlExpr::field(std::string(kNames[below(std::size(kNames))]), std::string(kFields[below(4)]));
      case 3: {
        std::vector<UmlExpr> args;
        // The argument count of one to three is drawn without regard to the function, so "sin" may
        // get three. The tree only has to print and read back; it is not evaluated.
        int n = 1 + below(3);
        for (int i = 0; i < n; ++i) args.push_back(tree(depth - 1));
        return *UmlExpr::call(*find_builtin(kBuiltins[below(std::size(kBuiltins))]), std::move(args));
      }
      case 4:
        return *UmlExpr::rect(tree(depth - 1), tree(depth - 1), tree(depth - 1), tree(depth - 1));
      default:
        // Draws from the operator values 0 to 9. An operator added to BinOp beyond these is not
        // covered until the bound is raised.
        return *UmlExpr::binary(static_cast<BinOp>(below(10)), tree(depth - 1), tree(depth - 1));
    }
  }

 private:
  int below(std::size_t n) { return static_cast<int>(rng_() % n); }
  // A quarter of the draws are whole numbers from -1000 to 999 and a quarter are multiples of 1/64
  // up to 999/64, which are exact in binary. The other half are raw bit patterns, which can also
  // be infinities, subnormals or -0.
  float number() {
    switch (below(4)) {
      case 0:
        return static_cast<float>(below(2000)) - 1000;
      case 1:
        return static_cast<float>(below(1000)) / 64;
      default: {
        float f;
        do f = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
        while (std::isnan(f));
        return f;
      }
    }
  }

  std::mt19937 rng_;
};

TEST(UmlRoundTrip, GeneratedTreesReadBackBitForBit) {
  // The fixed seed repeats the same random sequence. The trees may still differ between compilers,
  // since the order in which the arguments of one call are evaluated is not fixed.
  TreeGen gen(20261226);
  for (int i = 0; i < 2000; ++i) {
    UmlExpr e = gen.tree(1 + i % 8);
    std::string text = e.to_source();
    auto back = parse_expr_str(text);
    ASSERT_TRUE(back) << text << ": " << back.error().message();
    ASSERT_TRUE(back->same_as(e)) << text << " read back as " << back->to_source();
  }
}

// Numbers print without an exponent, using enough digits to read back as the same float. Infinity
// has no literal, so it prints as 2^128, which the reader rounds up to infinity.
TEST(UmlRoundTrip, SpecialNumbers) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    std::string_view text;
  } cases[] = {
      {-0.0f, "-0"},
      {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
      {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000"},
      {1e20f, "100000000000000000000"},
      {1e-7f, "0.0000001"},
      {0.1f, "0.1"},
      {-2.0f, "-2"},
      {inf, "340282366920938463463374607431768211456"},
      {-inf, "-340282366920938463463374607431768211456"},
  };
  for (const auto& c : cases) {
    UmlExpr e = UmlExpr::number(c.value);
    EXPECT_EQ(e.to_source(), c.text);
    auto back = parse_expr_str(e.to_source());
    ASSERT_TRUE(back) << c.text;
    EXPECT_TRUE(back->same_as(e)) << c.text;
  }
}

std::string nested(int levels, std::string_view open, std::string_view inner, std::string_view close) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += open;
  s += inner;
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

std::string chain(int links) {
  std::string s = "1";
  for (int i = 0; i < links; ++i) s += " + 1";
  return s;
}

// Parentheses, calls, rectangles and operator chains each accept 256 levels and refuse 257. The
// run of 100000 open parentheses is never closed, yet the depth error must come first, which shows
// that reading stops at the limit and not at the end of the text.
TEST(UmlLimits, NestingBeyondTheLimitFailsWithoutCrashing) {
  const struct {
    std::string text;
    bool parses;
  } cases[] = {
      {nested(256, "(", "1", ")"), true},
      {nested(257, "(", "1", ")"), false},
      {nested(256, "abs(", "1", ")"), true},
      {nested(257, "abs(", "1", ")"), false},
      {nested(256, "[0, 0, 0, ", "1", "]"), true},
      {nested(257, "[0, 0, 0, ", "1", "]"), false},
      {chain(256), true},
      {chain(257), false},
      {nested(100000, "(", "", ""), false},
      {chain(100000), false},
      {"1 + " + nested(256, "(", "1", ")"), true},
  };
  for (const auto& c : cases) {
    auto e = parse_expr_str(c.text);
    ASSERT_EQ(e.has_value(), c.parses) << c.text.substr(0, 40) << "… (" << c.text.size() << " bytes)";
    if (!c.parses) {
      EXPECT_EQ(e.error().message(), "expression too deeply nested");
    }
  }
  test::RecordingFactory f;
  auto page = Uml::parse("r(r: " + nested(100000, "(", "", ""), f);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().message(), "expression too deeply nested");
}

// chain(256) nests to the left, one level per plus sign. A binary expression prints inside
// parentheses, so reading it back also leans on the parenthesis limit; lowering that limit alone
// could break this test.
TEST(UmlLimits, TheDeepestTreeStillPrintsAndReadsBack) {
  auto e = parse_expr_str(chain(256));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->depth(), 256);
  auto back = parse_expr_str(e->to_source());
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_TRUE(back->same_as(*e));
  // One more operator would make the depth 257, so building it must fail too, not just parsing it.
  // This check comes last because it moves the tree away.
  EXPECT_FALSE(UmlExpr::binary(BinOp::Add, std::move(*e), UmlExpr::number(1)));
}

}  // namespace
}  // namespace tarvo::uml
