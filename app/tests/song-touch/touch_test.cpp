// How the song scene routes touches: what a running job, a download, an open panel and its
// slide let through, the star's tap and long press, and the edit panel's upload and save
// questions. One row per behaviour, each on a fresh scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "service/client/collection_sync.h"
#include "app/deeplink.h"
#include "app/scene/song/download.h"
#include "app/scene/song/l10n.h"
#include "fixture.h"

namespace {

using namespace songtouch;
using tarvo::scene::SongPanel;

// A file that can't be opened gives an empty string, so a later find on the text fails its check
// instead of throwing.
std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The returned uuid is what a row later hands to holds(). With is_default false the collection
// serves as a bystander that a star tap must leave alone.
support::Uuid make_collection(std::string name, bool is_default) {
  tarvo::data::LocalCollection c;
  c.name = std::move(name);
  c.is_default = is_default;
  return support::must(tarvo::data::get_data_mut()->create_collection(std::move(c)), "collection");
}

// References are matched on their path, so the local path first goes through
// collection_chart_path, with nullopt as its first argument, rather than being compared as the raw
// string.
bool holds(const support::Uuid& uuid, const std::string& local_path) {
  const std::string path = tarvo::client::collection_chart_path(std::nullopt, local_path).path;
  auto entry = support::must(tarvo::data::get_data()->collection(uuid), "collection");
  return std::ranges::any_of(entry->charts, [&](const tarvo::data::ChartRef& r) { return r.path == path; });
}

// Declared ahead because the two types need each other: Case stores a function taking Routing&,
// and Routing derives from WithParamInterface<Case>.
class Routing;
struct Case {
  // Ends up in the gtest test name, so it must be unique among the rows and hold only letters,
  // digits and underscores.
  const char* name;
  // Returns void, which lets a row use the ASSERT_ macros: a fatal failure returns from the lambda
  // and ends the row there.
  std::function<void(Routing&)> run;
};

// The row lambdas are not members of the fixture, so the using-declarations republish the
// TouchTest helpers as public for them to call through the Routing& they get.
class Routing : public TouchTest, public ::testing::WithParamInterface<Case> {
 public:
  void run() { GetParam().run(*this); }
  using TouchTest::clock;
  using TouchTest::draw;
  using TouchTest::draw_with_tap;
  using TouchTest::edit_button_at;
  using TouchTest::now;
  using TouchTest::open_panel;
  using TouchTest::shown;
  using TouchTest::tap;
  using TouchTest::toast_texts;
  using TouchTest::touch;
};

// The edit panel of "custom/e" open, with a logged-in player and unsaved edits.
std::unique_ptr<SongScene> dirty_edit_panel(Routing& t) {
  tarvo::data::get_data_mut()->me = user(9);
  register_chart("custom/e");
  auto scene = t.shown(std::nullopt, "custom/e");
  t.open_panel(*scene, scene->edit_button);
  // EXPECT and not ASSERT, because the fatal macros need a function returning void and this one
  // returns the scene.
  EXPECT_EQ(scene->panel, SongPanel::Edit);
  // Set by hand without changing any field, so a row can also clear it again to get a panel with
  // nothing unsaved.
  scene->edit_dirty = true;
  return scene;
}

const std::vector<Case> kCases{
    {"ARunningJobSwallowsEveryTouchEvenTheBackButton",
     [](Routing& t) {
       auto scene = t.shown(7, std::nullopt);
       // What the job computes doesn't matter here. The touches are blocked while collab_task
       // holds a value, and the reset() below is what frees the back button.
       scene->collab_task.emplace(
           []() -> asio::awaitable<support::Result<std::string>> { co_return std::string("x"); });
       // The result has two layers, here and in the other rows: the outer one says the touch was
       // handled without an error, the inner bool whether the scene took it.
       auto taken = t.tap(*scene, scene->back_button);
       ASSERT_TRUE(taken);
       EXPECT_TRUE(*taken);
       EXPECT_FALSE(scene->next) << "the back button did nothing";
       scene->collab_task.reset();
       taken = t.tap(*scene, scene->back_button);
       ASSERT_TRUE(taken && *taken);
       ASSERT_TRUE(scene->next);
       EXPECT_TRUE(std::holds_alternative<play::scene::next::PopWithResult>(*scene->next));
     }},
    {"DuringADownloadOnlyCancelAnswers",
     [](Routing& t) {
       auto scene = t.shown(7, std::nullopt);
       // The row keeps its own reference to the mutex, so it can still probe it once cancelling
       // has destroyed the download.
       auto lock = std::make_shared<std::mutex>();
       scene->downloading.emplace(
           tarvo::scene::ChartDownload{.cancel_button = {},
                                       .info = {},
                                       .local_path = std::nullopt,
                                       .status = std::make_shared<tarvo::scene::LockedText>(),
                                       .progress = std::make_shared<tarvo::deeplink::DownloadProgress>(),
                                       .replace_lock = lock,
                                       .task = support::Task<tarvo::scene::ChartDownloadResult>(
                                           []() -> asio::awaitable<tarvo::scene::ChartDownloadResult> {
                                             co_return support::fail("stopped");
                                           })});
       // The cancel button starts out as {}, so a frame must be drawn to give it a place before it
       // can be tapped.
       ASSERT_TRUE(t.draw(*scene));
       auto taken = t.tap(*scene, scene->back_button);
       ASSERT_TRUE(taken);
       // Unlike a running job, which takes the touch and does nothing with it, a download leaves
       // the touch untaken.
       EXPECT_FALSE(*taken);
       EXPECT_FALSE(scene->next);
       taken = t.tap(*scene, scene->downloading->cancel_button.inner);
       ASSERT_TRUE(taken && *taken);
       EXPECT_FALSE(scene->downloading);
       EXPECT_TRUE(lock->try_lock()) << "the lock was let go";
       lock->unlock();
     }},
    {"AStartedTapLeftOfTheModsPanelSavesChangedModsAMovedOneDoesNot",
     [](Routing& t) {
       register_chart("custom/m");
       auto scene = t.shown(std::nullopt, "custom/m");
       t.open_panel(*scene, scene->mods_button);
       ASSERT_EQ(scene->panel, SongPanel::Mods);
       // Changed only on the scene, so the stored chart still has 0. The Moved touch leaves it at
       // 0, and the Started one writes 1 | 2 = 3.
       scene->mods.bits = engine::config::Mods::AUTOPLAY | engine::config::Mods::FLIP_X;
       auto taken = t.touch(*scene, TouchPhase::Moved, {-0.5f, 0});
       ASSERT_TRUE(taken);
       EXPECT_FALSE(*taken);
       // The sign of panel_time carries the state: above zero the panel is opening or open, below
       // zero it is closing, and a non-finite value means it is gone.
       EXPECT_GT(scene->panel_time, 0) << "still open";
       EXPECT_EQ(tarvo::data::get_data()->charts[0].mods.bits, 0);
       taken = t.touch(*scene, TouchPhase::Started, {-0.5f, 0});
       ASSERT_TRUE(taken && *taken);
       EXPECT_LT(scene->panel_time, 0) << "closing";
       EXPECT_EQ(tarvo::data::get_data()->charts[0].mods.bits, 3);
       const std::string saved =
           read_text(std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json");
       // Looks in the file as well as in memory, so closing the panel has to write the data out.
       // The mod is found there by its name.
       EXPECT_NE(saved.find("FLIP_X"), std::string::npos) << saved;
     }},
    {"TheSlideLocksThePanelBothWays",
     [](Routing& t) {
       auto scene = t.shown(7, std::nullopt);
       ASSERT_TRUE(t.tap(*scene, scene->info_button));
       ASSERT_EQ(scene->panel, SongPanel::Info);
       const float opened = scene->panel_time;
       // The clock moves only by hand. At 0.3 s after opening the touch is refused, and at 0.3 +
       // 0.03 = 0.33 s it closes the panel, so the slide ends between the two.
       t.now += 0.3;
       auto taken = t.touch(*scene, TouchPhase::Started, {-0.9f, 0});
       ASSERT_TRUE(taken);
       EXPECT_FALSE(*taken) << "still opening";
       EXPECT_EQ(scene->panel_time, opened);
       t.now += 0.03;
       taken = t.touch(*scene, TouchPhase::Started, {-0.9f, 0});
       ASSERT_TRUE(taken && *taken);
       const float closing = scene->panel_time;
       EXPECT_LT(closing, 0);
       t.now += 0.1;
       taken = t.touch(*scene, TouchPhase::Started, {-0.9f, 0});
       ASSERT_TRUE(taken);
       EXPECT_FALSE(*taken) << "closing";
       // A touch during the closing slide must not restart it, so the value has to be exactly the
       // one set when closing began.
       EXPECT_EQ(scene->panel_time, closing);
       taken = t.tap(*scene, scene->back_button);
       ASSERT_TRUE(taken);
       EXPECT_FALSE(*taken) << "the main screen waits for the panel to be gone";
     }},
    {"AnEmptyMenuStaysShut",
     [](Routing& t) {
       // With neither an id nor a local path there is nothing to offer in the menu. The second
       // scene has id 7 and so gets options.
       auto scene = t.shown(std::nullopt, std::nullopt);
       ASSERT_TRUE(scene->menu_options.empty());
       auto taken = t.tap(*scene, scene->menu_button);
       ASSERT_TRUE(taken);
       EXPECT_FALSE(*taken);
       EXPECT_FALSE(scene->show_menu);
       auto rated = t.shown(7, std::nullopt);
       ASSERT_FALSE(rated->menu_options.empty());
       taken = t.tap(*rated, rated->menu_button);
       ASSERT_TRUE(taken && *taken);
       EXPECT_TRUE(rated->show_menu);
     }},
    {"AStarTapTogglesTheDefaultCollectionOrNothingWithoutOne",
     [](Routing& t) {
       register_chart("custom/s");
       // Made before any default collection exists, so the first tap is taken but must change
       // nothing.
       const auto other = make_collection("Other", false);
       auto scene = t.shown(std::nullopt, "custom/s");
       auto taken = t.tap(*scene, scene->fav_button);
       ASSERT_TRUE(taken && *taken);
       EXPECT_FALSE(holds(other, "custom/s")) << "only the default collection is touched";
       // Created after the scene was built, so the scene can't rely on a default collection looked
       // up at construction.
       const auto fav = make_collection("Favourites", true);
       ASSERT_TRUE(t.tap(*scene, scene->fav_button));
       EXPECT_TRUE(holds(fav, "custom/s"));
       EXPECT_FALSE(holds(other, "custom/s"));
       ASSERT_TRUE(t.draw(*scene));
       ASSERT_TRUE(t.tap(*scene, scene->fav_button));
       EXPECT_FALSE(holds(fav, "custom/s")) << "a second tap takes it out";
       EXPECT_FALSE(scene->show_fav_menu);
     }},
    {"AHalfSecondPressWithinTwoHundredthsOpensThePickerAndMovingCancelsIt",
     [](Routing& t) {
       register_chart("custom/l");
       const auto fav = make_collection("Favourites", true);
       auto scene = t.shown(std::nullopt, "custom/l");
       const auto at = centre(scene->fav_button);
       ASSERT_TRUE(t.touch(*scene, TouchPhase::Started, at, 5));
       t.now += 0.3;
       // The finger has drifted 0.015, inside the 0.02 allowed, so the press stays alive. Only its
       // 0.3 s are too short.
       ASSERT_TRUE(t.touch(*scene, TouchPhase::Stationary, {at.x + 0.015f, at.y}, 5));
       EXPECT_FALSE(scene->show_fav_menu) << "not yet half a second";
       // Brings the press to 0.3 + 0.21 = 0.51 s, just past the half second.
       t.now += 0.21;
       auto taken = t.touch(*scene, TouchPhase::Stationary, {at.x + 0.015f, at.y}, 5);
       ASSERT_TRUE(taken && *taken);
       EXPECT_TRUE(scene->show_fav_menu);
       EXPECT_EQ(scene->fav_menu.options.size(), 1u);
       ASSERT_TRUE(t.touch(*scene, TouchPhase::Ended, {at.x + 0.015f, at.y}, 5));
       // The chart would be in the default collection if this lift had counted as a star tap.
       EXPECT_FALSE(holds(fav, "custom/l")) << "the lift after the picker opened is no tap";

       // Hidden by hand so that the second press, with a new finger id, starts with the picker
       // shut.
       scene->show_fav_menu = false;
       ASSERT_TRUE(t.touch(*scene, TouchPhase::Started, at, 6));
       t.now += 0.1;
       ASSERT_TRUE(t.touch(*scene, TouchPhase::Moved, {at.x, at.y + 0.03f}, 6));
       t.now += 0.5;
       ASSERT_TRUE(t.touch(*scene, TouchPhase::Stationary, {at.x, at.y + 0.03f}, 6));
       // The press is now 0.1 + 0.5 = 0.6 s old, long enough to open the picker had it not moved.
       // Both a touch and an update get the chance to do so.
       ASSERT_TRUE(scene->update(t.clock));
       EXPECT_FALSE(scene->show_fav_menu) << "moving 0.03 cancelled the press";
     }},
    {"UploadAsksAboutUnsavedEditsThenGoesOnAndAsksAgainAfterReopening",
     [](Routing& t) {
       auto scene = dirty_edit_panel(t);
       // The panel has three buttons in a row: index 0 cancels, 1 uploads and 2 saves.
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(1, 3)));
       EXPECT_EQ(dialog_message(), tarvo::scene::song::tr("upload-not-saved"));
       answer_dialog(1);
       // Answering the unsaved question doesn't start the upload. It only lets the next press
       // through to the rules.
       EXPECT_FALSE(SongScene::upload_requested);
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(1, 3)));
       EXPECT_EQ(dialog_message(), tarvo::scene::song::tr("upload-rules-content"))
           << "the second press goes on";
       answer_dialog(1);
       EXPECT_TRUE(SongScene::upload_requested);
       // The flag is static and outlives this scene, so it is cleared before the scene is used
       // further and before other rows run.
       SongScene::upload_requested = false;

       // Closed (the unsaved question confirmed), opened again: asked again.
       scene->edit_dirty = false;
       ASSERT_TRUE(t.touch(*scene, TouchPhase::Started, {-0.95f, 0}));
       // Longer than the slide, so the following update finds the closing finished and panel_time
       // becomes non-finite.
       t.now += 0.4;
       ASSERT_TRUE(scene->update(t.clock));
       ASSERT_FALSE(std::isfinite(scene->panel_time));
       ASSERT_TRUE(t.draw(*scene));
       t.open_panel(*scene, scene->edit_button);
       scene->edit_dirty = true;
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(1, 3)));
       EXPECT_EQ(dialog_message(), tarvo::scene::song::tr("upload-not-saved"));
     }},
    {"UploadWithoutAPlayerOrOfABuiltInChartOnlyTellsWhy",
     [](Routing& t) {
       auto scene = dirty_edit_panel(t);
       // Clears the unsaved state the helper set, since otherwise that question would come up
       // instead of the login message.
       scene->edit_dirty = false;
       tarvo::data::get_data_mut()->me.reset();
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(1, 3)));
       EXPECT_FALSE(ui::dialog_shown());
       EXPECT_EQ(t.toast_texts(), std::vector<std::string>{tarvo::scene::song::tr("upload-login-first")});
       // Logged in again so that the built-in path is the only thing left to refuse the upload.
       // Toasts pile up, hence the look at the last one.
       tarvo::data::get_data_mut()->me = user(9);
       scene->local_path = ":welcome:ez";
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(1, 3)));
       EXPECT_FALSE(ui::dialog_shown());
       EXPECT_EQ(t.toast_texts().back(), tarvo::scene::song::tr("upload-builtin"));
     }},
    {"SaveAsksOnlyAboutMentionsWithoutAnId",
     [](Routing& t) {
       auto scene = dirty_edit_panel(t);
       // "@pen#12" carries an id and "@ink" doesn't, so only the latter may be listed. Its
       // full-width opening bracket must be recognised too.
       scene->editing->info.intro = "art by @pen#12 (Art) and @ink（Colour)";
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(2, 3)));
       EXPECT_FALSE(scene->save_task) << "asked first";
       const auto asked = dialog_message();
       ASSERT_TRUE(asked);
       EXPECT_NE(asked->find("@ink（Colour)"), std::string::npos) << *asked;
       EXPECT_EQ(asked->find("@pen"), std::string::npos) << *asked;
       answer_dialog(0);
       // The two answers raise different static flags. Button 0 asks for the plain save and must
       // leave the autocomplete one down.
       EXPECT_TRUE(SongScene::save_edit_requested) << "cancel saves as written";
       EXPECT_FALSE(SongScene::collab_autocomplete_requested);
       SongScene::save_edit_requested = false;

       scene->editing->info.intro = "art by @pen#12 (Art)";
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(2, 3)));
       EXPECT_FALSE(ui::dialog_shown());
       EXPECT_TRUE(scene->save_task) << "saved at once";
     }},
    {"CancellingUnsavedEditsAsksAndTheAnswerCloses",
     [](Routing& t) {
       auto scene = dirty_edit_panel(t);
       ASSERT_TRUE(t.draw_with_tap(*scene, t.edit_button_at(0, 3)));
       EXPECT_EQ(dialog_message(), tarvo::scene::song::tr("cancel-not-saved"));
       EXPECT_GT(scene->panel_time, 0);
       answer_dialog(1);
       // The answer is given to the dialog and not to the scene, so an update runs before the
       // panel is expected to be closing.
       ASSERT_TRUE(scene->update(t.clock));
       EXPECT_LT(scene->panel_time, 0);
     }},
};

TEST_P(Routing, Row) { run(); }

INSTANTIATE_TEST_SUITE_P(SongTouch, Routing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Replaces the default numbering, so a row can be picked by name, as in
                           // SongTouch/Routing.Row/AnEmptyMenuStaysShut.
                           return std::string(info.param.name);
                         });

}  // namespace
