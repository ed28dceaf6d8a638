// Collections on a page: the served charts reaching the grid, the row height, the card
// transition and its scene, and the document's next-scene pass.

#include <limits>

#include "app/uml/chart_grid.h"
#include "fixture.h"
#include "uml/fakes.h"

namespace umltest {
namespace {

// Follows the served answer through the page: parsing builds the grid and starts the fetch, and
// the first frame after the fetch settles passes the cards on.
TEST_F(ElementsTest, ServedChartsReachTheGridAsCardsAtTheFrameTime) {
  api.route("GET", "/tarvo-api/collection/7", tt::FakeAnswer(200, collection_json(7, {11, 12, 13})));
  Uml doc = parse("col(id: g, cid: 7, r: [0.1, 0.2, 1.2, 0.8], rn: 3)");
  ASSERT_EQ(grid.made.size(), 1u);
  EXPECT_EQ(grid.made[0].cols, 3u);
  EXPECT_FALSE(grid.made[0].can_menu);
  wait_for_jobs(doc);
  // The clock moves only after the fetch has settled, so the 1.25 in set_times is the time of the
  // frame that took the cards, not the time the answer came in.
  h.advance(1.25f);
  auto size = frame(doc);
  ASSERT_TRUE(size);
  ASSERT_EQ(grid.sets.size(), 1u);
  EXPECT_EQ(grid.sets[0], (std::vector<std::string>{"chart 11", "chart 12", "chart 13"}));
  EXPECT_EQ(grid.set_times, std::vector<float>{1.25f});
  ASSERT_EQ(grid.renders.size(), 1u);
  EXPECT_EQ(grid.renders[0], (ui::Rect{0.1f, 0.2f, 1.2f, 0.8f}));
  EXPECT_EQ(grid.updates, std::vector<float>{1.25f});
  // The grid counts for nothing in the page's size, and its id holds 0.
  EXPECT_FLOAT_EQ(size->width, 0);
  EXPECT_FLOAT_EQ(number(doc, "g"), 0);
  ASSERT_EQ(api.requests_to("/tarvo-api/collection/7").size(), 1u);
  EXPECT_EQ(api.requests_to("/tarvo-api/collection/7")[0].method, "GET");
  ASSERT_TRUE(frame(doc));
  EXPECT_EQ(grid.sets.size(), 1u);  // taken once
}

TEST_F(ElementsTest, TheRowHeightFollowsThePageAndKeepsTheLastGoodValue) {
  api.route("GET", "/tarvo-api/collection/7", tt::FakeAnswer(200, collection_json(7, {})));
  Uml doc = parse("col(cid: 7, r: [0, 0, 1, 1], rh: h)");
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float rh : {nan, 0.2f, 0.45f, 0.0f, -1.0f, inf, 0.5f}) ASSERT_TRUE(frame(doc, {{"h", rh}}));
  // The row height is passed on once per frame even when the page's value is refused: NaN leaves
  // the starting 0.3, then 0.2 and 0.45 are taken, 0, -1 and infinity each repeat 0.45, and 0.5 is
  // taken again.
  EXPECT_EQ(grid.row_heights, (std::vector<float>{0.3f, 0.2f, 0.45f, 0.45f, 0.45f, 0.45f, 0.5f}));
}

TEST_F(ElementsTest, CardsPerRowAreHeldBetweenOneAndSixteen) {
  PageSources s = sources();
  // Only the parts given to the grid at parse time matter here, so the fetch is replaced by one
  // that fails without any request.
  s.collection = [](std::int32_t) -> asio::awaitable<support::Result<tarvo::client::Collection>> {
    co_return support::fail("not needed");
  };
  // Values outside the range move to the nearer end, 0 and -5 to 1 and 40 to 16, while 1 and 16
  // stay as they are.
  for (auto [rn, cols] : {std::pair{0, 1u}, {-5, 1u}, {1, 1u}, {16, 16u}, {40, 16u}}) {
    // The log belongs to the fixture and gathers entries over the whole loop, so it is emptied for
    // the size check below to count this row's grid alone.
    grid.made.clear();
    PageElements f(stub_icons(), {}, s);
    (void)parse_with(fmt::format("col(cid: 1, r: [0, 0, 1, 1], rn: {})", rn), f);
    ASSERT_EQ(grid.made.size(), 1u);
    EXPECT_EQ(grid.made[0].cols, cols) << rn;
  }
}

TEST_F(ElementsTest, AFailedFetchKeepsTheLoadingArcForGood) {
  api.route("GET", "/tarvo-api/collection/9", tt::FakeAnswer(500, "down", "text/plain"));
  PageElements f(stub_icons(), {});  // the default grid
  Uml doc = parse_with("col(cid: 9, r: [0.2, 0.2, 0.6, 0.4])", f);
  wait_for_jobs(doc);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(frame(doc));
    // The arc turns about the middle of the rectangle.
    float x0 = 9, x1 = -9, y0 = 9, y1 = -9;
    std::size_t n = 0;
    for (const auto& c : calls())
      for (const auto& v : c.vertices) {
        x0 = std::min(x0, v.position[0]);
        x1 = std::max(x1, v.position[0]);
        y0 = std::min(y0, v.position[1]);
        y1 = std::max(y1, v.position[1]);
        ++n;
      }
    // Without this check an empty batch would pass: the starting bounds 9 and -9 meet all four
    // comparisons below.
    ASSERT_GT(n, 0u);
    // The rectangle spans 0.2 to 0.8 by 0.2 to 0.6, so its middle is (0.5, 0.4), and the arc has
    // to stay within 0.1 of it on both axes.
    EXPECT_GT(x0, 0.4f);
    EXPECT_LT(x1, 0.6f);
    EXPECT_GT(y0, 0.3f);
    EXPECT_LT(y1, 0.5f);
    h.advance(0.3f);
  }
  // Three frames were drawn after the failure, so a count of one shows that the warning is not
  // repeated per frame.
  EXPECT_EQ(warnings("failed to fetch collection"), 1u);
  EXPECT_NE(warning_field("failed to fetch collection", "err").value_or("").find("500"), std::string::npos);
}

TEST_F(ElementsTest, ATappedCardHandsItsSceneOnAfterTheTransitionAndOnce) {
  api.route("GET", "/tarvo-api/collection/7", tt::FakeAnswer(200, collection_json(7, {11})));
  Uml doc = parse("col(cid: 7, r: [0, 0, 1, 1])");
  wait_for_jobs(doc);
  ASSERT_TRUE(frame(doc));
  // Moves the clock off zero so that the transition's start can be told from its default value.
  h.advance(2);
  std::optional<std::string> action;
  EXPECT_TRUE(tap(doc, {0.5f, 0.5f}, action));
  EXPECT_FALSE(action);
  ASSERT_TRUE(grid.transit);
  EXPECT_FLOAT_EQ(grid.transit->start, 2);

  // The fake holds the scene back until its done flag is set, and the document reports None in the
  // meantime.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(doc.next_scene()));
  // The fake has no animation of its own, so the test ends the transition by hand.
  grid.transit->done = true;
  auto next = doc.next_scene();
  auto* push = std::get_if<play::scene::next::Push>(&next);
  ASSERT_TRUE(push);
  EXPECT_EQ(push->scene.get(), grid.scene);
  // The done flag is still set here, but the scene was moved out by the call before, and the null
  // left behind reads as no scene.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(doc.next_scene()));

  // Coming back runs the transition backwards from the time of the result.
  doc.on_result(5.5f, 1);
  // The transit outlives the scene it handed over, which is why the result still has something to
  // write to. A result of 1 sets deleted, and the 0 further down clears it.
  EXPECT_TRUE(grid.transit->back);
  EXPECT_FLOAT_EQ(grid.transit->start, 5.5f);
  EXPECT_TRUE(grid.transit->deleted);
  doc.on_result(6, 0);
  EXPECT_FALSE(grid.transit->deleted);

  ui::Ui ui = h.ui();
  UiCanvas canvas(ui);
  ASSERT_TRUE(doc.render_top(canvas, 7, 7));
  EXPECT_EQ(grid.tops, std::vector<float>{7});
}

// The song scene a tapped card of the real grid opens.
class RecordingOpener final : public tarvo::scene::SongSceneOpener {
 public:
  // The caller becomes the owner of the returned scene, while last keeps a bare pointer that is
  // good only as long as that owner keeps the scene.
  std::unique_ptr<play::scene::Scene> open(tarvo::charts_view::ChartEntry entry, std::optional<std::string>,
                                           engine::config::Mods) override {
    opened.push_back(entry.info.name);
    auto scene = std::make_unique<StubScene>();
    last = scene.get();
    return scene;
  }
  std::vector<std::string> opened;
  StubScene* last = nullptr;
};

// The same page over the chart grid itself: the served cards are drawn, a tapped card
// opens its song scene, which the page hands on once the transition is done, and once.
TEST_F(ElementsTest, OnTheChartGridATappedCardOpensItsSongSceneOnce) {
  api.route("GET", "/tarvo-api/collection/7", tt::FakeAnswer(200, collection_json(7, {11, 12})));
  // Shared with the grid, so the test can still read what was opened while the page uses the
  // opener.
  auto opener = std::make_shared<RecordingOpener>();
  PageSources s = sources();
  s.grid = tarvo::uml::chart_grid(opener);
  PageElements f(stub_icons(), {}, s);
  Uml doc = parse_with("col(cid: 7, r: [0, 0, 1, 1], rn: 1, rh: 1)", f);
  wait_for_jobs(doc);
  ASSERT_TRUE(frame(doc));
  h.advance(2);  // past the cards' fade-in
  ASSERT_TRUE(frame(doc));
  EXPECT_FALSE(calls().empty()) << "the cards were not drawn";

  std::optional<std::string> action;
  EXPECT_TRUE(tap(doc, {0.5f, 0.5f}, action));
  EXPECT_FALSE(action);
  // With one card per row and a row height of 1, the tap in the middle lands on the first card and
  // leaves the second one unopened.
  ASSERT_EQ(opener->opened, std::vector<std::string>{"chart 11"});
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(doc.next_scene())) << "before the transition";
  // Four steps of 0.5 move the clock by 2 in all. No flag is set by hand here: the transition has
  // to finish through the clock and the two draws of each step.
  for (int i = 0; i < 4; ++i) {
    h.advance(0.5f);
    ASSERT_TRUE(frame(doc));
    ui::Ui ui = h.ui();
    UiCanvas canvas(ui);
    ASSERT_TRUE(doc.render_top(canvas, h.clock.t, h.clock.rt));
  }
  auto next = doc.next_scene();
  auto* push = std::get_if<play::scene::next::Push>(&next);
  ASSERT_TRUE(push);
  EXPECT_EQ(push->scene.get(), opener->last);
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(doc.next_scene()));
  doc.on_result(h.clock.t, 0);
  ASSERT_TRUE(frame(doc));
}

TEST_F(ElementsTest, TheFirstElementWithASceneWinsInStatementOrderShownOrNot) {
  using tarvo::uml::test::RecordingFactory;
  RecordingFactory f;
  auto doc = Uml::parse(
      "r(id: first, r: [0, 0, 1, 1])\n#>if 0\ncol(id: hidden, cid: 1, r: [0, 0, 1, 1])\n#>fi\n"
      "btn(id: last, r: [0, 0, 1, 1])",
      f);
  ASSERT_TRUE(doc);
  // The element inside the false condition is built too, so the indexes follow the statements: 0
  // is first, 1 is hidden, 2 is last.
  ASSERT_EQ(f.built.size(), 3u);
  auto scene_for = [](tarvo::uml::test::FakeElement* e) {
    auto s = std::make_unique<StubScene>();
    auto* raw = s.get();
    e->pending = play::scene::next::Push{std::move(s)};
    return raw;
  };
  auto pushed = [](play::scene::NextScene next) -> play::scene::Scene* {
    auto* push = std::get_if<play::scene::next::Push>(&next);
    // The scene dies together with the parameter that owns it, so the returned pointer may be
    // compared but not followed.
    return push ? push->scene.get() : nullptr;
  };
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(doc->next_scene()));
  play::scene::Scene* hidden = scene_for(f.built[1]);
  play::scene::Scene* last = scene_for(f.built[2]);
  // Two scenes are waiting at this point. Each call hands on one of them, the earlier statement
  // first, and leaves the other for the next call.
  EXPECT_EQ(pushed(doc->next_scene()), hidden);
  EXPECT_EQ(pushed(doc->next_scene()), last);
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(doc->next_scene()));
  // Other kinds than a push are handed on as well.
  f.built[0]->pending = play::scene::next::Pop{};
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Pop>(doc->next_scene()));
}

}  // namespace
}  // namespace umltest
