// A run on a real scene stack: the main scene with the collections page, a chapter card
// growing into its chapter scene, a song opened from it, and the way back.

#include <gtest/gtest.h>

#include "../home/fixture.h"
#include "../main-scene/fixture.h"
#include "app/page/coll.h"
#include "app/scene/chapter.h"
#include "app/charts/import.h"
#include "app/testing/home_destinations.h"
#include "fixture.h"
#include "framework/file.h"
#include "play/scene/scene_stack.h"

namespace {

namespace coll = tarvo::page::coll;
using tarvo::scene::ChapterScene;

class CollectionsRun : public main_test::MainSceneTest {
 public:
  CollectionsRun() {
    pc_test::use_english();
    tarvo::scene::builtin_chart_info().set({});
    main = scene.get();
    auto page =
        std::make_unique<coll::CollectionsPage>(pc_test::fake_icons(), dest.only({"library"}).library, songs);
    collections = page.get();
    main->push_page(std::move(page));
    stack = std::make_unique<play::scene::SceneStack>(std::move(scene),
                                                      engine::TimeManager::manual([this] { return now; }));
    EXPECT_TRUE(stack->scenes.front()->enter(stack->clock, std::nullopt));
    step();
  }

  void step(double dt = 1.0 / 60) {
    advance(dt);
    ASSERT_TRUE(stack->update());
    ASSERT_TRUE(stack->render(*harness.ui_host.painter));
  }
  bool steps_until(const std::function<bool()>& done) {
    return tarvo::testing::PageHarness::wait_until([&] {
      step();
      return done();
    });
  }
  void tap_top(const ui::RectButton& button) {
    const framework::Vec2 p = pc_test::centre(button);
    for (auto phase : {framework::TouchPhase::Started, framework::TouchPhase::Ended})
      ASSERT_TRUE(stack->top().touch(stack->clock, framework::Touch{1, phase, p, now}));
  }

  tarvo::scene::MainScene* main = nullptr;
  coll::CollectionsPage* collections = nullptr;
  tarvo::testing::RecordingDestinations dest;
  std::shared_ptr<pc_test::RecordingSongs> songs = std::make_shared<pc_test::RecordingSongs>();
  std::unique_ptr<play::scene::SceneStack> stack;
  pc_test::AssetsAt assets_at_{TARVO_ASSETS_DIR};
};

TEST_F(CollectionsRun, AChapterOpensBehindItsCardAndShrinksBackIntoIt) {
  tap_top(collections->cards[0].button);
  const double tapped = main->shared.rt;
  ASSERT_TRUE(steps_until([&] { return stack->size() == 2; }));
  auto* chapter = dynamic_cast<ChapterScene*>(&stack->top());
  ASSERT_NE(chapter, nullptr);
  // Not before the card has grown over the whole screen.
  EXPECT_GE(now - tapped, 0.5 - 1e-3);
  EXPECT_EQ(chapter->id, "c1");
  ASSERT_EQ(chapter->songs.size(), 3u);

  // "welcome" on hard: the song scene 0.35 s after the tap.
  step();
  tap_top(chapter->song_buttons[0].inner);
  const double song_tap = stack->clock.now();
  ASSERT_TRUE(steps_until([&] { return stack->size() == 3; }));
  EXPECT_GE(stack->clock.now() - song_tap, 0.35 - 1e-3);
  ASSERT_EQ(songs->opened.size(), 1u);
  EXPECT_EQ(songs->opened[0].path, ":welcome:hd");
  EXPECT_EQ(tarvo::scene::builtin_chart_info().get().name, chapter->songs[0].info.name);

  // Popping the song scene shows the chapter scene again; its back shrinks the card.
  songs->last->pop = true;
  step();
  ASSERT_EQ(stack->size(), 2u);
  EXPECT_EQ(&stack->top(), chapter);
  step(0.5);
  tap_top(chapter->back_button);
  step();
  ASSERT_EQ(stack->size(), 1u);
  ASSERT_TRUE(collections->transition);
  EXPECT_LT(collections->transition->start, 0);
  step(0.31);
  step();
  EXPECT_FALSE(collections->transition);
  // The card opens again.
  tap_top(collections->cards[0].button);
  EXPECT_TRUE(collections->loading);
}

TEST_F(CollectionsRun, TheLibraryCardPushesTheDestinationsPage) {
  tap_top(collections->cards[1].button);
  ASSERT_TRUE(steps_until([&] { return main->pages.size() == 2; }));
  EXPECT_EQ(main->pages.back()->label().text(), "library");
}

// A newcomer's first tap on Play reaches the built-in songs.
class PlayCard : public hometest::HomeTest {};

TEST_F(PlayCard, PlayOpensTheCollectionsPage) {
  auto to = dest.all();
  to.play = tarvo::page::home::collections_page_destination(hometest::fake_icons(), to.library, nullptr);
  build(std::move(to));
  h.advance(1);
  frame();
  tap(page->btn_play);
  EXPECT_EQ(tarvo::testing::pushed_name(page->next_page()), "COLLECTIONS");
}

}  // namespace
