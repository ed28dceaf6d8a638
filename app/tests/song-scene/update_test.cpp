// The per-frame update and the operations it shares: the menu by who looks at which
// chart, the need-update question, a chart the service forgot, the staff dialogs and
// tags, the best record's merge, the export name, the collection answers, and the play
// routine's two ways to fail.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "service/client/cache.h"
#include "service/client/model/user.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "chart/info.h"
#include "fixture.h"
#include "song-play/stand_in.h"

namespace {

using namespace songscene;
using tarvo::data::SimpleRecord;
using Keys = std::vector<std::string_view>;
using R = tarvo::client::Roles;

class Update : public SceneTest {};

// The spaces around " hard " are deliberate. Tests compare the tags as they stand, so any trimming
// on the way to the tag dialog would show.
tarvo::client::Chart chart_record(std::int32_t id, std::int32_t uploader) {
  tarvo::client::Chart c;
  c.id = id;
  c.uploader.id = uploader;
  c.tags = {" hard ", "troll", "fun"};
  return c;
}

// Each row sets who is logged in, who uploaded the chart and which copy exists, then compares the
// whole list of keys, order included. The player is always user 9, and the uploader is 9 or 8.
TEST_F(Update, TheMenuByRoleUploaderChartAndLocalCopy) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("download/40", 40);
  register_chart("custom/u");
  // Index 1 is "custom/u", the second chart registered. The "unlock" entry is expected for it with
  // both flags set: the chart has a video, and it was played once.
  tarvo::data::get_data_mut()->charts[1].info.has_unlock = true;
  tarvo::data::get_data_mut()->charts[1].played_unlock = true;
  struct Row {
    const char* what;
    // Zero is a logged-in player without any role, which differs from no value at all.
    std::optional<std::int32_t> roles;  // none: logged out
    bool uploader;
    bool reviewed;
    bool record_loaded;
    std::optional<std::int32_t> id;
    std::optional<std::string> path;
    Keys want;
  };
  // The two downloaded reviewer rows differ in the chart record alone. Before it is loaded, the
  // approve, deny and delete entries are absent, while editing the tags is already offered.
  const std::vector<Row> rows{
      {"online only, logged out", std::nullopt, false, false, true, 40, std::nullopt, {"rate"}},
      {"downloaded, logged out",
       std::nullopt,
       false,
       false,
       true,
       40,
       "download/40",
       {"delete", "rate", "exercise", "offset", "export"}},
      {"local with a seen unlock video",
       std::nullopt,
       false,
       false,
       true,
       std::nullopt,
       "custom/u",
       {"delete", "exercise", "offset", "unlock", "export"}},
      // A missing local path is never an empty text: it offers nothing of a local chart.
      {"empty local path", std::nullopt, false, false, true, std::nullopt, "", {}},
      {"a folder the data record does not hold",
       std::nullopt,
       false,
       false,
       true,
       std::nullopt,
       "custom/gone",
       {"exercise", "offset"}},
      {"built-in chapter chart",
       std::nullopt,
       false,
       false,
       true,
       std::nullopt,
       ":welcome:hd",
       {"exercise", "offset"}},
      {"reviewer before the record",
       R::REVIEWER,
       false,
       false,
       false,
       40,
       "download/40",
       {"delete", "rate", "exercise", "offset", "review-edit-tags", "export"}},
      {"reviewer, unreviewed",
       R::REVIEWER,
       false,
       false,
       true,
       40,
       "download/40",
       {"delete", "rate", "exercise", "offset", "review-approve", "review-deny", "review-edit-tags",
        "review-del", "export"}},
      {"plain uploader online", 0, true, true, true, 40, std::nullopt, {"rate", "stabilize", "review-del"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one data record, so the user of the row before is logged out first.
    tarvo::data::get_data_mut()->me.reset();
    if (r.roles) tarvo::data::get_data_mut()->me = user(9, *r.roles);
    auto e = entry(r.id, r.path);
    // The uploader is set in the entry and again in the chart record below, with the same value,
    // so the row means the same whichever of them the menu reads.
    e.info.uploader = r.uploader ? 9 : 8;
    auto scene = open(std::move(e), r.path);
    if (r.record_loaded) {
      scene->chart = chart_record(40, r.uploader ? 9 : 8);
      scene->chart->reviewed = r.reviewed;
    }
    scene->rebuild_menu();
    EXPECT_EQ(scene->menu_options, r.want);
    // The keys and the shown options run in parallel: a selected index is turned back into an
    // action through the key at the same place. Different lengths would start the wrong action.
    ASSERT_EQ(scene->menu.options.size(), r.want.size());
    if (!r.want.empty()) {
      EXPECT_EQ(scene->menu.options[0].label, tarvo::scene::song::tr(r.want[0]));
    }
  }
}

// The service's dates are set against those of the copy. A copy without an update time counts as
// old as its creation: with created on March 1 and updated on March 2 it asks, while a copy
// stamped March 2 does not. The date of the chart file decides between the two wordings.
TEST_F(Update, AChartRecordAsksToUpdateAnOutdatedCopy) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("download/40", 40);
  const auto at = [](const char* text) {
    return support::must(support::UtcTime::parse_rfc3339(text), "time");
  };
  struct Row {
    const char* what;
    std::optional<support::UtcTime> copy_updated;
    const char* updated;
    const char* chart_updated;
    const char* want;  // the question's text key, or none
  };
  const char* created = "2024-03-01T12:00:00Z";
  const std::vector<Row> rows{
      {"never changed", std::nullopt, created, created, nullptr},
      {"only the description", std::nullopt, "2024-03-02T12:00:00Z", created,
       "need-update-info-only-content"},
      {"the chart file", std::nullopt, "2024-03-02T12:00:00Z", "2024-03-02T12:00:00Z", "need-update-content"},
      {"a current copy", at("2024-03-02T12:00:00Z"), "2024-03-02T12:00:00Z", created, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A question left over from the row before would be taken for this row's.
    ui::clear_shown_dialog();
    api.route(
        "GET", "/tarvo-api/chart/40",
        {200, fmt::format(R"({{"id":40,"name":"x","level":"IN","difficulty":1,"charter":"c","composer":"m",)"
                          R"("illustrator":"i","ranked":false,"reviewed":false,"stable":false,)"
                          R"("stableRequest":false,"illustration":"https://s/i.png","preview":"https://s/p",)"
                          R"("file":"https://s/c.zip","uploader":7,"created":"{}","updated":"{}",)"
                          R"("chartUpdated":"{}","tags":[]}})",
                          created, r.updated, r.chart_updated)});
    // Without this the record of the row before could be served from the cache, and the new dates
    // would never arrive.
    tarvo::client::clear_cache<tarvo::client::Chart>(40);
    auto e = entry(40, "download/40");
    e.info.created = at(created);
    e.info.updated = r.copy_updated;
    e.info.chart_updated = r.copy_updated ? std::optional(at(created)) : std::nullopt;
    auto scene = open(std::move(e), "download/40");
    // The preview is of no interest here, and dropping its job leaves the frames to the chart
    // record.
    scene->preview_task.reset();
    // The fetch is started by hand, so the test doesn't depend on when the scene itself would ask
    // for the record.
    scene->chart_task.emplace([]() { return tarvo::scene::fetch_chart_record(40); });
    ASSERT_TRUE(frames_until(*scene, [&] { return scene->chart.has_value(); }));
    std::optional<std::string> asked;
    // The function runs only if a dialog is up, so asked stays empty when nothing was asked.
    ui::with_shown_dialog([&](ui::Dialog& d) { asked = d.message; });
    if (r.want)
      EXPECT_EQ(asked, tarvo::scene::song::tr(r.want));
    else
      EXPECT_EQ(asked, std::nullopt);
  }
}

// A 404 for the chart takes the online fields out of both the file and the open scene, and leaves
// the rest alone. The player is a reviewer, so that "review-edit-tags" would still be in the menu
// if the id had survived.
TEST_F(Update, AChartTheServiceForgotBecomesAPlainLocalChart) {
  tarvo::data::get_data_mut()->me = user(9, R::REVIEWER);
  // The file starts with each of the fields that must vanish. Had one been absent from the start,
  // its check below would prove nothing.
  register_chart(
      "download/41", 41,
      "id: 41\nuploader: 8\nname: Gone\ncreated: 2024-03-01T12:00:00Z\nupdated: 2024-03-01T12:00:00Z\n"
      "chartUpdated: 2024-03-01T12:00:00Z\nchart: chart.pec\n");
  api.route("GET", "/tarvo-api/chart/41", {404, R"({"error":"no"})"});
  auto scene = open(entry(41, "download/41"), "download/41");
  ASSERT_TRUE(enter(*scene));
  scene->chart_task.emplace([]() { return tarvo::scene::fetch_chart_record(41); });
  // The wait is for the end of the job and not for a record, because after a 404 no record comes.
  ASSERT_TRUE(frames_until(*scene, [&] { return !scene->chart_task; }));
  std::ifstream in(std::filesystem::path(*tarvo::charts_dir()) / "download/41/info.yml");
  const auto info =
      support::must(chart::read_chart_info(std::string((std::istreambuf_iterator<char>(in)), {})), "yml");
  EXPECT_EQ(info.id, std::nullopt);
  EXPECT_EQ(info.uploader, std::nullopt);
  EXPECT_EQ(info.created, std::nullopt);
  EXPECT_EQ(info.updated, std::nullopt);
  EXPECT_EQ(info.chart_updated, std::nullopt);
  EXPECT_EQ(info.name, "Gone");
  // The scene keeps its own copy of the description, and the menu is built from that, so
  // correcting the file alone would leave online entries on offer.
  EXPECT_EQ(scene->info.id, std::nullopt);
  EXPECT_EQ(std::ranges::count(scene->menu_options, "rate"), 0);
  EXPECT_EQ(std::ranges::count(scene->menu_options, "review-edit-tags"), 0);
}

// The same confirmed tags have two destinations, chosen by whether the edit panel is open. The
// test walks through three states with one scene: no record yet, panel open, panel closed.
TEST_F(Update, TagsGoToTheServiceOrIntoTheEditedDescription) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  tarvo::data::get_data_mut()->me = user(9, R::REVIEWER);
  auto scene = open(entry(40), std::nullopt);
  ASSERT_TRUE(enter(*scene));

  // Before the chart record: a warning, nothing opens, and the rest of the frame waits.
  choose(*scene, "review-edit-tags");
  scene->upload_requested = false;
  // The flag serves as a marker: a full frame would act on it and clear it. If it is still set
  // afterwards, the frame ended at the menu's warning.
  scene->delete_confirmed->store(true);
  ASSERT_TRUE(frame(*scene));
  EXPECT_EQ(toast_texts(), std::vector<std::string>{tarvo::scene::song::tr("review-not-loaded")});
  EXPECT_FALSE(tools->tags->shown());
  EXPECT_TRUE(scene->delete_confirmed->load()) << "the steps after the menu did not run";
  // Taken back, or the next frame would go on to the deletion.
  scene->delete_confirmed->store(false);

  // With the record, the dialog opens with the chart's tags.
  scene->chart = chart_record(40, 8);
  choose(*scene, "review-edit-tags");
  ASSERT_TRUE(frame(*scene));
  EXPECT_TRUE(tools->tags->shown());
  EXPECT_EQ(tools->tags->given, scene->chart->tags);

  // Confirmed with the edit panel open: only the edited description changes.
  scene->editing.emplace(chart::ChartInfo{});
  scene->panel = tarvo::scene::SongPanel::Edit;
  // A finite time marks the panel as open, and the infinity set further down marks it as closed.
  scene->panel_time = static_cast<float>(clock.real_time());
  tools->tags->confirmed = std::vector<std::string>{"fun", "plain"};
  ASSERT_TRUE(frame(*scene));
  EXPECT_EQ(scene->editing->info.tags, (std::vector<std::string>{"fun", "plain"}));
  EXPECT_TRUE(scene->edit_dirty);
  EXPECT_FALSE(scene->edit_tags_task);
  // The tags of the chart itself stay as they were, since an edited description is not yet saved.
  EXPECT_EQ(scene->chart->tags, (std::vector<std::string>{" hard ", "troll", "fun"}));

  // Confirmed with the panel closed: the chart's tags and the job. The service holds the
  // request, so the job is still running whatever the workers' pace.
  auto held = std::make_shared<tarvo::testing::Gate>();
  // The handler holds its own share of the gate, so the gate lives on even if the test body ends
  // while a request is waiting.
  api.route("POST", "/tarvo-api/chart/40/edit-tags", [held](const tarvo::testing::RecordedRequest&) {
    held->hold();
    return tarvo::testing::FakeAnswer{200, "{}"};
  });
  scene->panel_time = std::numeric_limits<float>::infinity();
  tools->tags->confirmed = std::vector<std::string>{"fun", "visual"};
  EXPECT_TRUE(frame(*scene));
  // The scene shows the new tags at once, while the request is still held. The change doesn't wait
  // for the service's answer.
  EXPECT_EQ(scene->chart->tags, (std::vector<std::string>{"fun", "visual"}));
  EXPECT_TRUE(scene->edit_tags_task);
  EXPECT_TRUE(held->wait_for_arrivals(1)) << "the tags never reached the service";
  held->release();  // before any check that could end the test, so no handler is left waiting
  ASSERT_TRUE(frames_until(*scene, [&] { return !scene->edit_tags_task; }));
}

// Two flags work together: the form sets updated, and the next frame turns it into edit_dirty.
// Only a completed save clears both.
TEST_F(Update, AChangeTheEditFormMadeIsUnsavedUntilASave) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  // A whole chart is written here, not just a description, because the save below has to succeed
  // on this folder.
  songtest::write_road_chart("custom/e", 1);
  {
    tarvo::data::LocalChart chart;
    chart.local_path = "custom/e";
    tarvo::data::get_data_mut()->charts.push_back(std::move(chart));
  }
  auto scene = open(entry(std::nullopt, "custom/e"), "custom/e");
  scene->preview_task.reset();
  chart::ChartInfo road;
  roadtest::chart_folder(road);
  scene->editing.emplace(road);
  // A frame with the form merely open must not count as a change.
  ASSERT_TRUE(frame(*scene));
  EXPECT_FALSE(scene->edit_dirty);
  scene->editing->updated = true;
  ASSERT_TRUE(frame(*scene));
  EXPECT_TRUE(scene->edit_dirty);
  scene->editing->info.name = "Edited";
  scene->save_edit_requested = true;
  // Both conditions are needed. Before the first frame no save job exists yet, so waiting for
  // save_task alone would end at once, with the request still unhandled.
  ASSERT_TRUE(frames_until(*scene, [&] { return !scene->save_task && !scene->save_edit_requested; }));
  std::optional<std::string> shown;
  ui::with_shown_dialog([&](ui::Dialog& d) { shown = d.message; });
  // No dialog means that the save reported no error.
  EXPECT_EQ(shown, std::nullopt);
  EXPECT_FALSE(scene->edit_dirty);
  EXPECT_FALSE(scene->editing->updated);
  EXPECT_EQ(scene->info.name, "Edited");
}

// Staff actions share one job slot. The second action replaces the first while the service still
// holds the first request, and the late answer must not bring up a message of its own.
TEST_F(Update, TheLastStaffActionStartedIsTheOneReported) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  tarvo::data::get_data_mut()->me = user(9, R::ADMIN);
  auto first = std::make_shared<tarvo::testing::Gate>();
  api.route("POST", "/tarvo-api/chart/40/review", [first](const tarvo::testing::RecordedRequest&) {
    first->hold();
    return tarvo::testing::FakeAnswer{200, R"({"passed":true})"};
  });
  api.route("DELETE", "/tarvo-api/chart/40", {200, "{}"});
  auto scene = open(entry(40), std::nullopt);
  scene->review_approve_confirmed->store(true);
  ASSERT_TRUE(frame(*scene));
  // The first request has to be at the service before the second action starts. Otherwise the test
  // could replace a job that had sent nothing.
  ASSERT_TRUE(first->wait_for_arrivals(1));
  scene->review_del_confirmed->store(true);
  // The deletion is answered at once, so the slot empties although the approval is still waiting
  // at the gate.
  ASSERT_TRUE(frames_until(*scene, [&] { return !scene->review_task; }));
  first->release();
  // Twenty more frames give the released answer time to show up, if anything were still listening
  // for it.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(frame(*scene));
  EXPECT_EQ(toast_texts(), std::vector<std::string>{tarvo::scene::song::tr("review-deleted")})
      << "the replaced job's answer is never taken";
}

// Score and accuracy follow the better score, and a full combo once reached is kept. The rows
// build on each other, since all of them change the same stored record, so their order matters.
TEST_F(Update, TheServicesBestJoinsTheLocalRecord) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  tarvo::data::get_data_mut()->me = user(9);
  register_chart("download/40", 40);
  // The first row starts from here: the answer's 900000 is lower, so 950000 and 0.95 stay, but its
  // full combo is taken over. The last row raises the score to 990000 and keeps that full combo,
  // although its own answer has none.
  tarvo::data::get_data_mut()->charts[0].record = SimpleRecord{950000, 0.95f, false};
  struct Row {
    const char* what;
    const char* answer;
    SimpleRecord want;
    bool saved;
  };
  const std::vector<Row> rows{
      {"lower score with full combo",
       R"({"score":900000,"accuracy":0.9,"fullCombo":true})",
       {950000, 0.95f, true},
       true},
      {"equal", R"({"score":950000,"accuracy":0.95,"fullCombo":true})", {950000, 0.95f, true}, false},
      {"better", R"({"score":990000,"accuracy":0.99,"fullCombo":false})", {990000, 0.99f, true}, true},
  };
  const auto data_file = std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    api.route("GET", "/tarvo-api/record/best/40", {200, r.answer});
    // With the file gone before each row, its presence afterwards tells whether this row saved.
    // The row with an equal result must not write anything.
    std::filesystem::remove(data_file);
    // Opening the scene for a logged-in player and a chart with an id starts the question for the
    // best record.
    auto scene = open(entry(40, "download/40"), "download/40");
    ASSERT_TRUE(frames_until(*scene, [&] { return !scene->best_task; }));
    EXPECT_EQ(tarvo::data::get_data()->charts[0].record, r.want);
    EXPECT_EQ(scene->record, r.want);
    EXPECT_EQ(std::filesystem::exists(data_file), r.saved);
  }
}

// The limit of 255 counts bytes and includes the four of ".zip", which leaves 251 for the name
// itself.
TEST_F(Update, TheExportNameIsSafeAndFitsTheNameLimit) {
  struct Row {
    std::string name;
    std::string want;
  };
  const std::string letters(300, 'a');
  // 100 three-byte characters: the cut falls before the character that would cross 251.
  std::string wide;
  // The text is 300 bytes long. 83 whole characters take 249 bytes and the next would end at 252,
  // so the cut falls at 249 and no character is split.
  for (int i = 0; i < 100; ++i) wide += "\xe6\x9b\xb2";
  // The rows after the long names cover what file systems refuse: reserved characters and control
  // characters are dropped, though 0x7f is kept, and so are dots and spaces at the end. Device
  // names are emptied in any case of letters and also with an extension, while "console" merely
  // begins like one and stays.
  const std::vector<Row> rows{
      {"", ".zip"},
      {letters, std::string(251, 'a') + ".zip"},
      {wide, wide.substr(0, 249) + ".zip"},
      {"a/b?c<d>e\\f:g*h|i\"j", "abcdefghij.zip"},
      {"tab\there\x7f", "tabhere\x7f.zip"},
      {"...", ".zip"},
      {"CoM3", ".zip"},
      {"lpt1.song", ".zip"},
      {"console", "console.zip"},
      {"song. . ", "song.zip"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(tarvo::scene::export_file_name(r.name), r.want) << r.name;
    EXPECT_LE(tarvo::scene::export_file_name(r.name).size(), 255u);
  }
}

// Only a path that is registered exactly as written may be exported or deleted. "custom/d/.."
// would lead to the parent folder of the chart, so it must be refused although it begins with a
// registered path.
TEST_F(Update, DeleteAndExportActOnlyOnARegisteredFolder) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/d");
  struct Row {
    std::optional<std::string> path;
    bool acts;
  };
  for (const Row& r : {Row{"custom/d", true}, Row{"", false}, Row{"custom/other", false},
                       Row{":welcome:hd", false}, Row{"custom/d/..", false}, Row{std::nullopt, false}}) {
    SCOPED_TRACE(r.path.value_or("(none)"));
    // The tools are shared by the rows, so what they recorded is emptied each time.
    tools->deleted.clear();
    tools->export_names.clear();
    auto scene = open(entry(std::nullopt, r.path), r.path);
    EXPECT_EQ(tarvo::scene::acts_on_local_chart(r.path), r.acts);
    // A refused export is not an error: the action succeeds and simply asks for no file.
    ASSERT_TRUE(scene->run_menu_action("export", 0));
    EXPECT_EQ(tools->export_names.size(), r.acts ? 1u : 0u);
    // The flag is set directly, without the menu or the question. This shows that the path is
    // checked again at the deletion itself and not only when the menu is built.
    scene->delete_confirmed->store(true);
    ASSERT_TRUE(frame(*scene));
    EXPECT_EQ(tools->deleted, r.acts ? std::vector<std::string>{*r.path} : std::vector<std::string>{});
  }
  EXPECT_EQ(tools->export_names.size(), 0u);
}

// The export goes in steps over several frames: a file name is suggested, a target arrives, a
// thread packs the folder, then the target is committed. The test stops at each step to look.
TEST_F(Update, AnExportPacksTheFolderIntoTheChosenFile) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/x");
  auto scene = open(entry(std::nullopt, "custom/x"), "custom/x");
  scene->preview_task.reset();
  scene->info.name = "Pack: me?";
  ASSERT_TRUE(enter(*scene));
  choose(*scene, "export");
  ASSERT_TRUE(frame(*scene));
  // The colon and the question mark are dropped from "Pack: me?", and the space stays.
  EXPECT_EQ(tools->export_names, std::vector<std::string>{"Pack me.zip"});
  ASSERT_TRUE(frame(*scene));
  EXPECT_FALSE(scene->export_thread) << "nothing runs before the file is chosen";

  support::testing::TempDir dir;
  const auto file = dir.path() / "out.zip";
  // The commit waits at the gate, so the export is seen running beside the frames however
  // soon it packs. Shared with the export thread, which may outlive a failed body.
  struct Seen {
    tarvo::testing::Gate gate;
    std::atomic<bool> committed{false}, removed{false};
  };
  auto seen = std::make_shared<Seen>();
  // The target owns the open file and two functions, one that commits it and one that removes it.
  // On the way that succeeds only the first may run.
  tarvo::scene::ExportTarget target{
      platform::UniqueFd(::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644)),
      [seen]() -> support::Result<void> {
        seen->gate.hold();
        seen->committed = true;
        return {};
      },
      [seen]() -> support::Result<void> {
        seen->removed = true;
        return {};
      }};
  // This stands for the player's choice of a file; the next frame picks it up and starts the
  // thread.
  tools->target.emplace(std::move(target));
  ASSERT_TRUE(frame(*scene));
  // Once the thread has reached the gate the packing is done, so the size can be read without
  // racing against the writes.
  ASSERT_TRUE(seen->gate.wait_for_arrivals(1)) << "the export never packed the folder";
  EXPECT_GT(std::filesystem::file_size(file), 0u) << "packed before the commit";
  // The scene must go on drawing while the export is blocked in the commit.
  ASSERT_TRUE(frame(*scene));
  EXPECT_TRUE(scene->export_thread) << "the export runs on its own thread until it is committed";
  EXPECT_FALSE(seen->committed);
  seen->gate.release();
  ASSERT_TRUE(frames_until(*scene, [&] { return !scene->export_thread; }));
  EXPECT_TRUE(seen->committed);
  EXPECT_FALSE(seen->removed);
  EXPECT_EQ(tools->exported, 1);
}

// The result true is how the scene below can tell a deleted chart from an ordinary return.
TEST_F(Update, AConfirmedDeletionPopsWithTrue) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/d");
  auto scene = open(entry(std::nullopt, "custom/d"), "custom/d");
  ASSERT_TRUE(enter(*scene));
  choose(*scene, "delete");
  ASSERT_TRUE(frame(*scene));
  ASSERT_TRUE(ui::dialog_shown()) << "the deletion is asked first";
  // Stands for the answer to the dialog, whose confirmation reaches the scene through this flag.
  scene->delete_confirmed->store(true);
  ASSERT_TRUE(frame(*scene));
  auto change = scene->next_scene(clock);
  ASSERT_TRUE(std::holds_alternative<play::scene::next::PopWithResult>(change));
  // The value travels as std::any, and the cast throws if it holds anything but a bool, so the
  // type is checked along with the value.
  EXPECT_TRUE(std::any_cast<bool>(std::get<play::scene::next::PopWithResult>(change).value));
  EXPECT_EQ(tools->deleted, std::vector<std::string>{"custom/d"});
}

// A scene may be built without tools. The entries that need them must then succeed without a
// dialog, and each is logged the first time only.
TEST_F(Update, WithoutToolsTheirEntriesLogOnceAndDoNothing) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/d");
  // The capture has to be there before the first action, or its lines would be missed.
  tarvo_log::LogCapture log;
  auto scene = std::make_unique<SongScene>(entry(7, "custom/d"), "custom/d", icons_set, ranks,
                                           engine::config::Mods{}, nullptr);
  for (int i = 0; i < 2; ++i)
    for (std::string_view key : {"delete", "export", "rate"}) ASSERT_TRUE(scene->run_menu_action(key, 0));
  EXPECT_FALSE(ui::dialog_shown());
  std::size_t lines = 0;
  for (const auto& r : log.records())
    if (r.message && r.message->find("is not available yet") != std::string::npos) ++lines;
  // Six calls were made, two for each of three entries, so three lines mean one for each entry and
  // not one for each call.
  EXPECT_EQ(lines, 3u);
}

// Choosing a collection adds the chart if it isn't in it, and removes it otherwise. Only
// collections without an owner, or owned by the player, are offered.
TEST_F(Update, TheCollectionPickerTogglesTheChart) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  tarvo::data::get_data_mut()->me = user(9);
  register_chart("custom/f");
  const auto make = [](std::string name, std::optional<std::int32_t> id, std::optional<std::int32_t> owner) {
    tarvo::data::LocalCollection c;
    c.name = std::move(name);
    c.id = id;
    c.owner = owner;
    return support::must(tarvo::data::get_data_mut()->create_collection(std::move(c)), "collection");
  };
  const auto mine = make("Mine", std::nullopt, std::nullopt);
  make("Someone else's", 5, 8);  // online, not the player's: not offered
  const auto online = make("Online", 6, 9);
  auto scene = open(entry(std::nullopt, "custom/f"), "custom/f");
  scene->preview_task.reset();
  // Two spaces fill the place of the check mark for a collection without this chart, so the names
  // line up.
  EXPECT_EQ(scene->fav_menu_options(), (std::vector<std::string>{"  Mine", "  Online"}));
  // Building the options also fills the ids in the same order. A selected index is looked up in
  // that list, so the two must leave out the same collections.
  EXPECT_EQ(scene->fav_menu_ids, (std::vector<support::Uuid>{mine, online}));

  // The reader is made after the collections, so that it reports the change made by the choice and
  // not their creation.
  auto collections = tarvo::data::change_reader(tarvo::data::Change::Collections);
  scene->in_default_fav = SongScene::FavState::No;
  scene->fav_menu.set_options(scene->fav_menu_options());
  scene->fav_menu.selected = 0;
  // The index and this flag together are what a real selection in the popup leaves behind.
  scene->fav_menu.changed = true;
  ASSERT_TRUE(frame(*scene));
  EXPECT_EQ(toast_texts(), std::vector<std::string>{tarvo::scene::song::tr("fav-added")});
  EXPECT_TRUE(collections.take());
  EXPECT_EQ(scene->in_default_fav, SongScene::FavState::Yes) << "asked again when drawn";
  ASSERT_EQ(scene->fav_menu.options.size(), 2u);
  // The list was rebuilt in the same frame, so the mark already shows the new state.
  EXPECT_EQ(scene->fav_menu.options[0].label, "\u2713 Mine");

  // Chosen again: removed.
  scene->fav_menu.selected = 0;
  scene->fav_menu.changed = true;
  ASSERT_TRUE(frame(*scene));
  EXPECT_EQ(scene->fav_menu.options[0].label, "  Mine");
  EXPECT_EQ(scene->in_default_fav, SongScene::FavState::No);
}

// Whatever the answer says, its arrival makes the lists reload and forgets the remembered state of
// the default collection. An answer that cannot be applied must not skip that.
TEST_F(Update, ALateCollectionAnswerStillReloadsTheLists) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto scene = open(entry(std::nullopt, "custom/f"), "custom/f");
  scene->in_default_fav = SongScene::FavState::Yes;
  auto collections = tarvo::data::change_reader(tarvo::data::Change::Collections);
  // An answer for a collection nobody has: apply_collection_sync passes it over.
  tarvo::client::CollectionSyncResult stale;
  stale.collection.id = 999;
  stale.change = 0;
  // The job finishes without any request, which puts the answer in the test's hands.
  scene->fav_sync_task.emplace(
      [stale]() -> asio::awaitable<support::Result<tarvo::client::CollectionSyncResult>> {
        co_return stale;
      });
  ASSERT_TRUE(frames_until(*scene, [&] { return !scene->fav_sync_task; }));
  EXPECT_TRUE(collections.take());
  EXPECT_NE(scene->in_default_fav, SongScene::FavState::Yes) << "asked again at the next drawing";
}

// A play routine that waits `frames` polls, then fails.
tarvo::scene::PlayFuture failing_play(int frames) {
  // With 0 the routine fails at its first poll. With 1 it is suspended once and fails at the
  // second, which lets the tests choose where the failure is met.
  for (int i = 0; i < frames; ++i) co_await support::next_frame();
  co_return std::unexpected(support::Error("broken chart"));
}

// The same kind of failure is reported in two ways. Started from the menu, it comes back as the
// error of the frame; found at the first poll of a routine already waiting, it becomes a dialog
// and the frame succeeds.
TEST_F(Update, APlayThatFailsAtOnceIsAnErrorAndOneThatFailsLaterADialog) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/p");
  auto scene = open(entry(std::nullopt, "custom/p"), "custom/p");
  ASSERT_TRUE(enter(*scene));

  // From the menu, a chart folder that cannot be opened fails in that frame.
  std::filesystem::remove_all(std::filesystem::path(*tarvo::charts_dir()) / "custom/p");
  choose(*scene, "exercise");
  ASSERT_FALSE(frame(*scene));
  EXPECT_FALSE(scene->play_future);

  // A routine started before the frame (as the play button does) that fails at its first
  // poll shows the dialog and stops the slide.
  {
    // The image is guarded by its mutex. The block releases the lock before the next frame, which
    // may need to take it.
    std::lock_guard lock(scene->transit_image->mutex);
    scene->transit_image->texture = solid(1, 1, 1);
  }
  // Any number instead of NaN means that a slide is under way, so the failure has one to stop.
  scene->transit_start = 1;
  scene->play_future.emplace(failing_play(0));
  ASSERT_TRUE(frame(*scene));
  EXPECT_FALSE(scene->play_future);
  std::optional<std::string> title;
  ui::with_shown_dialog([&](ui::Dialog& d) { title = d.title; });
  EXPECT_EQ(title, tarvo::scene::song::tr("failed-to-play"));
  EXPECT_TRUE(std::isnan(scene->transit_start));
  std::lock_guard lock(scene->transit_image->mutex);
  // The picture goes along with the slide, or a later play could start with the old one.
  EXPECT_FALSE(scene->transit_image->texture);
}

// A single frame polls the routine twice here: the first poll leaves it waiting, and the second
// meets the failure. By then it is returned as the error of the frame, and the slide has to be
// cleaned up on that way out too.
TEST_F(Update, AFailedSecondPollStopsTheSlide) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto scene = open(entry(std::nullopt), std::nullopt);
  ASSERT_TRUE(enter(*scene));
  {
    std::lock_guard lock(scene->transit_image->mutex);
    scene->transit_image->texture = solid(1, 1, 1);
  }
  scene->transit_start = 1;
  scene->play_future.emplace(failing_play(1));
  auto step = frame(*scene);
  ASSERT_FALSE(step);
  EXPECT_EQ(step.error().message(), "broken chart");
  EXPECT_TRUE(std::isnan(scene->transit_start));
  {
    std::lock_guard lock(scene->transit_image->mutex);
    EXPECT_FALSE(scene->transit_image->texture);
  }
  // One more frame shows that nothing was left behind that would set the slide going again.
  ASSERT_TRUE(frame(*scene));
  EXPECT_TRUE(std::isnan(scene->transit_start)) << "the slide does not start again";
}

}  // namespace
