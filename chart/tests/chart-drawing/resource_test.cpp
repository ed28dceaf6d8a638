#include <gtest/gtest.h>

#include <cmath>

#include "chart/core/resource.h"
#include "chart/testing/resource.h"
#include "framework/rand.h"

namespace {

using chart::core::Matrix;
using chart::core::Resource;
using framework::Vec2;

TEST(ResourceModel, WithModelPushesTopTimesMatrixAndPops) {
  Resource res = chart::testing::test_resource();
  const Vec2 seen = res.with_model(Matrix::translation(2, 3), [](Resource& r) {
    return r.with_model(Matrix::scaling(2, 2), [](Resource& r2) { return r2.world_to_screen({1, 1}); });
  });
  // The new matrix acts first: (1, 1) scaled to (2, 2), then moved by (2, 3).
  EXPECT_EQ(seen, (Vec2{4, 5}));
  ASSERT_EQ(res.model_stack.size(), 1u);
  EXPECT_EQ(res.model_stack.back(), Matrix::identity());
}

TEST(ResourceModel, PointsThroughTheTopMatrix) {
  Resource res = chart::testing::test_resource();
  // A w row giving exactly 0 at the point leaves it undivided.
  Matrix zero_w;
  zero_w.m = {1, 0, 1, 0, 1, 0, 0, 0, -1};
  res.with_model(zero_w, [](Resource& r) { EXPECT_EQ(r.world_to_screen({1, 5}), (Vec2{1, 5})); });
  // screen_to_world undoes world_to_screen; a singular top gives NaN rather than a place.
  res.with_model(Matrix::translation(1, 2) * Matrix::rotation(0.5f), [](Resource& r) {
    const Vec2 back = r.screen_to_world(r.world_to_screen({0.3f, -0.7f}));
    EXPECT_NEAR(back.x, 0.3f, 1e-5f);
    EXPECT_NEAR(back.y, -0.7f, 1e-5f);
  });
  res.with_model(Matrix::scaling(0, 1), [](Resource& r) {
    const Vec2 p = r.screen_to_world({0.5f, 0.5f});
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y));
  });
}

}  // namespace
