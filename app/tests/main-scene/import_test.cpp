// Picked archives: the chart archive or batch export test, the single import, the batch
// flow around a stand-in job, and resource packs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/testing/draw_harness.h"
#include "engine/testing/zip_writer.h"
#include "fixture.h"
#include "support/testing/temp_dir.h"

namespace main_test {
namespace {

namespace stdfs = std::filesystem;
using engine::testing::ZipEntry;
using support::testing::read_file;
using support::testing::write_file;
using tarvo::scene::BatchItem;
namespace batch_item = tarvo::scene::batch_item;

// Carries both fields as strings. The record `{"version":1}` in the case table below has no
// `exported_at` and a number for the version, and is expected to come out as an error.
constexpr const char* kExport = R"({"exported_at":"2024-08-05T17:32:41Z","version":"1.2.0"})";
// A chart whose description settles both warnings, so the chart file is not read.
constexpr const char* kQuietInfo =
    "name: Quiet\nchart: chart.json\nuseRpe170Speed: true\nuseAttachUiFix: true\n";

// Builds the string from the byte range and not from a C string, so zero bytes inside a PNG or WAV
// survive on the way into a zip entry.
std::string as_text(const engine::fs::Bytes& b) { return std::string(b.begin(), b.end()); }

// Keeps the picked archives in a temporary folder of their own, apart from the data folder the
// scene writes to. Checks on what an import left behind therefore do not see the archives
// themselves.
class MainSceneImports : public MainSceneTest {
 public:
  std::string archive(const std::vector<ZipEntry>& entries) {
    // The counter goes up before it is used, so the first archive of a test is archive-1.zip and
    // the next archive-2.zip. A test can pick a second archive without overwriting the first.
    const auto path = files / fmt::format("archive-{}.zip", ++archives);
    write_file(path, engine::testing::write_zip(entries));
    return path.string();
  }
  // What the player is shown: the dialog's message, or "" without one.
  std::string dialog_text() {
    std::string out;
    // The callback fills `out` as "title|message", so a search can hit either part. Without a
    // shown dialog `out` stays empty, and a search for some text then fails as it should.
    ui::with_shown_dialog([&](ui::Dialog& d) { out = d.title + "|" + d.message; });
    return out;
  }
  // Only composes the path. Tests that need chart folders to exist create them below it.
  stdfs::path charts() const { return data_folder() / "charts"; }

  support::testing::TempDir files;
  // Starts at 0 for every test, since gtest builds a new fixture object for each one.
  int archives = 0;
};

TEST_F(MainSceneImports, ArchivesAreToldApart) {
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
    // In the "batch 2" case download/1.zip and custom/a.zip count, while export.json and
    // custom/b.zip.txt do not: a name has to end in .zip, not just contain it.
    std::string kind;  // "single", "batch N" or the error
  } cases[] = {
      {"only export.json: a batch of none", {{"export.json", kExport}}, "batch 0"},
      {"export.json with chart archives",
       {{"download/1.zip", "x"}, {"export.json", kExport}, {"custom/a.zip", "y"}, {"custom/b.zip.txt", "z"}},
       "batch 2"},
      {"export.json in a folder does not count",
       {{"info.yml", kQuietInfo}, {"sub/export.json", kExport}},
       "single"},
      {"a plain chart archive", {{"info.yml", kQuietInfo}, {"chart.json", "{}"}}, "single"},
      {"an export.json that is no export record",
       {{"export.json", R"({"version":1})"}, {"a.zip", ""}},
       "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto kind = tarvo::scene::inspect_import_archive(archive(c.entries));
    // "error" is the starting value and stays when the inspection fails. A success overwrites it
    // with one of the two kinds, so a single string comparison covers all three outcomes.
    std::string got = "error";
    if (kind && std::holds_alternative<tarvo::scene::archive_kind::Single>(*kind)) got = "single";
    if (kind)
      if (const auto* b = std::get_if<tarvo::scene::archive_kind::Batch>(&*kind))
        got = fmt::format("batch {}", b->count);
    EXPECT_EQ(got, c.kind);
  }
  // Two failures that come before any entry can be looked at: a file that is not a zip, and a path
  // with nothing behind it. Both must come back as a failed result.
  write_file(files / "not.zip", "plain text");
  EXPECT_FALSE(tarvo::scene::inspect_import_archive((files / "not.zip").string()));
  EXPECT_FALSE(tarvo::scene::inspect_import_archive((files / "missing.zip").string()));
}

TEST_F(MainSceneImports, AnInvalidBatchFailsBeforeAnyQuestion) {
  add_page("home");
  // The record sits at the root, where it marks a batch, but is not JSON. The chart archive beside
  // it must not turn this into a question about one chart or into a single import.
  ui::return_file("_import", archive({{"export.json", "not json"}, {"a.zip", ""}}));
  frame();
  EXPECT_FALSE(scene->batch_pending);
  EXPECT_NE(dialog_text().find("Import failed."), std::string::npos) << dialog_text();
}

// Answers every start with the items and the result it was given, the items already
// queued when the job ends.
class StandInBatch final : public tarvo::scene::BatchImportStart {
 public:
  tarvo::scene::BatchJob start(std::string path, tarvo::data::ExportInfo info) override {
    started.push_back(path);
    (void)info;
    auto [tx, rx] = support::channel<BatchItem>();
    auto job = [tx = std::move(tx), items = items,
                result = result]() mutable -> asio::awaitable<support::Result<void>> {
      // Nothing is awaited in this loop, so every item is queued before the job returns. A
      // receiver that stopped reading as soon as the job ended would lose charts. A failed send
      // would mean that the receiving end is already gone.
      for (auto& item : items) EXPECT_TRUE(tx.send(std::move(item)));
      // Comes after the sends, so a failing job has still reported its items. The test of the
      // failed batch depends on that order.
      co_return result;
    };
    // Hands over the callable and not the awaitable from calling it: the captures of a coroutine
    // lambda live in the lambda object, not in the coroutine's frame.
    return tarvo::scene::BatchJob{std::move(rx), engine::Task<support::Result<void>>(std::move(job))};
  }
  std::vector<BatchItem> items;
  // Success unless a test sets a failure.
  support::Result<void> result;
  std::vector<std::string> started;
};

// `local_path` is relative to the charts folder. The warning flags are left alone; a test that
// wants them sets them on the item.
batch_item::Imported imported(const std::string& name, const std::string& local_path) {
  batch_item::Imported item;
  item.chart.info.name = name;
  item.chart.local_path = local_path;
  return item;
}

TEST_F(MainSceneImports, ABatchRegistersEveryChartItsJobSent) {
  auto start = std::make_shared<StandInBatch>();
  for (int i = 1; i <= 5; ++i) {
    stdfs::create_directories(charts() / fmt::format("download/{}", i));
    start->items.push_back(imported(fmt::format("chart {}", i), fmt::format("download/{}", i)));
  }
  // Both warnings of one chart come in one entry under its name.
  std::get<batch_item::Imported>(start->items[1]).warn_speed_event = true;
  // Index 1 is "chart 2", as the loop counts from 1. The skipped entries are appended later and do
  // not shift it.
  std::get<batch_item::Imported>(start->items[1]).warn_attach_ui = true;
  start->items.emplace_back(std::in_place_type<batch_item::Skipped>, "Old One");
  start->items.emplace_back(std::in_place_type<batch_item::Skipped>, "Old Two");
  scene->set_batch_import(start);
  add_page("home");

  ui::return_file("_import", archive({{"export.json", kExport}, {"download/1.zip", ""}}));
  frame();
  ASSERT_TRUE(scene->batch_pending);
  EXPECT_EQ(scene->batch_total, 1u);
  EXPECT_NE(dialog_text().find("Import 1 charts?"), std::string::npos) << dialog_text();
  // Takes the question away, so that the next `dialog_text()` can only find the summary.
  ui::clear_shown_dialog();
  // Sets the flag directly in place of a press on the dialog's button. The frames run below act on
  // it.
  scene->batch_confirmed->store(true);

  ASSERT_TRUE(frames_until([&] { return !scene->batch_task; }));
  // An unset `batch_task` alone would not prove that a job ran, since a scene that never started
  // one looks the same. The recorded start does.
  EXPECT_EQ(start->started.size(), 1u);
  {
    // The inner block ends the life of `data` before the remaining checks, one of which reads the
    // file on disk. The names are compared by index, so the order of sending must be kept too.
    auto data = tarvo::data::get_data();
    ASSERT_EQ(data->charts.size(), 5u) << "charts still queued when the job ended are registered too";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(data->charts[i].info.name, fmt::format("chart {}", i + 1));
  }
  // The list on screen follows the data: five charts, with the two skipped ones not among them.
  EXPECT_EQ(scene->shared.chart_items.size(), 5u);
  EXPECT_TRUE(local_charts.pending());
  // Skipped names share one line, joined by a comma and a space, in the order they were sent.
  EXPECT_NE(dialog_text().find("Successfully imported 5 charts\nCharts skipped due to already downloaded: "
                               "Old One, Old Two"),
            std::string::npos)
      << dialog_text();
  // A blank line sets the warnings apart from the skipped names. The chart's name stands on its
  // own line with a dash before each warning.
  EXPECT_NE(dialog_text().find("Old Two\n\nchart 2\n- This chart uses the speed event easing"),
            std::string::npos)
      << dialog_text();
  // The second warning follows the first one's last words directly, so "chart 2" is not repeated
  // as a heading between them.
  EXPECT_NE(dialog_text().find("in the chart information.\n- This chart uses UI attachment."),
            std::string::npos)
      << dialog_text();
  // Looks at the saved file, as charts registered only in memory would be lost at the next start.
  EXPECT_NE(read_file(data_folder() / "data.json").find("chart 5"), std::string::npos);
}

TEST_F(MainSceneImports, ABatchOfNoChartsAndAllSkipped) {
  auto start = std::make_shared<StandInBatch>();
  // No chart is imported, but the job still reports one, so the summary has to combine a count of
  // 0 with a list of skipped names.
  start->items.emplace_back(std::in_place_type<batch_item::Skipped>, "Known");
  scene->set_batch_import(start);
  add_page("home");
  ui::return_file("_import", archive({{"export.json", kExport}}));
  frame();
  // An export without charts is still a valid batch, so the question is asked with 0.
  EXPECT_NE(dialog_text().find("Import 0 charts?"), std::string::npos) << dialog_text();
  ui::clear_shown_dialog();
  scene->batch_confirmed->store(true);
  ASSERT_TRUE(frames_until([&] { return !scene->batch_task; }));
  EXPECT_NE(dialog_text().find("Successfully imported 0 charts\nCharts skipped"), std::string::npos)
      << dialog_text();
  EXPECT_TRUE(tarvo::data::get_data()->charts.empty());
}

TEST_F(MainSceneImports, AFailedBatchRemovesExactlyTheFoldersItReported) {
  auto start = std::make_shared<StandInBatch>();
  stdfs::create_directories(charts() / "download/1");
  stdfs::create_directories(charts() / "download/2");
  stdfs::create_directories(charts() / "download/3");  // another chart's, not reported
  // A file in the first folder makes its removal a recursive one. The second folder stays empty,
  // so both cases are covered.
  write_file(charts() / "download/1/info.yml", "x");
  // The last three paths all lead to the charts folder itself: joined to it, the empty path and
  // "." name it, and "../charts" goes up and back in. Removing any of them would take download/3
  // along.
  start->items = {imported("one", "download/1"), imported("two", "download/2"), imported("empty", ""),
                  imported("dot", "."), imported("up", "../charts")};
  // The five items are sent first, so the scene knows which folders to clean up when this failure
  // arrives.
  start->result = support::fail("the third chart broke");
  scene->set_batch_import(start);
  add_page("home");
  ui::return_file("_import", archive({{"export.json", kExport}}));
  frame();
  ui::clear_shown_dialog();
  scene->batch_confirmed->store(true);
  ASSERT_TRUE(frames_until([&] { return !scene->batch_task; }));

  EXPECT_FALSE(stdfs::exists(charts() / "download/1"));
  EXPECT_FALSE(stdfs::exists(charts() / "download/2"));
  // No item named this folder, so it must survive although it lies next to the removed ones.
  EXPECT_TRUE(stdfs::exists(charts() / "download/3"));
  EXPECT_TRUE(stdfs::exists(charts())) << "an empty or \".\" path never names the charts folder";
  // Five items were reported before the failure, yet none may be registered.
  EXPECT_TRUE(tarvo::data::get_data()->charts.empty());
  EXPECT_NE(dialog_text().find("Batch import failed"), std::string::npos) << dialog_text();
  EXPECT_NE(dialog_text().find("the third chart broke"), std::string::npos) << dialog_text();
}

TEST_F(MainSceneImports, ASingleChartImportRegistersTheChart) {
  add_page("home");
  ui::return_file("_import", archive({{"info.yml", kQuietInfo}, {"chart.json", "{}"}}));
  frame();
  // Set after a single `frame()`: a chart archive goes straight to the import, without a question.
  ASSERT_TRUE(scene->import_task);
  // Touches are swallowed while it runs.
  EXPECT_TRUE(tap({0, 0}));
  ASSERT_TRUE(frames_until([&] { return !scene->import_task; }));
  ASSERT_EQ(tarvo::data::get_data()->charts.size(), 1u);
  EXPECT_EQ(tarvo::data::get_data()->charts[0].info.name, "Quiet");
  EXPECT_TRUE(local_charts.pending());
  ASSERT_EQ(scene->shared.chart_items.size(), 1u);
  EXPECT_EQ(scene->shared.chart_items[0].source, tarvo::charts_view::ChartSource::Local);
  // A chart without warnings: a toast and no dialog.
  EXPECT_FALSE(harness.dialog());
  // Depends on `kQuietInfo` settling both warnings; a chart with a warning would bring up a
  // dialog.
  ASSERT_EQ(harness.toasts().size(), 1u);
  EXPECT_EQ(harness.toasts()[0].text, "Imported successfully.");
}

TEST_F(MainSceneImports, AnArchiveThatIsNoChartFailsAndAnotherRequestGoesBack) {
  add_page("home");
  ui::return_file("_import", archive({{"readme.txt", "nothing here"}}));
  frame();
  ASSERT_TRUE(frames_until([&] { return !scene->import_task; }));
  EXPECT_NE(dialog_text().find("Import failed."), std::string::npos) << dialog_text();
  EXPECT_TRUE(tarvo::data::get_data()->charts.empty());
  // This overload of `is_empty` throws for a missing path, so the "custom" folder itself has to be
  // there, with nothing in it.
  EXPECT_TRUE(stdfs::is_empty(charts() / "custom")) << "the failed import's folder is gone";

  // The scene does not handle this id. It must put the answer back unchanged, so that whoever
  // asked for the picture can still take it.
  ui::return_file("_avatar", "/some/picture.png");
  frame();
  EXPECT_EQ(ui::take_file(), (ui::FileAnswer{"_avatar", "/some/picture.png"}));
}

// ---- resource packs ----

std::vector<ZipEntry> pack_entries(const std::string& prefix = "") {
  // One valid picture serves all nine image files, as these tests need them to decode and not to
  // differ.
  const std::string png = as_text(drawtest::png_of_size(4, 4));
  // The description must stay the first entry: other cases take `pack_entries()[0]` to get it
  // alone.
  std::vector<ZipEntry> out{
      {prefix + "info.yml",
       "name: Pack\nauthor: Someone\nhitFx: [4, 2]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n"}};
  for (const char* name : {"click.png", "click_mh.png", "drag.png", "drag_mh.png", "flick.png",
                           "flick_mh.png", "hold.png", "hold_mh.png", "hit_fx.png"})
    out.push_back({prefix + name, png});
  return out;
}

TEST_F(MainSceneImports, ResourcePacks) {
  const std::string wav = as_text(drawtest::wav(480));
  // Takes its first list by value and returns it extended, so each row of the table starts from a
  // fresh set of entries.
  const auto with = [](std::vector<ZipEntry> e, std::vector<ZipEntry> more) {
    e.insert(e.end(), more.begin(), more.end());
    return e;
  };
  // Gets past the check for info.yml and then fails on the first picture, which shows that
  // pictures in a subfolder are not picked up.
  auto only_info_at_root = pack_entries("sub/");
  only_info_at_root.push_back(pack_entries()[0]);
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string error;  // "" when it imports
  } cases[] = {
      {"a pack without sounds", pack_entries(), ""},
      {"a pack with a sound", with(pack_entries(), {{"ending.wav", wav}}), ""},
      {"everything in a folder", pack_entries("sub/"), "missing info.yml"},
      {"only info.yml at the root", only_info_at_root, "missing file: click.png"},
      {"an .ogg that does not decode wins over a good .wav",
       with(pack_entries(), {{"click.ogg", "not audio"}, {"click.wav", wav}}), "failed to load audio: click"},
      {"a picture that does not decode", with({pack_entries()[0]}, {{"click.png", "not a picture"}}),
       "failed to load image: click.png"},
      {"an info.yml that is no description", {{"info.yml", "name: [unclosed"}}, "invalid info.yml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so "empty" below speaks of this case alone.
    support::testing::TempDir packs;
    auto dir = engine::fs::Dir::open(packs.path());
    ASSERT_TRUE(dir);
    // Filled by the import with the name of the folder it makes. It is separate from the result,
    // so a caller can learn of the folder even when the import fails.
    std::optional<std::string> created;
    std::vector<std::string> registered;
    tarvo::scene::RespackImportOptions options;
    // Records the names and accepts them all, in place of the registration in the app's data.
    options.register_pack = [&](const std::string& name) -> support::Result<void> {
      registered.push_back(name);
      return {};
    };
    auto result =
        tarvo::scene::import_respack(archive(c.entries), *dir, packs.path().string(), created, options);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().one_line();
      ASSERT_TRUE(created);
      EXPECT_EQ(result->path, packs.path().string() + "/" + *created);
      EXPECT_EQ(result->info.name, "Pack");
      EXPECT_TRUE(stdfs::exists(packs.path() / *created / "hit_fx.png"));
      // Registered exactly once, under the folder's name, which is also the last part of the
      // returned path.
      EXPECT_EQ(registered, std::vector<std::string>{*created});
    } else {
      ASSERT_FALSE(result);
      EXPECT_NE(result.error().one_line().find(c.error), std::string::npos) << result.error().one_line();
      EXPECT_FALSE(created) << "the checks run before a folder is made";
      EXPECT_TRUE(stdfs::is_empty(packs.path()));
      EXPECT_TRUE(registered.empty());
    }
  }
}

TEST_F(MainSceneImports, APickedPackReachesThePackPage) {
  FakePage& packs_page = add_page("packs");
  ui::return_file("_import_respack", archive(pack_entries()));
  ASSERT_TRUE(frames_until([&] { return !scene->respack_task; }));
  ASSERT_EQ(packs_page.results.size(), 1u) << "handed to the top page";
  // The pointer form of `any_cast` gives null for another type where the reference form would
  // throw, so a wrong result fails the next line.
  const auto* pack = std::any_cast<tarvo::page::respack::ImportedRespack>(&packs_page.results[0]);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->info.name, "Pack");
  // Copies the list, so nothing of the app's data is held while later frames run.
  const auto names = tarvo::data::get_data()->respacks;
  ASSERT_EQ(names.size(), 1u);
  // The data stores only the folder's name; the full path is put together from the pack folder and
  // that name.
  EXPECT_EQ(pack->path, *tarvo::respack_dir() + "/" + names[0]);
  EXPECT_TRUE(stdfs::exists(stdfs::path(pack->path) / "info.yml"));
  ASSERT_EQ(harness.toasts().size(), 1u);

  // A broken pack shows the error, and its folder (had it been made) does not stay.
  ui::return_file("_import_respack", archive({{"info.yml", "name: x"}}));
  ASSERT_TRUE(frames_until([&] { return !scene->respack_task; }));
  EXPECT_NE(dialog_text().find("Failed to import respack."), std::string::npos) << dialog_text();
  EXPECT_EQ(tarvo::data::get_data()->respacks.size(), 1u);
  EXPECT_EQ(packs_page.results.size(), 1u) << "a failed import hands the page nothing";
  // Counts what is on disk, since the list in the data would not show a folder left behind. The
  // one that remains belongs to the first import.
  std::size_t folders = 0;
  for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(*tarvo::respack_dir())) ++folders;
  EXPECT_EQ(folders, 1u);
}

}  // namespace
}  // namespace main_test
