// The collections page on the page harness: its cards, their names, the card transition,
// the library and "@" cards, and a chapter that cannot load.

#include <algorithm>
#include <cmath>
#include <optional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/page/coll.h"
#include "app/scene/chapter.h"
#include "app/testing/home_destinations.h"
#include "app/testing/page_harness.h"
#include "fixture.h"
#include "framework/file.h"
#include "framework/image.h"
#include "support/testing/temp_dir.h"

namespace {

namespace tt = tarvo::testing;
namespace coll = tarvo::page::coll;
using testing::ElementsAre;
using testing::HasSubstr;

// Checks the collections page from its layout arithmetic up to the scene it pushes. The first
// tests call the card functions with plain numbers. The others build a page with make(), step it
// with frame(), which advances the clock, updates and draws, and tap cards by their drawn buttons.
// Pictures and chapters load in the background, so those tests keep stepping frames until the
// result is there. A tapped chapter card goes from loading, through the growing card, to a pushed
// scene, or back into its card when loading fails.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

// Both values fall in a straight line with the distance, whatever its sign: size is 0.84 -
// 0.34·|d| and alpha is 1 - 0.8·|d|. At 0.56 that gives 0.84 - 0.1904 = 0.6496 and 1 - 0.448 =
// 0.552.
TEST(CollectionCards, NameShrinksAndFadesAwayFromTheMiddle) {
  struct Case {
    float d, size, alpha;
  };
  for (const Case& c : {Case{0, 0.84f, 1}, Case{0.56f, 0.6496f, 0.552f}, Case{-0.56f, 0.6496f, 0.552f},
                        Case{1.12f, 0.4592f, 0.104f}}) {
    SCOPED_TRACE(c.d);
    const auto style = coll::card_name_style(c.d);
    EXPECT_NEAR(style.size, c.size, 1e-4);
    EXPECT_NEAR(style.alpha, c.alpha, 1e-4);
  }
}

// The picture drifts 0.25 per card step against its card, but never so far that a strip
// of the card is left without it: the card cut by the window's edge is covered too.
TEST(CollectionCards, ThePictureDriftsAndAlwaysCoversItsCard) {
  struct Case {
    float d, x;
  };
  // A 1.3 wide picture centred on this card starts at 0.87 + 0.25 - 0.65 = 0.47. To cover the card
  // its x must stay between 0.87 + 0.5 - 1.3 = 0.07 and 0.87.
  const framework::Rect card{0.87f, -0.315f, 0.5f, 0.63f};
  // One card step is 0.56. At 0.896 the drift is 0.4, which just reaches the limit of 0.87; at
  // 1.12 it would be 0.5, giving 0.97, and is held at 0.87.
  for (const Case& c : {Case{0, 0.47f}, Case{0.56f, 0.72f}, Case{-0.56f, 0.22f}, Case{0.896f, 0.87f},
                        Case{1.12f, 0.87f}, Case{-1.12f, 0.07f}, Case{3.0f, 0.87f}, Case{-3.0f, 0.07f}}) {
    SCOPED_TRACE(c.d);
    const framework::Rect p = coll::card_picture_rect(card, c.d);
    EXPECT_NEAR(p.x, c.x, 1e-5);
    EXPECT_FLOAT_EQ(p.y, -0.515f);
    EXPECT_FLOAT_EQ(p.w, 1.3f);
    EXPECT_FLOAT_EQ(p.h, 1.03f);
    // These two hold the rule itself, apart from the numbers: neither edge of the picture may lie
    // inside the card. The small slack allows for float rounding.
    EXPECT_LE(p.x, card.x + 1e-6f);
    EXPECT_GE(p.x + p.w, card.x + card.w - 1e-6f);
  }
}

TEST(CollectionCards, TheTransitionGrowsHeightFirstAndShrinksBack) {
  // Half the height of a 16:9 screen whose width runs from -1 to 1, so the full-grown card is 2
  // wide and 1.125 high.
  const float top = 0.5625f;
  coll::CardTransition grow{
      engine::SharedTexture(), {-0.25f, -0.315f, 0.5f, 0.63f}, {-0.65f, -0.515f, 1.3f, 1.03f}, 10};
  // Half of the 0.5 s: c = 1 - 0.5³; the height is already whole (c / 0.45 ≥ 1).
  auto mid = coll::transition_frame(grow, 10.25f, top);
  EXPECT_TRUE(mid.growing);
  EXPECT_NEAR(mid.c, 0.875f, 1e-5);
  EXPECT_NEAR(mid.drawn.x, -0.25f + (-1 + 0.25f) * 0.875f, 1e-5);
  EXPECT_NEAR(mid.drawn.w, 0.5f + 1.5f * 0.875f, 1e-5);
  EXPECT_NEAR(mid.drawn.y, -top, 1e-5);
  EXPECT_NEAR(mid.drawn.h, 2 * top, 1e-5);
  EXPECT_NEAR(mid.picture.w, 1.3f + 0.7f * 0.875f, 1e-5);
  // Early on, the height leads the width.
  auto early = coll::transition_frame(grow, 10.05f, top);
  // After 0.05 of 0.5 s a tenth of the time is gone, so c = 1 - 0.9³ = 0.271. The width has
  // covered 27% of its way, the height already 0.271 / 0.45, about 60%.
  const float c = 1 - std::pow(0.9f, 3.0f);
  EXPECT_NEAR(early.drawn.w, 0.5f + 1.5f * c, 1e-5);
  EXPECT_NEAR(early.drawn.h, 0.63f + (2 * top - 0.63f) * (c / 0.45f), 1e-5);
  // A time past the end is clamped: c stays at 1 instead of overshooting.
  EXPECT_NEAR(coll::transition_frame(grow, 11, top).c, 1, 1e-6);

  coll::CardTransition shrink = grow;
  // The sign of `start` carries the direction: -20 means shrinking since time 20. Shrinking takes
  // 0.3 s, with c = (1 - t / 0.3)³, so halfway it is 0.125.
  shrink.start = -20;
  EXPECT_FALSE(coll::transition_frame(shrink, 20, top).growing);
  EXPECT_NEAR(coll::transition_frame(shrink, 20, top).c, 1, 1e-6);
  EXPECT_NEAR(coll::transition_frame(shrink, 20.15f, top).c, 0.125f, 1e-5);
  EXPECT_NEAR(coll::transition_frame(shrink, 20.3f, top).c, 0, 1e-6);
}

class CollectionsTest : public testing::Test {
 protected:
  CollectionsTest() { pc_test::use_english(); }

  // Without an argument the library maker is empty, which is the case where the library card has
  // no page to open.
  std::unique_ptr<coll::CollectionsPage> make(tarvo::page::home::PageMaker library = {}) {
    auto page = std::make_unique<coll::CollectionsPage>(pc_test::fake_icons(), std::move(library), songs);
    EXPECT_TRUE(page->enter(h.state()));
    return page;
  }
  void frame(coll::CollectionsPage& page, float dt = 1.0f / 60) {
    h.advance(dt);
    auto updated = page.update(h.state());
    // A failed update ends the frame here, before drawing. A test that expects an error has to
    // call update() itself.
    ASSERT_TRUE(updated) << updated.error().one_line();
    draw(page);
  }
  void draw(coll::CollectionsPage& page) {
    auto ui = h.ui();
    ASSERT_TRUE(page.render(ui, h.state()));
    // The page draws in two passes, and the top one comes second so that it lies over the first.
    ASSERT_TRUE(page.render_top(ui, h.state()));
  }
  bool tap(coll::CollectionsPage& page, const coll::CollectionCard& card) {
    // The card's button needs a quad from an earlier draw. The result tells whether the card took
    // the tap, not whether anything opened.
    auto touches = tt::PageHarness::tap(pc_test::centre(card.button));
    auto down = page.touch(touches[0], h.state());
    auto up = page.touch(touches[1], h.state());
    EXPECT_TRUE(down && up);
    return up && *up;
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& t : h.toasts()) out.push_back(t.text);
    return out;
  }

  tt::PageHarness h;
  std::shared_ptr<pc_test::RecordingSongs> songs = std::make_shared<pc_test::RecordingSongs>();
  // Tests that switch the folder themselves rely on this member to put the old one back at the
  // end.
  pc_test::AssetsAt assets_at_{TARVO_ASSETS_DIR};
};

TEST_F(CollectionsTest, TheCardsAndTheirPictures) {
  auto page = make();
  EXPECT_EQ(page->label().text(), "COLLECTIONS");
  std::vector<std::string> ids, names;
  for (const auto& card : page->cards) {
    ids.push_back(card.id);
    names.push_back(card.name);
  }
  EXPECT_THAT(ids, ElementsAre("c1", "library", "@"));
  EXPECT_THAT(names, ElementsAre("Vodavi Rivozi", "Library", "More to be expected…"));
  // Black until the picture is there, then it fades in over 0.4 s.
  EXPECT_EQ(page->cards[0].illustration.alpha(h.state().t), 0);
  // Loading runs beside the frames, so the number of frames needed is not fixed; the test waits on
  // the state instead.
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    frame(*page);
    return page->cards[0].illustration.loaded() && page->cards[2].illustration.loaded();
  }));
  EXPECT_GT(page->cards[0].illustration.texture.texture().width(), 1);
  const float loaded = page->cards[0].illustration.loaded_at;
  // The fade counts from the moment the picture arrived, not from when the page opened: 0.2 of 0.4
  // s gives half.
  EXPECT_NEAR(page->cards[0].illustration.alpha(loaded + 0.2f), 0.5f, 1e-5);
}

TEST_F(CollectionsTest, AChapterCardPictureComesWithItsBlurredCopy) {
  support::testing::TempDir folder;
  pc_test::write_edge_picture(folder.path() / "edge.jpg");
  // Declared after the folder, so it is destroyed first and the readers leave the temporary folder
  // before it is deleted.
  pc_test::AssetsAt at(folder.path().string());
  for (const bool blurred : {true, false}) {
    SCOPED_TRACE(blurred);
    auto ill = coll::asset_illustration("edge.jpg", blurred);
    ASSERT_TRUE(ill.task);
    std::optional<tarvo::page::IllustrationResult> result;
    // take() hands over the result once it is ready, so the value is kept in the same expression
    // that tests for it.
    ASSERT_TRUE(tt::PageHarness::wait_until([&] { return (result = ill.task->take()).has_value(); }));
    ASSERT_TRUE(*result) << (*result).error().one_line();
    const auto& images = **result;
    const auto grey = [](const framework::Image& image, std::size_t x) {
      // Row 20 is the middle of the 40 rows and a pixel has four bytes; red alone is enough
      // because the picture is grey. The limits leave room for JPEG loss.
      return image.bytes[(20 * image.width + x) * 4];
    };
    // Ten pixels either side of the edge, the picture itself is still black and white.
    EXPECT_LT(grey(images.primary, 90), 30);
    EXPECT_GT(grey(images.primary, 110), 225);
    ASSERT_EQ(images.blurred.has_value(), blurred);
    if (!blurred) continue;
    ASSERT_EQ(images.blurred->width, 200);
    ASSERT_EQ(images.blurred->height, 40);
    // The blur must carry grey at least ten pixels across the edge to both sides, yet keep the
    // left darker than the right.
    const int left = grey(*images.blurred, 90), right = grey(*images.blurred, 110);
    EXPECT_GT(left, 60);
    EXPECT_LT(right, 195);
    EXPECT_LT(left, right);
    // Offset 3 is the alpha byte: blurring must leave the picture opaque.
    EXPECT_EQ(images.blurred->bytes[(20 * 200 + 90) * 4 + 3], 255);
  }
}

TEST_F(CollectionsTest, TheCardGrowsIntoItsBlurredPictureAndTheChapterShowsIt) {
  auto page = make();
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    frame(*page);
    return std::all_of(page->cards.begin(), page->cards.end(),
                       [](const auto& card) { return card.illustration.loaded(); });
  }));
  const auto& chapter = page->cards[0].illustration;
  // Its own id shows that a separate blurred texture was made, and the next check that it is not
  // just the default illustration.
  EXPECT_NE(chapter.blurred_texture.id(), chapter.texture.id());
  EXPECT_NE(chapter.blurred_texture.id(), tarvo::page::default_illustration().id());
  EXPECT_EQ(chapter.blurred_texture.width(), chapter.texture.width());
  // The library and "@" cards never grow: they make no blurred copy.
  for (std::size_t i : {1u, 2u})
    EXPECT_EQ(page->cards[i].illustration.blurred_texture.id(), page->cards[i].illustration.texture.id());

  ASSERT_TRUE(tap(*page, page->cards[0]));
  // The transition is looked for after a draw, since the tap alone is not relied on to start it.
  draw(*page);
  ASSERT_TRUE(page->transition);
  EXPECT_EQ(page->transition->picture.id(), chapter.blurred_texture.id());

  std::unique_ptr<play::scene::Scene> opened;
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    // Steps of 0.1 s take the growing card through its 0.5 s in a few frames.
    frame(*page, 0.1f);
    auto next = page->next_scene(h.state());
    // The scene is moved out of the answer because `next` dies at the end of this pass and would
    // take the scene with it.
    if (auto* push = std::get_if<play::scene::next::Push>(&next)) opened = std::move(push->scene);
    return opened != nullptr;
  }));
  auto* scene = dynamic_cast<tarvo::scene::ChapterScene*>(opened.get());
  ASSERT_NE(scene, nullptr);
  // The same texture id on both sides means the picture does not change when the chapter takes
  // over from the grown card.
  EXPECT_EQ(scene->background.id(), chapter.blurred_texture.id());
}

TEST_F(CollectionsTest, TheMoreCardOpensNothingAndAnEmptyLibrarySlotSaysSo) {
  auto page = make();
  draw(*page);
  // The "@" card takes the tap, but starts no load and sets no id to open.
  EXPECT_TRUE(tap(*page, page->cards[2]));
  EXPECT_FALSE(page->loading);
  EXPECT_FALSE(page->opening_id);
  EXPECT_TRUE(tap(*page, page->cards[1]));
  // Exactly one toast also shows that the "@" card tapped before it said nothing.
  EXPECT_THAT(toasts(), ElementsAre("Not available yet."));
  EXPECT_TRUE(std::holds_alternative<tarvo::page::next_page::None>(page->next_page()));
}

TEST_F(CollectionsTest, TheLibraryCardPushesTheLibraryPage) {
  tt::RecordingDestinations dest;
  auto page = make(dest.only({"library"}).library);
  draw(*page);
  EXPECT_TRUE(tap(*page, page->cards[1]));
  EXPECT_EQ(tt::pushed_name(page->next_page()), "library");
  EXPECT_THAT(*dest.opened, ElementsAre("library"));
}

TEST_F(CollectionsTest, AChapterThatFailsToLoadLeavesThePageWorking) {
  support::testing::TempDir empty;
  // An empty folder makes the chapter's info.yml impossible to find. It is set before the page is
  // made.
  framework::set_assets_folder(empty.path().string());
  auto page = make();
  draw(*page);
  ASSERT_TRUE(tap(*page, page->cards[0]));
  ASSERT_TRUE(page->loading);
  draw(*page);
  ASSERT_TRUE(page->transition);
  // While the transition runs, the cards take no tap.
  EXPECT_FALSE(tap(*page, page->cards[2]));

  std::optional<support::Error> failed;
  // update() is called directly because frame() would report the expected error as a test failure.
  // The loop ends when the page clears `loading`, or after 200 steps.
  for (int i = 0; i < 200 && page->loading; ++i) {
    h.advance(1.0f / 60);
    auto updated = page->update(h.state());
    if (!updated) failed = updated.error();
    draw(*page);
  }
  ASSERT_TRUE(failed);
  EXPECT_THAT(failed->one_line(), HasSubstr("info.yml"));
  // The error must also clear the loading state and leave no scene to push, or the page would stay
  // stuck on this card.
  EXPECT_FALSE(page->loading);
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(page->next_scene(h.state())));
  // The picture shrinks back into its card and the card can be tapped again.
  for (int i = 0; i < 40; ++i) frame(*page);
  EXPECT_FALSE(page->transition);
  // Forty frames of 1/60 s are about 0.67 s, longer than the 0.3 s shrink, so the card is free
  // again and a new tap starts a fresh load.
  EXPECT_TRUE(tap(*page, page->cards[0]));
  EXPECT_TRUE(page->loading);
}

}  // namespace
