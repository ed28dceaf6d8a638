// The start-up notice: what the data start-up left alone reaches the player once.

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <filesystem>
#include <fstream>

#include "service/data/startup.h"
#include "fixture.h"
#include "support/testing/temp_dir.h"

namespace hometest {
namespace {

using support::testing::write_file;

// One start on a root of its own: the data file and the start-up pass, as the main
// routine runs them, and the notes they returned.
tarvo::data::StartupNotes start_up(const std::filesystem::path& root_dir) {
  tarvo::DataRoot root;
  root.set(root_dir.string());
  auto folder = root.data_dir();
  EXPECT_TRUE(folder);
  auto loaded = tarvo::data::load_data_file(*folder);
  EXPECT_TRUE(loaded) << loaded.error().one_line();
  tarvo::data::DefaultChartLoader loader;
  support::Runtime rt;
  // The pass is a coroutine that does nothing until co_spawn puts it on the runtime's executor.
  // get() then blocks this thread until it has finished, so root, loader and rt stay alive for the
  // whole run.
  auto job = tarvo::data::init_data(loaded->data, {root, loader, "Favorites"});
  auto notes = asio::co_spawn(rt.executor(), std::move(job), asio::use_future).get();
  EXPECT_TRUE(notes) << notes.error().one_line();
  // The name of a moved-aside data file is known to the load step, so it is carried into the notes
  // here. The junk-file case looks for it in the notice.
  notes->moved_aside = loaded->moved_aside;
  return std::move(notes).value();
}

// Each case prepares a root, runs a start on it and hands the notes to a new page. The first frame
// must show the notice, or no dialog at all when there is nothing to say.
TEST_F(HomeTest, TheStartUpNoticeNamesWhatWasLeftAloneOnce) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> arrange;
    std::vector<std::string> says;  // empty: no dialog
  };
  const std::vector<Case> cases = {
      {"a clean start", [](const auto&) {}, {}},
      {"a junk data file",
       [](const auto& root) { write_file(root / "data/data.json", "{ not json"); },
       {"moved aside as data.json.broken-", "Nothing was deleted."}},
      {"a chart folder with a broken description",
       [](const auto& root) { write_file(root / "data/charts/custom/broken/info.yml", "name: [unclosed\n"); },
       {"One chart folder was not added to the library: custom/broken.", "Nothing was deleted."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::testing::TempDir root;
    // The files have to be in place before start_up reads the root.
    c.arrange(root.path());
    tarvo::data::StartupNotes notes = start_up(root.path());
    // The shown dialog outlives the page of the previous case, so it is cleared before the titles
    // below are read.
    ui::clear_shown_dialog();
    build(dest.all(), {}, std::move(notes));
    frame();
    if (c.says.empty()) {
      EXPECT_FALSE(dialog_title());
    } else {
      EXPECT_EQ(dialog_title(), "Start-up notice");
      for (const auto& text : c.says)
        EXPECT_NE(dialog_message()->find(text), std::string::npos) << *dialog_message();
    }
    // Never twice.
    ui::clear_shown_dialog();
    // With the dialog gone, a page that still held its notes would show them again in this frame.
    frame();
    EXPECT_FALSE(dialog_title());
  }
}

// Three dialogs compete for one place: a foreign one, the notice, then the offer. Each clear
// followed by one frame lets exactly the next one through.
TEST_F(HomeTest, TheNoticeWaitsForADialogAndAnUpdateOfferWaitsForTheNotice) {
  api.route(
      "GET", "/tarvo-api/check-update",
      tt::FakeAnswer(
          200, R"({"version":"9.0.0","date":"2026-01-01","description":"d","url":"https://x.example/p"})"));
  tarvo::data::StartupNotes notes;
  notes.moved_aside = "data.json.broken-20261228T000000Z";
  // Six folders are one more than the notice names: it counts 6, lists a to e, and ends with an
  // ellipsis in place of custom/f.
  notes.skipped_charts = {"custom/a", "custom/b", "custom/c", "custom/d", "custom/e", "custom/f"};
  notes.unreadable_collections = {support::Uuid::new_v4()};
  home::StartupJobs jobs;
  jobs.update.emplace(home::check_update("none"));
  // Shown before the page exists, so the place is already taken in the page's first frame.
  ui::Dialog::plain("another", "dialog").show();
  build(dest.all(), std::move(jobs), std::move(notes));
  ASSERT_TRUE(frames_until([&] { return !page->update_task; }));
  // Held back behind the other dialog, and the offer behind the notice.
  EXPECT_EQ(dialog_title(), "another");
  // The check's result has been taken from its task, but the offer is kept here until no other
  // dialog is in the way.
  EXPECT_TRUE(page->held_update);
  ui::clear_shown_dialog();
  frame();
  EXPECT_EQ(dialog_title(), "Start-up notice");
  const std::string message = *dialog_message();
  EXPECT_NE(message.find("6 chart folders were not added to the library: custom/a, custom/b, custom/c, "
                         "custom/d, custom/e, …"),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("custom/f"), std::string::npos);
  EXPECT_NE(message.find("One favourites collection could not be read"), std::string::npos);
  EXPECT_NE(message.find("data.json.broken-20261228T000000Z"), std::string::npos);
  ui::clear_shown_dialog();
  frame();
  EXPECT_EQ(dialog_title(), "v9.0.0 Update");
}

}  // namespace
}  // namespace hometest
