// The export of the selected charts: the archive the worker writes, read back; its dates;
// failures at the file and at the chart folders; the page's request and outcome; and the
// round trip through the batch import.

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/testing/zip_read_back.h"
#include "engine/unzip.h"
#include "fixture.h"
#include "platform/testing/temp_files.h"
#include "app/scene/batch_import.h"
#include "service/testing/run.h"
#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

namespace librarytest {
namespace {

using engine::ext::DosTime;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using ReadEntry = engine::testing::ZipReadEntry;

auto read_back(const auto& archive) { return engine::testing::zip_read_back(archive); }

// The span borrows the bytes of `archive`, so the string has to outlive the reader. Bytes that do
// not open fail the expectation and give an empty list, so the caller's matcher fails as well
// instead of the test crashing.
std::vector<std::string> member_names(const std::string& archive) {
  std::vector<std::string> out;
  auto reader = engine::ext::ZipReader::open(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()));
  EXPECT_TRUE(reader);
  if (reader)
    for (const auto& m : reader->members()) out.push_back(m.name);
  return out;
}

// A file that cannot be opened reads as an empty string here; the caller notices it when the
// archive does not read back.
std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the worker did with its file.
struct FileLog {
  // Counts rather than flags, so that a second commit or removal would show up too.
  int commits = 0;
  int removals = 0;
};

class ExportTest : public LibraryTest {
 protected:
  ExportTest() {
    // The proposed file name is made from local time. With the zone fixed to UTC, the fixture's
    // clock of 08:15:30 gives 081530 on any machine; tzset() makes the C library take up the new
    // value.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~ExportTest() override {
    // A dialog still held would otherwise sit in its wait until the time limit. The runner is
    // replaced after that because its lambda captures this fixture.
    release_dialog();
    ui::set_program_runner_for_tests({});
  }

  // The worker on the test thread, writing into `fd`.
  support::Result<void> export_into(int fd, std::vector<std::string> paths, FileLog& log) {
    // The sender moves into the job, so it ends with the worker. That is what lets the second
    // try_recv() below expect Closed rather than a channel that is merely empty.
    auto [tx, rx] = support::channel<lib::ExportReport>();
    lib::ExportJob job{std::move(tx),
                       std::move(paths),
                       lib::ExportFile{fd,
                                       [&log] {
                                         // Committing just counts here and renames nothing, so the
                                         // archive stays in the file behind `fd`, where the caller
                                         // can read it.
                                         ++log.commits;
                                         return support::Result<void>{};
                                       },
                                       [&log] {
                                         ++log.removals;
                                         return support::Result<void>{};
                                       }},
                       progress,
                       [this] { return now; },
                       &h.root};
    // Runs to its end on this thread, which is why the report can be fetched with try_recv() and
    // no waiting.
    lib::export_charts(std::move(job));
    auto got = rx.try_recv();
    EXPECT_EQ(got.status, support::RecvStatus::Message);
    EXPECT_EQ(rx.try_recv().status, support::RecvStatus::Closed) << "exactly one message";
    // The expectations above do not stop the function, so a missing message has to be caught
    // before it is dereferenced.
    if (!got.message) return support::fail("no message");
    return std::move(*got.message);
  }
  std::string export_to_file(std::vector<std::string> paths) {
    const auto file = dir.path() / "out.zip";
    // O_TRUNC matters when a test exports twice: a shorter second archive must not keep the tail
    // of the first. The descriptor belongs to this function, which closes it once the worker is
    // done.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    FileLog log;
    auto r = export_into(fd, std::move(paths), log);
    ::close(fd);
    EXPECT_TRUE(r) << (r ? "" : r.error().display());
    // Success means one commit and no removal; a failed export is expected to show the reverse.
    EXPECT_EQ(log.commits, 1);
    EXPECT_EQ(log.removals, 0);
    return file_text(file);
  }

  // The save dialog answers `chosen` once released (at once unless held).
  void answer_dialog(std::filesystem::path chosen, bool hold = false) {
    // Guards `held` against a runner already at work. The lock inside the lambda is a separate
    // one, taken when the runner is called.
    std::lock_guard lock(mutex);
    held = hold;
    ui::set_program_runner_for_tests(
        [this, chosen](const std::vector<std::string>& argv) -> support::Result<ui::DialogRun> {
          std::unique_lock lock(mutex);
          runs.push_back(argv);
          // With `held` false the predicate passes at once. The time limit keeps a forgotten
          // release from blocking the run for good.
          cv.wait_for(lock, support::testing::kHangLimit, [&] { return !held; });
          // The path ends in a line break, which the page has to strip: a file name that kept it
          // would not match `chosen`.
          return ui::DialogRun{chosen.string() + "\n", 0};
        });
  }
  void release_dialog() {
    {
      // The flag changes under the mutex, so a runner between testing the predicate and going to
      // sleep cannot miss the wake-up that follows.
      std::lock_guard lock(mutex);
      held = false;
    }
    cv.notify_all();
  }
  void choose_export() {
    // Stands in for a tap in the multi-select menu. Replacing the keys makes index 0 mean the
    // export whatever the menu offered, and `changed` makes the next frame act on it.
    page->multi_menu_keys = {"multi-export"};
    page->multi_menu.selected = 0;
    page->multi_menu.changed = true;
    frame();
  }
  void until_exported() {
    // A request passes through two states: `export_paths` is set while the dialog is open,
    // `export_job` while the worker runs. Both must be empty, and the frames are what move the
    // page from one to the next. A failed ASSERT leaves this helper but not the test that called
    // it.
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      frame();
      return !page->export_job && !page->export_paths;
    }));
  }

  // The files in the export folder, sorted.
  std::vector<std::string> export_folder() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
  }

  // Separate from the harness's root with its charts, so a listing shows just what the export left
  // behind.
  support::testing::TempDir dir;
  // Counts finished charts. The jobs made by export_into() share this one counter, and it is not
  // reset between two exports in a test.
  std::shared_ptr<std::atomic<std::uint32_t>> progress = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::mutex mutex;
  std::condition_variable cv;
  bool held = false;
  // One argument list for each time the dialog program was started; an empty vector proves that no
  // dialog opened.
  std::vector<std::vector<std::string>> runs;
};

// The entries in selection order, each stored chart archive holding its files at its own
// top level, then the deflated manifest; every entry 0o100755 and dated by the start.
TEST_F(ExportTest, TheArchiveHoldsTheChartArchivesThenTheManifest) {
  add_chart("custom/a", "A");
  add_chart("download/7", "Seven", 7);
  // A nested folder must show up both as an entry of its own, "sub/", and as the path prefix of
  // its file.
  std::filesystem::create_directories(charts_dir() / "custom/a/sub");
  std::ofstream(charts_dir() / "custom/a/sub/extra.txt") << "x";
  const auto entries = read_back(export_to_file({"custom/a", "download/7"}));
  // Fatal, because the loop below indexes three entries.
  ASSERT_EQ(entries.size(), 3u);
  struct Want {
    const char* name;
    zip_uint16_t method;
  };
  const Want want[] = {
      {"custom/a.zip", ZIP_CM_STORE}, {"download/7.zip", ZIP_CM_STORE}, {"export.json", ZIP_CM_DEFLATE}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(entries[i].name, want[i].name);
    EXPECT_EQ(entries[i].method, want[i].method);
    EXPECT_EQ(entries[i].opsys, ZIP_OPSYS_UNIX);
    // A zip made on Unix keeps the file mode in the upper 16 bits of the external attributes.
    // 0100755 is a regular file with rwxr-xr-x, 0x81ED, so the field reads 0x81ED0000.
    EXPECT_EQ(entries[i].attributes, 0100755u << 16);
    EXPECT_EQ(entries[i].time, lib::export_dos_time(now));
  }
  EXPECT_EQ(entries[2].bytes, R"({"exported_at":"2025-03-01T08:15:30.123Z","version":"0.8.4"})");
  const auto inner = member_names(entries[0].bytes);
  EXPECT_THAT(inner, testing::UnorderedElementsAre("info.yml", "chart.json", "sub/", "sub/extra.txt"));
  EXPECT_THAT(member_names(entries[1].bytes), testing::UnorderedElementsAre("info.yml", "chart.json"));
  // Two charts count as two steps and the manifest as none. This has to be read before the next
  // export, which uses the same counter.
  EXPECT_EQ(progress->load(), 2u);

  EXPECT_EQ(read_back(export_to_file({})).size(), 1u) << "an empty selection holds only the manifest";
}

TEST_F(ExportTest, DatesOutsideTheZipRangeAndTheProposedName) {
  struct Case {
    support::UtcTime t;
    DosTime want;
  };
  const DosTime epoch{};
  // DOS time holds the year as seven bits from 1980, so 2107 is the last one, and seconds in steps
  // of two. For 2025-03-01 08:15:30 the year field is 45 and the seconds field 15. Times outside
  // the range fall back to the default value instead of wrapping around.
  for (const Case& c :
       {Case{support::UtcTime::from_civil(1979, 12, 31, 23, 59, 59), epoch},
        Case{support::UtcTime::from_civil(2108, 1, 1), epoch},
        Case{support::UtcTime::from_civil(2025, 3, 1, 8, 15, 30),
             DosTime{std::uint16_t((8 << 11) | (15 << 5) | 15), std::uint16_t((45 << 9) | (3 << 5) | 1)}}})
    EXPECT_EQ(lib::export_dos_time(c.t), c.want) << c.t.to_text();

  // The same fallback through the whole worker: a clock set before 1980 must still give a readable
  // archive.
  now = support::UtcTime::from_civil(1979, 6, 1);
  for (const auto& e : read_back(export_to_file({}))) EXPECT_EQ(e.time, epoch);

  // One name per second.
  const support::UtcTime a = support::UtcTime::from_civil(2025, 3, 1, 8, 15, 30, 1000);
  // The last argument is in nanoseconds, so `a` lies one microsecond and `b` 999 milliseconds
  // after second 30. Equal names show that the fraction is cut off, not rounded up to 31.
  const support::UtcTime b = support::UtcTime::from_civil(2025, 3, 1, 8, 15, 30, 999000000);
  EXPECT_EQ(lib::export_file_name(a), "tarvo-export-20250301-081530.zip");
  EXPECT_EQ(lib::export_file_name(b), lib::export_file_name(a));
  EXPECT_EQ(lib::export_file_name(support::UtcTime::from_civil(2025, 3, 1, 8, 15, 31)),
            "tarvo-export-20250301-081531.zip");
}

TEST_F(ExportTest, AFileThatCannotTakeTheArchiveIsRemovedAndNeverCommitted) {
  add_chart("custom/a", "A");
  // /dev/full opens normally but refuses written data with "no space left", so the failure arises
  // inside the worker and not at the open.
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  FileLog log;
  auto r = export_into(fd, {"custom/a"}, log);
  ::close(fd);
  EXPECT_FALSE(r);
  EXPECT_EQ(log.removals, 1);
  EXPECT_EQ(log.commits, 0);

  // The other kind of failure: the file is fine but the chart folder does not exist. A fresh log
  // keeps its counts apart from those above.
  FileLog missing;
  const int out = ::open((dir.path() / "m.zip").c_str(), O_RDWR | O_CREAT, 0644);
  auto gone = export_into(out, {"custom/nothing"}, missing);
  ::close(out);
  ASSERT_FALSE(gone);
  EXPECT_THAT(gone.error().display(), HasSubstr("custom/nothing"));
  EXPECT_EQ(missing.removals, 1);
  EXPECT_EQ(missing.commits, 0);
}

// From the page: the file chosen in the dialog gets the archive, the grid leaves
// multi-select; the proposed name carries the local time.
TEST_F(ExportTest, ThePageExportsTheSelectionIntoTheChosenFile) {
  add_chart("custom/a", "A");
  add_chart("download/7", "Seven", 7);
  build();
  settle();
  const auto chosen = dir.path() / "mine.zip";
  answer_dialog(chosen);
  // The reverse of the stored order, so the entries below prove that the archive follows the
  // selection and not the data record.
  page->grid().selection =
      std::vector<data::ChartRef>{{"download/7", std::nullopt}, {"custom/a", std::nullopt}};
  choose_export();
  until_exported();
  EXPECT_THAT(toast_texts(), ElementsAre("Exported"));
  EXPECT_FALSE(page->grid().selection);
  EXPECT_EQ(page->export_total, 2u);
  const auto entries = read_back(file_text(chosen));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "download/7.zip");
  EXPECT_EQ(entries[1].name, "custom/a.zip");
  ASSERT_EQ(runs.size(), 1u);
  std::string argv;
  // Joined into one string because the proposed name may be just a part of a longer argument.
  for (const auto& a : runs[0]) argv += a + " ";
  EXPECT_THAT(argv, HasSubstr("tarvo-export-20250301-081530.zip"));
  EXPECT_THAT(export_folder(), ElementsAre("mine.zip")) << "no temporary file left";
}

// A chart removed between the request and the worker: no file, not even the temporary
// one, the error shown, and the selection kept.
TEST_F(ExportTest, AChartRemovedBeforeTheWorkerRunsLeavesNoFile) {
  add_chart("custom/a", "A");
  build();
  settle();
  const auto chosen = dir.path() / "mine.zip";
  // Holding the dialog stops the request after the page has accepted it and before the worker
  // starts, which leaves a gap for deleting the folder.
  answer_dialog(chosen, /*hold=*/true);
  page->grid().selection = std::vector<data::ChartRef>{{"custom/a", std::nullopt}};
  choose_export();
  ASSERT_TRUE(page->export_paths);
  // The data record still lists the chart; just its folder is gone, so the worker is the one that
  // has to notice.
  std::filesystem::remove_all(charts_dir() / "custom/a");
  release_dialog();
  until_exported();
  EXPECT_THAT(dialog_message(), HasSubstr("custom/a"));
  EXPECT_THAT(export_folder(), IsEmpty());
  EXPECT_TRUE(page->grid().selection);
}

TEST_F(ExportTest, AMissingChartRefusesTheExportByName) {
  add_chart("custom/a", "A");
  build();
  settle();
  // A card with an id but neither a folder nor a record, as for a chart that was not downloaded.
  // Its reference is download/77, yet the message must give the name on the card.
  tarvo::charts_view::ChartEntry far;
  far.info.name = "Far Away";
  far.info.id = 77;
  // Has to follow settle(), since the list of cards does not exist before it is built.
  page->grid().cards->push_back(tarvo::charts_view::ChartCard::from_entry(far));
  // Installed although no dialog is expected: a dialog opened by mistake would be recorded in
  // `runs`.
  answer_dialog(dir.path() / "x.zip");
  page->grid().selection =
      std::vector<data::ChartRef>{{"custom/a", std::nullopt}, {"download/77", std::nullopt}};
  choose_export();
  EXPECT_EQ(dialog_message(), "Please download all charts before exporting. Missing: Far Away");
  EXPECT_FALSE(page->export_paths);
  EXPECT_TRUE(runs.empty()) << "no file dialog";
}

TEST_F(ExportTest, AWorkerThatCannotStartShowsTheErrorAndDropsTheFile) {
  add_chart("custom/a", "A");
  lib::LibraryEnv e = env();
  // Fails without running the function it was given, as when the system has no threads left. By
  // then the dialog has been answered, so the page has to clean up after a file that was already
  // chosen.
  e.start_thread = [](std::function<void()>) -> support::Result<void> {
    return support::fail("failed to spawn thread: no threads left");
  };
  build(std::move(e));
  settle();
  answer_dialog(dir.path() / "x.zip");
  page->grid().selection = std::vector<data::ChartRef>{{"custom/a", std::nullopt}};
  choose_export();
  until_exported();
  EXPECT_THAT(dialog_message(), HasSubstr("failed to spawn thread"));
  EXPECT_FALSE(page->export_job);
  EXPECT_THAT(export_folder(), IsEmpty());
}

// A worker that ends without a word (its channel closed) is reported as such.
TEST_F(ExportTest, AWorkerThatEndsWithoutAMessageIsReported) {
  add_chart("custom/a", "A");
  lib::LibraryEnv e = env();
  // Reports success but destroys the function together with the job and sender inside it. The page
  // then finds its channel closed with no message in it.
  e.start_thread = [](std::function<void()>) -> support::Result<void> { return {}; };  // never runs it
  build(std::move(e));
  settle();
  answer_dialog(dir.path() / "x.zip");
  page->grid().selection = std::vector<data::ChartRef>{{"custom/a", std::nullopt}};
  choose_export();
  until_exported();
  EXPECT_EQ(dialog_message(), "Export thread panicked");
  EXPECT_TRUE(page->grid().selection);
  EXPECT_THAT(export_folder(), IsEmpty());
}

// An archive made by the export, imported into a fresh data root, brings both charts; a
// second import skips the downloaded one by its name.
TEST_F(ExportTest, TheBatchImportReadsTheArchiveBack) {
  add_chart("custom/a", "A");
  add_chart("download/7", "Seven", 7);
  const auto archive = dir.path() / "round.zip";
  {
    // The temporary stream is closed at the end of this statement, so the whole archive is on disk
    // before the import opens it. It is a copy under its own name because export_to_file() reuses
    // out.zip.
    std::ofstream(archive, std::ios::binary) << export_to_file({"custom/a", "download/7"});
  }
  support::testing::TempDir fresh;
  tarvo::DataRoot root;
  root.set(fresh.path().string());
  std::filesystem::create_directories(fresh.path() / "tmp");
  platform::testing::FakeTempFiles temp(fresh.path() / "tmp");
  tarvo::scene::BatchImportOptions options;
  options.root = &root;
  options.temp_files = &temp;
  options.import.scan_rpe = {};
  // Runs one import and turns its messages into short texts: "I A" for chart A imported, "S Seven"
  // for Seven skipped.
  const auto walk = [&] {
    std::vector<std::string> out;
    auto [tx, rx] = support::channel<tarvo::scene::BatchItem>();
    auto r =
        tt::run_on(h.runtime, tarvo::scene::batch_import_charts(archive.string(), std::move(tx), options));
    EXPECT_TRUE(r) << (r ? "" : r.error().display());
    // The import has finished and its sender is gone, so the loop drains what is queued and stops
    // at the first try without a message.
    for (auto got = rx.try_recv(); got.message; got = rx.try_recv()) {
      if (auto* i = std::get_if<tarvo::scene::batch_item::Imported>(&*got.message))
        out.push_back("I " + i->chart.info.name);
      else
        out.push_back("S " + std::get<tarvo::scene::batch_item::Skipped>(*got.message).name);
    }
    return out;
  };
  EXPECT_THAT(walk(), ElementsAre("I A", "I Seven"));
  // Contains rather than ElementsAre: this pins the downloaded chart and leaves open what the
  // second import does with the custom one.
  EXPECT_THAT(walk(), testing::Contains("S Seven"));
}

}  // namespace
}  // namespace librarytest
