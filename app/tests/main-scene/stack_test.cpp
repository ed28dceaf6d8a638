// The page stack, the back arrow, the multiplayer button and the order of next_scene.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixture.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "platform/fd.h"
#include "support/testing/temp_dir.h"
#include "window/testing/recording_gl.h"

namespace main_test {
namespace {

using framework::TouchPhase;

class MainScenePages : public MainSceneTest {};

// Looks for an entry anywhere in the trace, for checks where its neighbours do not matter. Order
// is checked by comparing whole traces instead.
bool contains(const Trace& trace, const std::string& what) {
  return std::find(trace.begin(), trace.end(), what) != trace.end();
}

// A plain TEST, since each case gets its own Scenario in the loop below instead of sharing one
// fixture object.
TEST(MainScenePageStack, TheStackAndTheButtonBehave) {
  struct Case {
    const char* what;
    std::function<void(Scenario&)> run;
  };
  const std::vector<Case> cases = {
      {"the back arrow with one page does nothing and leaves the touch unconsumed",
       [](Scenario& f) {
         f.add_page("home");
         f.render();
         EXPECT_FALSE(f.tap(f.back_arrow()));
         f.frame();
         EXPECT_EQ(f.scene->pages.size(), 1u);
         EXPECT_FALSE(f.scene->shared.fader.running());
       }},
      {"a page that handles the back action stays and no transition starts",
       [](Scenario& f) {
         f.add_page("home");
         f.add_page("popup").handles_back = true;
         f.render();
         EXPECT_TRUE(f.tap(f.back_arrow()));
         EXPECT_TRUE(contains(*f.trace, "popup.back"));
         // In the other cases 0.8 s is enough for a transition to end, so a pop begun by the tap
         // would have removed the popup within this second.
         f.frame(1.0);
         EXPECT_EQ(f.scene->pages.size(), 2u);
         EXPECT_FALSE(f.scene->shared.fader.running());
       }},
      {"under reduced motion a push is in place at the next frame and a pop ends at the next",
       [](Scenario& f) {
         ui::REDUCED_MOTION = true;
         f.add_page("home");
         f.push_page("next");
         f.frame();  // the push starts
         EXPECT_EQ(f.scene->pages.size(), 2u);
         f.frame();  // and ends
         EXPECT_FALSE(f.scene->shared.fader.running());
         EXPECT_TRUE(f.tap(f.back_arrow()));
         f.trace->clear();
         f.frame();
         EXPECT_EQ(f.scene->pages.size(), 1u);
         EXPECT_EQ(*f.trace, (Trace{"next.exit", "home.enter"}));
       }},
      {"touches during a transition reach nobody; the first after it reaches the new top page",
       [](Scenario& f) {
         f.add_page("home");
         f.push_page("next");
         f.frame();
         ASSERT_TRUE(f.scene->shared.fader.running());
         f.trace->clear();
         // Ids 7 and 8 tell the two taps apart: a later entry with 7 would mean the first was
         // delivered late.
         EXPECT_FALSE(f.tap({0, 0}, 7));
         EXPECT_TRUE(f.trace->empty());
         f.frame(0.8);
         EXPECT_FALSE(f.scene->shared.fader.running());
         f.tap({0, 0}, 8);
         // One tap reaches the page as two touch events with the same id, hence two equal entries.
         EXPECT_EQ(*f.trace, (Trace{"next.touch8", "next.touch8"}));
       }},
      {"a drag of 0.03 or less opens the panel; a longer one moves the button and saves it after 1 s",
       [](Scenario& f) {
         tarvo::data::get_data_mut()->config.mp_enabled = true;
         // The factory is set before set_mp_panel, which is given only a texture and relies on it
         // for the panel.
         tarvo::scene::set_mp_panel_factory(
             [trace = f.trace](engine::SharedTexture) { return std::make_unique<FakePanel>(trace); });
         tarvo::scene::set_mp_panel(engine::SharedTexture());
         f.add_page("home");
         f.frame();
         const framework::Vec2 at{0.5f, 0.25f};
         // The finger moves from x 0.5 to 0.52, a distance of 0.02, which is within 0.03 and still
         // counts as a click, so the button stays exactly at 0.5, 0.25.
         f.touch(TouchPhase::Started, at);
         f.touch(TouchPhase::Moved, {0.52f, 0.25f});
         EXPECT_TRUE(f.touch(TouchPhase::Ended, {0.52f, 0.25f}));
         EXPECT_EQ(f.trace->size(), 1u);
         EXPECT_TRUE(f.trace->at(0).starts_with("panel.show")) << f.trace->at(0);
         EXPECT_EQ(f.scene->mp_button_pos, (std::array<float, 2>{0.5f, 0.25f}));

         f.trace->clear();
         f.touch(TouchPhase::Started, at, 2);
         f.touch(TouchPhase::Moved, {0.6f, 0.2f}, 2);
         // The half second shows where the delay counts from. Measured from the first move, 1 s
         // would already be over at the check after frame(0.9), at 1.4 s; from the second move or
         // the release only 0.9 s has passed then, and frame(0.2) brings it to 1.1 s.
         f.advance(0.5);
         f.touch(TouchPhase::Moved, {0.75f, 0.0f}, 2);
         EXPECT_TRUE(f.touch(TouchPhase::Ended, {0.75f, 0.0f}, 2));
         EXPECT_TRUE(f.trace->empty()) << "a moved button opens no panel";
         EXPECT_EQ(f.scene->mp_button_pos, (std::array<float, 2>{0.75f, 0.0f}));
         const auto file = f.data_folder() / "mp-pos";
         f.frame(0.9);
         EXPECT_FALSE(std::filesystem::exists(file)) << "written before 1 s had passed";
         f.frame(0.2);
         EXPECT_EQ(support::testing::read_file(file), "0.75,0");
       }},
      {"a position outside the screen is pulled back inside at the next frame",
       [](Scenario& f) {
         tarvo::data::get_data_mut()->config.mp_enabled = true;
         f.add_page("home");
         f.scene->mp_button_pos = {3.0f, -2.0f};
         f.frame();
         EXPECT_EQ(f.scene->mp_button_pos, (std::array<float, 2>{1.0f, -0.5625f}));
       }},
      {"the panel's scene wins over the page's, and a deep-link scene over both",
       [](Scenario& f) {
         FakePage& home = f.add_page("home");
         home.scene_to_open = std::make_unique<MarkerScene>("page");
         EXPECT_EQ(pushed_name(f.scene->next_scene(f.clock)), "page");

         tarvo::scene::set_mp_panel_factory([trace = f.trace](engine::SharedTexture) {
           auto panel = std::make_unique<FakePanel>(trace);
           panel->scene = std::make_unique<MarkerScene>("panel");
           return panel;
         });
         tarvo::scene::set_mp_panel(engine::SharedTexture());
         home.scene_to_open = std::make_unique<MarkerScene>("page");
         f.trace->clear();
         // The page is asked even though the panel wins. Its scene is taken out by that call and
         // lost, and the checks below pin that down.
         EXPECT_EQ(pushed_name(f.scene->next_scene(f.clock)), "panel");
         EXPECT_TRUE(contains(*f.trace, "home.next_scene"));
         EXPECT_FALSE(home.scene_to_open) << "the page's scene was taken and dropped";

         // The previous panel gave its scene away, so a new one is made with a scene of its own.
         tarvo::scene::set_mp_panel(engine::SharedTexture());
         home.scene_to_open = std::make_unique<MarkerScene>("page");
         f.scene->pending_scene.emplace(play::scene::next::Push{std::make_unique<MarkerScene>("link")});
         EXPECT_EQ(pushed_name(f.scene->next_scene(f.clock)), "link");
         // The link was returned before the panel's scene was taken, so that scene is still there
         // for the second call.
         EXPECT_EQ(pushed_name(f.scene->next_scene(f.clock)), "panel");
       }},
      {"the back arrow is whole with two pages at rest and with three during a transition",
       [](Scenario& f) {
         f.add_page("home");
         f.add_page("second");
         // The page count is passed by hand, and 0 means nothing of the arrow is cut off.
         EXPECT_EQ(tarvo::scene::back_arrow_cut(f.scene->shared.fader, 2, f.scene->shared.t), 0.0f);
         f.push_page("third");
         f.frame();
         ASSERT_TRUE(f.scene->shared.fader.running());
         // advance moves the clock without updating the scene, so shared.t is still the last
         // frame's time and the checks add the 0.2 themselves.
         f.advance(0.2);
         EXPECT_EQ(tarvo::scene::back_arrow_cut(f.scene->shared.fader, 3, f.scene->shared.t + 0.2f), 0.0f);
         // With two pages during a push it is cut.
         EXPECT_GT(tarvo::scene::back_arrow_cut(f.scene->shared.fader, 2, f.scene->shared.t + 0.2f), 0.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scene and trace for every case.
    Scenario fresh;
    c.run(fresh);
  }
}

// A push changes the stack at its start and a pop at its end: the new page is entered and counted
// in the first frame, while a popped one stays on the stack until the transition is over.
TEST_F(MainScenePages, PushAndPopRunTheirPagesInOrder) {
  FakePage& home = add_page("home");
  FakePage& next = push_page("next");
  next.fail_enter = false;
  frame();
  EXPECT_EQ(*trace, (Trace{"next.enter"}));
  ASSERT_EQ(scene->pages.size(), 2u);

  // Halfway both pages are updated and drawn, the one below with the distance × −0.6.
  trace->clear();
  home.drawn.clear();
  next.drawn.clear();
  // Earlier frames may have updated home already, so the check counts from here.
  const int home_updates = home.updates;
  frame(0.3);
  EXPECT_EQ(home.updates, home_updates + 1);
  ASSERT_EQ(home.drawn.size(), 1u);
  // With the fader's distance at 0.2 the page below is drawn at −0.12, so it is shifted the other
  // way and less far than the page on top.
  EXPECT_FLOAT_EQ(home.drawn[0].distance, 0.2f * -0.6f);
  EXPECT_FALSE(home.drawn[0].top);
  ASSERT_EQ(next.drawn.size(), 1u);
  EXPECT_FLOAT_EQ(next.drawn[0].distance, 0.2f);
  EXPECT_TRUE(next.drawn[0].top);
  EXPECT_FLOAT_EQ(scene->shared.fader.distance, 0.2f);

  frame(0.5);
  EXPECT_FALSE(scene->shared.fader.running());
  home.drawn.clear();
  render();
  EXPECT_TRUE(home.drawn.empty()) << "the covered page is not drawn at rest";

  // A pop keeps the page until its transition ends; then exit, drop and enter.
  next.nexts.push_back(next_page::Pop{});
  frame();
  EXPECT_EQ(scene->pages.size(), 2u);
  trace->clear();
  frame(0.8);
  EXPECT_EQ(*trace, (Trace{"next.exit", "home.enter"}));
  EXPECT_EQ(scene->pages.size(), 1u);
}

// The popped page's result reaches the page below once, as the pop starts (the page below
// is updated during the fade); a page that hands nothing has the page below told nothing.
TEST_F(MainScenePages, APoppedPageHandsItsResultToThePageBelow) {
  FakePage& home = add_page("home");
  FakePage& chooser = push_page("chooser");
  // The first frame starts the push and the second ends it; the pop is asked for only once the
  // stack is at rest.
  frame();
  frame(0.8);
  chooser.result_to_hand = std::string("chosen");
  chooser.nexts.push_back(next_page::Pop{});
  trace->clear();
  frame();
  EXPECT_EQ(*trace, (Trace{"home.on_result"})) << "handed before the fade, not after";
  ASSERT_EQ(home.results.size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(home.results[0]), "chosen");
  frame(0.8);
  // The trace was not cleared since the pop started, so this also shows that the end of the fade
  // hands nothing over again.
  EXPECT_EQ(*trace, (Trace{"home.on_result", "chooser.exit", "home.enter"}));
  EXPECT_EQ(home.results.size(), 1u);

  // The back arrow's pop hands over the same way.
  FakePage& counted = push_page("counted");
  frame();
  frame(0.8);
  counted.result_to_hand = 7;
  ASSERT_TRUE(scene->start_pop());
  frame(0.8);
  ASSERT_EQ(home.results.size(), 2u);
  // The result travels as std::any, and any_cast throws unless it names the exact type put in: int
  // here, std::string above.
  EXPECT_EQ(std::any_cast<int>(home.results[1]), 7);

  // Nothing to hand, nothing told.
  push_page("quiet");
  frame();
  frame(0.8);
  trace->clear();
  ASSERT_TRUE(scene->start_pop());
  frame(0.8);
  EXPECT_EQ(*trace, (Trace{"quiet.exit", "home.enter"}));
  EXPECT_EQ(home.results.size(), 2u);
}

TEST_F(MainScenePages, FailuresOfEnterAndExit) {
  add_page("home");
  FakePage& bad = push_page("bad");
  // Setting the flag after push_page is early enough, since enter runs in the next update.
  bad.fail_enter = true;
  advance(0.1);
  EXPECT_FALSE(scene->update(clock)) << "a failed enter is the update's error";
  EXPECT_EQ(scene->pages.size(), 1u) << "and the page never reaches the stack";
  EXPECT_FALSE(scene->shared.fader.running());

  // The failed push leaves the scene usable, so the same stack takes another page.
  FakePage& leaving = push_page("leaving");
  leaving.fail_exit = true;
  frame();
  frame(0.8);
  ASSERT_TRUE(scene->start_pop());
  advance(0.8);
  EXPECT_FALSE(scene->update(clock));
  EXPECT_EQ(scene->pages.size(), 1u) << "a page whose exit fails is still removed";
}

TEST_F(MainScenePages, AButtonPositionIsWrittenInItsShortestForm) {
  tarvo::data::get_data_mut()->config.mp_enabled = true;
  add_page("home");
  scene->mp_button_pos = {0.5f, -0.25f};
  // Setting the save time by hand stands in for a drag; frame(1.01) goes just past it. The time is
  // cleared after the write, so the position is not written again each frame.
  scene->mp_pos_save_at = clock.real_time() + 1;
  frame(1.01);
  EXPECT_EQ(support::testing::read_file(data_folder() / "mp-pos"), "0.5,-0.25");
  EXPECT_FALSE(scene->mp_pos_save_at);
}

TEST_F(MainScenePages, TheTitleAdvancesCharacterByCharacter) {
  // Each character is drawn on its own, the next one its drawn width plus 0.012 further.
  const tarvo::popup::Fader rest = tarvo::popup::Fader::make(0.2f, 0.7f);
  auto& bold = ui::bold_painter_slot();
  // Returns the left edge of each glyph drawn by the callback. The batch is emptied first, so it
  // holds that text alone, and every four vertices form one glyph's quad.
  auto glyph_left = [&](auto draw) {
    harness.reset_batch();
    draw();
    const auto vertices = harness.batched();
    EXPECT_FALSE(vertices.empty());
    std::vector<float> lefts;
    for (std::size_t i = 0; i + 3 < vertices.size(); i += 4)
      lefts.push_back(std::min({vertices[i].position[0], vertices[i + 1].position[0],
                                vertices[i + 2].position[0], vertices[i + 3].position[0]}));
    return lefts;
  };
  auto ui = harness.ui();
  const float h = ui.text("L").size(1.2f).measure_using(bold).h;
  const float y = 0.08f - ui.aspect - h / 2;
  const auto title = glyph_left([&] { tarvo::scene::render_title(rest, ui, 0, "AV", true); });
  ASSERT_EQ(title.size(), 2u);
  float a_width = 0;
  // This call must come first: it fills a_width, which the V below is placed by.
  const auto alone_a = glyph_left(
      [&] { a_width = ui.text("A").pos(-0.87f, y).baseline(false).size(1.2f).draw_using(bold).w; });
  const auto alone_v = glyph_left(
      [&] { ui.text("V").pos(-0.87f + a_width + 0.012f, y).baseline(false).size(1.2f).draw_using(bold); });
  ASSERT_EQ(alone_a.size(), 1u);
  ASSERT_EQ(alone_v.size(), 1u);
  EXPECT_FLOAT_EQ(title[0], alone_a[0]);
  EXPECT_FLOAT_EQ(title[1], alone_v[0]);
  // Laid out as one text, the pair would sit closer.
  const auto whole =
      glyph_left([&] { ui.text("AV").pos(-0.87f, y).baseline(false).size(1.2f).draw_using(bold); });
  ASSERT_EQ(whole.size(), 2u);
  // The gap between the two layouts should come to about the extra 0.012 or more, and 0.011 leaves
  // room for float rounding.
  EXPECT_GT(title[1] - whole[1], 0.011f);
}

}  // namespace
}  // namespace main_test
