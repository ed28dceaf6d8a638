#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/line.h"

#include "fixtures.h"

using namespace chart::core;
using namespace chart_fixtures;

namespace {

constexpr float A = 16.0f / 9.0f;

struct Transforms {
  std::vector<Matrix> m;
  std::vector<float> rot;
  std::vector<std::pair<float, float>> pos;
  std::vector<std::uint8_t> state;
  std::vector<std::uint32_t> stack;

  void compute(std::span<const JudgeLine> lines, float aspect) {
    compute_line_transforms(lines, aspect, m, rot, pos, state, stack);
  }
};

}  // namespace

// A child at (1, 0) of a parent at (1, 0) turned by 90 degrees sits at (1, 1), whether or
// not it rotates with the parent; only its own rotation then differs.
TEST(LineTransform, ParentChains) {
  struct Case {
    const char* name;
    std::vector<JudgeLine> (*make)();
    std::uint32_t line;
    float rotation;
    float x, y;
  };
  const Case cases[] = {
      {"root: y over the aspect ratio",
       [] {
         std::vector<JudgeLine> l;
         l.push_back(line(0, 0.25f, 0.5f));
         return l;
       },
       0, 0, 0.25f, 0.5f / A},
      {"child ignoring the parent's rotation",
       [] {
         std::vector<JudgeLine> l;
         l.push_back(line(90, 1, 0));
         l.push_back(line(10, 1, 0, 0u, false));
         return l;
       },
       1, 10, 1, 1},
      {"child rotating with the parent",
       [] {
         std::vector<JudgeLine> l;
         l.push_back(line(90, 1, 0));
         l.push_back(line(10, 1, 0, 0u, true));
         return l;
       },
       1, 100, 1, 1},
      {"grandchild through a rotating middle: 90 + 90",
       [] {
         std::vector<JudgeLine> l;
         l.push_back(line(0, 1, 0, 1u, false));  // child first in file order
         l.push_back(line(90, 0, 0, 2u, true));
         l.push_back(line(90, 0, 0));
         return l;
       },
       0, 0, -1, 0},
      {"y translation is divided by the aspect ratio",
       [] {
         std::vector<JudgeLine> l;
         l.push_back(line(90, 0, 0));
         l.push_back(line(0, 0, 1, 0u, false));
         return l;
       },
       1, 0, -1 / A, 0},
      {"a parent naming no line counts as none",
       [] {
         std::vector<JudgeLine> l;
         l.push_back(line(30, 0.5f, 0, 7u, true));
         return l;
       },
       0, 30, 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<JudgeLine> lines = c.make();
    const JudgeLine& l = lines[c.line];
    const float x = c.x, y = c.y;
    EXPECT_FLOAT_EQ(l.now_rotation(lines), c.rotation);
    const auto [px, py] = l.now_position(A, lines);
    EXPECT_NEAR(px, x, 1e-6f);
    EXPECT_NEAR(py, y, 1e-6f);
    const Matrix m = l.now_transform(A, lines);
    const float angle = c.rotation * DEG_TO_RAD;
    EXPECT_NEAR(m.m[0], std::cos(angle), 1e-6f);
    EXPECT_NEAR(m.m[1], std::sin(angle), 1e-6f);
    EXPECT_EQ(m.m[6], px);
    EXPECT_EQ(m.m[7], py);
  }
}

// The model's one-pass computation over all lines gives exactly what each line computes
// on its own, for forests in any file order with every mix of rotating children.
TEST(LineTransform, AllLinesAtOnceMatchEachLine) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> v(-3.0f, 3.0f);
  for (int round = 0; round < 20; ++round) {
    const std::uint32_t n = 1 + rng() % 40;
    // A random order of the lines; each line's parent comes from earlier in it.
    std::vector<std::uint32_t> perm(n);
    for (std::uint32_t i = 0; i < n; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<JudgeLine> lines(n);
    for (std::uint32_t k = 0; k < n; ++k) {
      JudgeLine& l = lines[perm[k]];
      l = line(v(rng) * 60.0f, v(rng), v(rng));
      if (k > 0 && rng() % 4 != 0) l.parent = perm[rng() % k];
      l.rotate_with_parent = rng() % 2;
    }
    Transforms t;
    t.compute(lines, A);
    for (std::uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(t.rot[i], lines[i].now_rotation(lines));
      EXPECT_EQ(t.pos[i], lines[i].now_position(A, lines));
      EXPECT_EQ(t.m[i], lines[i].now_transform(A, lines));
    }
  }
}

// 10,000 lines, each the parent of the next (and, in the second layout, of the one
// before), each 0.001 to the right of its parent: nothing recurses, so a small stack is
// enough, and the deepest line sums every step.
TEST(LineTransform, LongChainsWithoutRecursion) {
  constexpr std::uint32_t N = 10000;
  for (bool parents_first : {true, false}) {
    SCOPED_TRACE(parents_first ? "parents first" : "children first");
    std::vector<JudgeLine> lines;
    for (std::uint32_t i = 0; i < N; ++i) {
      std::optional<std::uint32_t> p;
      if (parents_first && i > 0) p = i - 1;
      if (!parents_first && i + 1 < N) p = i + 1;
      lines.push_back(line(0.0f, 0.001f, 0.0f, p, true));
    }
    const std::uint32_t deepest = parents_first ? N - 1 : 0;
    Transforms t;
    std::pair<float, float> alone{};
    on_small_stack([&] {
      t.compute(lines, A);
      alone = lines[deepest].now_position(A, lines);
    });
    float sum = 0.001f;
    for (std::uint32_t i = 1; i < N; ++i) sum = sum + 0.001f;
    EXPECT_EQ(t.pos[deepest].first, sum);
    EXPECT_EQ(alone.first, sum);
  }
}

// Links that form a cycle, handed over unchecked, end the walks instead of looping.
TEST(LineTransform, CyclesEndTheWalk) {
  std::vector<JudgeLine> lines;
  lines.push_back(line(10, 1, 0, 1u, true));
  lines.push_back(line(20, 1, 0, 0u, true));
  lines.push_back(line(5, 0, 0, 2u, true));  // its own parent
  Transforms t;
  t.compute(lines, A);
  for (std::uint32_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::isfinite(t.rot[i]));
    EXPECT_TRUE(std::isfinite(lines[i].now_rotation(lines)));
    EXPECT_TRUE(std::isfinite(lines[i].now_position(A, lines).first));
  }
  EXPECT_EQ(t.rot[2], 5.0f);
}
