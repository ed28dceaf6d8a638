// The frame on the recorder: which badge a record earns, where the icons of the bar end,
// how they dim, how high the menu opens, what reduced motion leaves out, and how running
// jobs stack their overlays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/testing/screen_dims.h"
#include "fixture.h"

namespace {

using namespace songscene;
using play::scene::Rank;
using tarvo::data::SimpleRecord;
using tarvo::testing::screen_dims;

struct Bounds {
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  float max_alpha = 0;
  bool drawn() const { return right >= left; }
};

class Render : public SceneTest {
 protected:
  // Where the last drawing put `texture`, in Ui units.
  Bounds bounds_of(const engine::SharedTexture& texture) {
    Bounds b;
    const auto& quad = framework::get_context().quad_gl;
    for (std::size_t i = 0; i < quad.draw_calls_count(); ++i) {
      const auto dc = quad.draw_call(i);
      if (dc.texture.texture != texture.id()) continue;
      for (const auto& v : dc.vertices) {
        b.left = std::min(b.left, v.position[0]);
        b.right = std::max(b.right, v.position[0]);
        b.top = std::min(b.top, v.position[1]);
        b.bottom = std::max(b.bottom, v.position[1]);
        b.max_alpha = std::max(b.max_alpha, v.color[3] / 255.0f);
      }
    }
    return b;
  }
  std::unique_ptr<SongScene> shown(std::optional<std::int32_t> id, std::optional<std::string> path) {
    tarvo::data::get_data_mut()->config.offline_mode = true;
    auto scene = open(entry(id, path), path);
    EXPECT_TRUE(enter(*scene));
    now += 1.0;  // past the opening fade
    scene->preview_task.reset();
    return scene;
  }
};

TEST_F(Render, TheBadgeFollowsScoreAndFullCombo) {
  struct Row {
    std::optional<SimpleRecord> record;
    Rank want;
  };
  const std::vector<Row> rows{
      {std::nullopt, Rank::F},
      {SimpleRecord{-1, 0.0f, true}, Rank::F},  // a damaged record, not a score near 2^32
      {SimpleRecord{699999, 0.9f, true}, Rank::F},
      {SimpleRecord{700000, 0.9f, false}, Rank::C},
      {SimpleRecord{820000, 0.9f, false}, Rank::B},
      {SimpleRecord{880000, 0.9f, false}, Rank::A},
      {SimpleRecord{930000, 0.9f, true}, Rank::S},
      {SimpleRecord{959999, 0.9f, true}, Rank::S},
      {SimpleRecord{960000, 0.9f, false}, Rank::V},
      {SimpleRecord{999999, 0.9f, false}, Rank::V},
      {SimpleRecord{999999, 0.9f, true}, Rank::FC},
      {SimpleRecord{1000000, 1.0f, false}, Rank::Phi},
      {SimpleRecord{1000000, 1.0f, true}, Rank::Phi},
  };
  auto scene = shown(std::nullopt, std::nullopt);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.record ? r.record->score : -1);
    EXPECT_EQ(tarvo::scene::record_badge(r.record), r.want);
    scene->record = r.record;
    ASSERT_TRUE(draw(*scene));
    for (std::size_t k = 0; k < ranks.size(); ++k)
      EXPECT_EQ(bounds_of(ranks[k]).drawn(), k == static_cast<std::size_t>(r.want)) << "badge " << k;
  }
}

TEST_F(Render, TheIconBarsRightEdgesAndDimming) {
  register_chart("custom/i");
  struct Row {
    const char* what;
    std::optional<std::string> path;
    float star, edit, mods;  // right edges; NaN: not drawn
    float dimmed;            // the edit and mods icons' alpha
  };
  const float none = NAN;
  const std::vector<Row> rows{
      {"local", "custom/i", 0.75f, 0.64f, 0.53f, 1.0f},
      {"online only", std::nullopt, 0.75f, 0.64f, 0.53f, 0.4f},
      {"built-in", ":welcome:hd", none, none, 0.75f, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto scene = shown(7, r.path);
    ASSERT_TRUE(draw(*scene));
    const auto& i = *icons_set;
    EXPECT_NEAR(bounds_of(i.menu).right, 0.97f, 1e-4f);
    EXPECT_NEAR(bounds_of(i.info).right, 0.86f, 1e-4f);
    const Bounds star = bounds_of(i.star_outline);
    if (std::isnan(r.star)) {
      EXPECT_FALSE(star.drawn());
      EXPECT_FALSE(bounds_of(i.edit).drawn());
      EXPECT_FALSE(scene->fav_button.quad);
    } else {
      EXPECT_NEAR(star.right, r.star, 1e-4f);
      EXPECT_NEAR(bounds_of(i.edit).right, r.edit, 1e-4f);
      EXPECT_NEAR(bounds_of(i.edit).max_alpha, r.dimmed, 0.01f);
    }
    EXPECT_NEAR(bounds_of(i.mod).right, r.mods, 1e-4f);
    EXPECT_NEAR(bounds_of(i.mod).max_alpha, r.dimmed, 0.01f);
    EXPECT_TRUE(bounds_of(r.path ? i.resume : i.download).drawn()) << "the play button's icon";
  }
}

TEST_F(Render, AnEmptyMenuDimsItsIconAndEightEntriesOpenFiveRows) {
  auto scene = shown(std::nullopt, std::nullopt);
  scene->rebuild_menu();
  ASSERT_TRUE(scene->menu_options.empty());
  ASSERT_TRUE(draw(*scene));
  EXPECT_NEAR(bounds_of(icons_set->menu).max_alpha, 0.4f, 0.01f);

  scene->menu.set_options({"1", "2", "3", "4", "5", "6", "7", "8"});
  scene->show_menu = true;
  ASSERT_TRUE(draw(*scene));
  EXPECT_FALSE(scene->show_menu);
  EXPECT_TRUE(scene->menu.shown);
  EXPECT_NEAR(scene->menu.rect.h, 0.5f, 1e-5f);
  EXPECT_NEAR(scene->menu.rect.x + scene->menu.rect.w, 0.97f, 1e-4f) << "its right edge under the icon's";
  EXPECT_NEAR(scene->menu.rect.y, 0.03f - 900.0f / 1600.0f + 0.1f, 1e-4f);
}

TEST_F(Render, ReducedMotionShowsEverythingAtOnce) {
  auto scene = shown(std::nullopt, std::nullopt);
  scene->record = SimpleRecord{930000, 0.9f, false};
  const float t = static_cast<float>(clock.now());
  scene->fade_in_end = t + 0.3f;  // just back from a play
  scene->panel = tarvo::scene::SongPanel::Info;
  scene->panel_time = static_cast<float>(clock.real_time());  // the panel just began to open

  ASSERT_TRUE(draw(*scene));
  EXPECT_LT(bounds_of(ranks[4]).max_alpha, 0.01f) << "faded out at the start of the fade-in";
  const auto sliding = screen_dims();

  ui::REDUCED_MOTION = true;
  ASSERT_TRUE(draw(*scene));
  EXPECT_NEAR(bounds_of(ranks[4]).max_alpha, 1.0f, 0.01f);
  const auto at_once = screen_dims();
  // Backdrop (0.55) and the panel's full dim (0.6).
  ASSERT_GE(at_once.size(), 2u);
  EXPECT_NEAR(at_once[1], 0.6f, 0.01f);
  ASSERT_GE(sliding.size(), 1u);
  EXPECT_TRUE(sliding.size() < 2 || sliding[1] < 0.05f) << "the slide had only begun";

  // No illustration slide starts under reduced motion.
  {
    std::lock_guard lock(scene->transit_image->mutex);
    scene->transit_image->texture = solid(1, 1, 1);
  }
  ASSERT_TRUE(frame(*scene));
  EXPECT_TRUE(std::isnan(scene->transit_start));
}

TEST_F(Render, RunningJobsStackTheirOverlays) {
  auto scene = shown(7, std::nullopt);
  ASSERT_TRUE(draw(*scene));
  const std::size_t idle = screen_dims().size();
  // Jobs that never finish while the test looks. The gate outlives the test body, since a
  // handler can still be holding it when the body ends.
  auto gate = std::make_shared<tarvo::testing::Gate>();
  // Let go however the body ends, so that no handler waits out its hold while the fake stops.
  struct ReleaseAtEnd {
    std::shared_ptr<tarvo::testing::Gate> gate;
    ~ReleaseAtEnd() { gate->release(); }
  } release_at_end{gate};
  api.close_connections();
  api.route("POST", "/tarvo-api/chart/7/review", [gate](const tarvo::testing::RecordedRequest&) {
    gate->hold();
    return tarvo::testing::FakeAnswer{200, R"({"passed":true})"};
  });
  api.route("POST", "/tarvo-api/chart/7/rate", [gate](const tarvo::testing::RecordedRequest&) {
    gate->hold();
    return tarvo::testing::FakeAnswer{200, "{}"};
  });
  scene->review_task.emplace([]() { return tarvo::scene::approve_chart_review(7); });
  scene->rate_task.emplace([]() { return tarvo::scene::rate_chart(7, 8); });
  ASSERT_TRUE(gate->wait_for_arrivals(2));
  ASSERT_TRUE(draw(*scene));
  const auto dims = screen_dims();
  // One dim with text for the review, one plain dim for the rating, each over the last.
  EXPECT_EQ(dims.size(), idle + 2);
  for (std::size_t k = idle; k < dims.size(); ++k) EXPECT_NEAR(dims[k], 0.6f, 0.01f);
}

}  // namespace
