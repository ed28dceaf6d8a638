/*
 * Runs the batch import job on zip archives written to a temporary folder and checks what it
 * sends, what it prints to standard error and what it leaves under data/charts. The fixture owns
 * the data root, the runtime, the fake temporary files and the options pointing at them. Its
 * walk() runs the job to its end before reading the channel, so tests compare complete message
 * lists. Some tests put their own import function into the options to count calls, drop the
 * receiver halfway or measure memory, while the others go through the real import.
 */
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/scene/batch_import.h"
#include "service/testing/run.h"
#include "common/temp_dir.h"
#include "engine/testing/zip_writer.h"
#include "platform/testing/temp_files.h"
#include "support/runtime.h"

namespace stdfs = std::filesystem;
using app_test::folder_names;
using app_test::read_file;
using app_test::TempDir;
using app_test::write_file;
using engine::testing::ZipEntry;
using tarvo::scene::BatchImportOptions;
using tarvo::scene::BatchItem;
using tarvo::scene::ImportedChart;
using tarvo::scene::ImportOptions;
using tarvo::scene::OwnedFile;
using tarvo::testing::run_on;
using testing::ElementsAre;
using testing::HasSubstr;
namespace item = tarvo::scene::batch_item;

namespace {

// A chart archive the real import takes without reading a chart file: its description
// settles both warnings.
std::string chart_zip(const std::string& name) {
  // The name goes into the YAML unquoted, so callers must keep to plain words: a colon followed by
  // a space, for example, would change the description's structure.
  return engine::testing::write_zip({{"info.yml", "name: " + name +
                                                      "\nchart: chart.json\nuseRpe170Speed: false\n"
                                                      "useAttachUiFix: true\n"},
                                     {"chart.json", "{}"}});
}

// "I <local path> <name>" or "S <name>", per message.
std::string describe(const BatchItem& m) {
  // A message that is neither kind makes std::get throw std::bad_variant_access, so a new
  // alternative in BatchItem has to be handled here first.
  if (auto* i = std::get_if<item::Imported>(&m)) return "I " + i->chart.local_path + " " + i->chart.info.name;
  return "S " + std::get<item::Skipped>(m).name;
}

// Member order matters. temp_ is built from dir_, and options_ keeps the addresses of root_ and
// temp_, so it is declared last and destroyed first. The tmp folder itself is made in the
// constructor body, after temp_ exists.
class BatchImportTest : public testing::Test {
 protected:
  BatchImportTest() {
    root_.set(dir_.path().string());
    stdfs::create_directories(charts() / "download");
    stdfs::create_directories(dir_ / "tmp");
    options_.root = &root_;
    options_.temp_files = &temp_;
    options_.import.scan_rpe = {};
  }

  // The path is the same on each call, so a later archive takes the place of an earlier one. The
  // memory test relies on this name when it walks the file after its builder data is gone.
  std::string archive(const std::vector<ZipEntry>& entries) {
    const auto path = dir_ / "export.zip";
    write_file(path, engine::testing::write_zip(entries));
    return path.string();
  }

  // What one run left behind: the job's own result, its messages in the order they were sent, and
  // the text it printed.
  struct Outcome {
    support::Result<void> result;
    std::vector<std::string> messages;
    std::string err;  // the standard error output meanwhile
  };
  // The sender is moved into the job and nothing receives until the job has ended. The loop can
  // therefore take the first status other than a message as the end, and that status must be
  // Closed: any other would mean that some sender is still alive.
  Outcome walk(const std::string& path) {
    auto [tx, rx] = support::channel<BatchItem>();
    // GoogleTest allows one stderr capture at a time, so this call and GetCapturedStderr must stay
    // paired around the run with no early return between them.
    testing::internal::CaptureStderr();
    Outcome out{run_on(rt_, tarvo::scene::batch_import_charts(path, std::move(tx), options_)), {}, {}};
    out.err = testing::internal::GetCapturedStderr();
    for (;;) {
      auto got = rx.try_recv();
      if (got.status != support::RecvStatus::Message) {
        EXPECT_EQ(got.status, support::RecvStatus::Closed) << "the job's sender outlived it";
        break;
      }
      out.messages.push_back(describe(*got.message));
    }
    return out;
  }

  // Holds only because the constructor sets the data root to dir_ itself.
  stdfs::path charts() const { return dir_ / "data/charts"; }

  TempDir dir_;
  tarvo::DataRoot root_;
  support::Runtime rt_;
  platform::testing::FakeTempFiles temp_{dir_ / "tmp"};
  BatchImportOptions options_;
};

TEST_F(BatchImportTest, EntriesAreImportedSkippedOrLeftAlone) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::vector<std::string> messages;
    std::string err;
    std::vector<std::string> downloads;  // folders of data/charts/download afterwards
  };
  // The id is read as a number and the folder is named after it, so "+7" becomes 7, while "7x" is
  // refused as a whole. In the NUL case the explicit length 13 keeps the zero byte inside the
  // name: 7 for "custom/", then "a", the NUL and 4 for ".zip".
  const std::vector<Case> cases = {
      {"only the description", {{"export.json", "{}"}}, {}, "", {}},
      {"a signed id names its number",
       {{"download/+7.zip", chart_zip("Seven")}},
       {"I download/7 Seven"},
       "",
       {"7"}},
      {"a negative id", {{"download/-3.zip", chart_zip("Minus")}}, {"I download/-3 Minus"}, "", {"-3"}},
      {"an id that is no number",
       {{"download/abc.zip", chart_zip("A")}, {"download/7x.zip", chart_zip("B")}},
       {},
       "invalid batch import download id: abc.zip\ninvalid batch import download id: 7x.zip\n",
       {}},
      {"other folders, depths and extensions",
       {{"extra/x.zip", chart_zip("X")},
        {"x.zip", chart_zip("X")},
        {"a/b/c.zip", chart_zip("C")},
        {"custom/readme.txt", "hi"},
        {"custom/.zip", chart_zip("Dot")},
        {"custom/", ""}},
       {},
       "invalid batch import dir: extra\n",
       {}},
      {"names that are not safe are ignored",
       {{std::string("custom/a\0.zip", 13), chart_zip("Nul")}, {"../download/5.zip", chart_zip("Up")}},
       {},
       "",
       {}},
      {"in archive order",
       {{"export.json", "{}"}, {"download/2.zip", chart_zip("Two")}, {"download/1.zip", chart_zip("One")}},
       {"I download/2 Two", "I download/1 One"},
       "",
       {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one data folder, so it is emptied first; otherwise a chart from an earlier
    // case would show up in downloads, or be skipped as already present.
    stdfs::remove_all(charts() / "download");
    stdfs::create_directories(charts() / "download");
    auto out = walk(archive(c.entries));
    // Also holds for the cases with a bad id or folder: those entries are reported on standard
    // error and do not fail the job.
    ASSERT_TRUE(out.result) << out.result.error().one_line();
    EXPECT_EQ(out.messages, c.messages);
    EXPECT_EQ(out.err, c.err);
    // Import order shows in the messages and not here: the last case imports 2 before 1, yet
    // expects the folders as 1, 2.
    EXPECT_EQ(folder_names(charts() / "download"), c.downloads);
  }
}

// The folder for id 42 exists beforehand with a description of its own. The message must carry the
// name found there, "Already Here", and not "New" from the archive.
TEST_F(BatchImportTest, ADownloadedChartIsSkippedByTheNameOfItsDescription) {
  const auto kept = charts() / "download/42";
  stdfs::create_directories(kept);
  write_file(kept / "info.yml", "name: Already Here\n");
  write_file(kept / "chart.json", "old");
  auto out = walk(archive({{"download/42.zip", chart_zip("New")}}));
  ASSERT_TRUE(out.result) << out.result.error().one_line();
  EXPECT_THAT(out.messages, ElementsAre("S Already Here"));
  // Neither a new file nor new content may reach the existing folder, so both the listing and the
  // old chart text are checked.
  EXPECT_THAT(folder_names(kept), ElementsAre("chart.json", "info.yml"));
  EXPECT_EQ(read_file(kept / "chart.json"), "old");
}

TEST_F(BatchImportTest, TwoEntriesOfOneNameBecomeTwoCharts) {
  auto out = walk(archive({{"custom/a.zip", chart_zip("First")}, {"custom/a.zip", chart_zip("Second")}}));
  ASSERT_TRUE(out.result) << out.result.error().one_line();
  ASSERT_EQ(out.messages.size(), 2u);
  // MatchesRegex has to match the whole string, so the folder name may hold hexadecimal digits and
  // dashes alone. It cannot come from the entry's name, which is the same for both.
  EXPECT_THAT(out.messages[0], testing::MatchesRegex("I custom/[-0-9a-f]+ First"));
  EXPECT_THAT(out.messages[1], testing::MatchesRegex("I custom/[-0-9a-f]+ Second"));
  EXPECT_EQ(folder_names(charts() / "custom").size(), 2u);
}

// In each case the second entry is the damaged one. What came before it stays imported, and in the
// first case the good entry after it must not be reached.
TEST_F(BatchImportTest, AFailedChartEndsTheWalkUnderItsName) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::vector<std::string> messages;  // before the failure
    std::vector<std::string> downloads;
  };
  const std::vector<Case> cases = {
      {"a damaged custom archive",
       {{"custom/good.zip", chart_zip("Good")},
        {"custom/bad.zip", "not a zip"},
        {"custom/late.zip", chart_zip("L")}},
       {"I custom/"},
       {}},
      // The folder made for it is removed: it holds nothing of the player's.
      {"a damaged download",
       {{"download/1.zip", chart_zip("One")}, {"download/9.zip", "not a zip"}},
       {"I download/1 One"},
       {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears custom as well as download, since the first case leaves a chart in custom.
    stdfs::remove_all(charts());
    stdfs::create_directories(charts() / "download");
    auto out = walk(archive(c.entries));
    ASSERT_FALSE(out.result);
    // Drops the folder from the entry's name: in "custom/bad.zip" the slash is at 6, so the text
    // from 7 on is "bad.zip", which the error has to name.
    const std::string bad = c.entries[1].name.substr(c.entries[1].name.find('/') + 1);
    EXPECT_THAT(out.result.error().one_line(), HasSubstr("Batch import failed: " + bad));
    ASSERT_EQ(out.messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_THAT(out.messages[i], testing::StartsWith(c.messages[i]));
    EXPECT_EQ(folder_names(charts() / "download"), c.downloads);
  }
}

TEST_F(BatchImportTest, AMemberPastTheCapFailsWhileInflating) {
  // The cap is 1 MiB and the member unpacks to 4 MiB, so the limit is passed well before the end
  // of the data.
  options_.member_bytes = 1 << 20;
  int imports = 0;
  // A coroutine lambda keeps its captures in the closure and not in the coroutine frame, so the
  // closure and the counter must both outlive the awaitable. The counter shows that the import is
  // not called for the oversized member.
  options_.import_file = [&imports](OwnedFile,
                                    ImportOptions) -> asio::awaitable<support::Result<ImportedChart>> {
    ++imports;
    co_return ImportedChart{};
  };
  // Compressed to a few kilobytes; only inflating shows its size.
  auto out = walk(archive({{"custom/big.zip", std::string(4u << 20, 'z')}}));
  ASSERT_FALSE(out.result);
  EXPECT_EQ(out.result.error().message(), "file too large: custom/big.zip");
  EXPECT_EQ(imports, 0);
}

TEST_F(BatchImportTest, AMissingOrBrokenArchiveIsTheJobsError) {
  auto missing = walk((dir_ / "nowhere.zip").string());
  ASSERT_FALSE(missing.result);
  EXPECT_TRUE(missing.result.error().is(support::ErrorKind::NotFound)) << missing.result.error().one_line();

  // The file exists and can be read but is no archive, so this takes another path than the missing
  // file, and no message may be sent on the way.
  write_file(dir_ / "junk.zip", "PK junk");
  auto junk = walk((dir_ / "junk.zip").string());
  EXPECT_FALSE(junk.result);
  EXPECT_TRUE(junk.messages.empty());
}

TEST_F(BatchImportTest, ATemporaryFileThatCannotBeMadeEndsTheWalk) {
  // options_ holds the address of temp_, so a failure set now still reaches the job although the
  // options were filled in earlier.
  temp_.failure = "no space left";
  auto out = walk(archive({{"custom/a.zip", chart_zip("A")}}));
  ASSERT_FALSE(out.result);
  EXPECT_THAT(out.result.error().one_line(), HasSubstr("no space left"));
  EXPECT_TRUE(folder_names(charts() / "custom").empty());
}

// The receiver goes while the walk runs: the walk still ends, every message sent before
// that arrived, and the imports after it still happen.
TEST_F(BatchImportTest, AReceiverDroppedMidBatchLetsTheWalkEnd) {
  auto [tx, rx] = support::channel<BatchItem>();
  // State shared by the test body and the import function. The lambda holds a shared_ptr to it,
  // and the mutex covers the fields while imports run on the runtime.
  struct Shared {
    std::mutex mutex;
    std::optional<support::Receiver<BatchItem>> rx;
    std::vector<std::string> received;
    int imports = 0;
  };
  auto shared = std::make_shared<Shared>();
  shared->rx.emplace(std::move(rx));
  options_.import_file = [shared](OwnedFile,
                                  ImportOptions) -> asio::awaitable<support::Result<ImportedChart>> {
    std::lock_guard lock(shared->mutex);
    ++shared->imports;
    if (shared->rx) {
      // Each import first collects what earlier ones caused to be sent. Call 1 finds nothing, call
      // 2 finds message 1, and call 3 finds message 2 and then destroys the receiver. Messages 3
      // to 5 have nobody to read them, hence two received but five imports.
      for (auto got = shared->rx->try_recv(); got.status == support::RecvStatus::Message;
           got = shared->rx->try_recv())
        shared->received.push_back(describe(*got.message));
      if (shared->imports == 3) shared->rx.reset();
    }
    ImportedChart chart;
    // Named after the call count and not the entry, so the first entry, custom/0.zip, is reported
    // as custom/1.
    chart.chart.local_path = "custom/" + std::to_string(shared->imports);
    chart.chart.info.name = "n";
    co_return chart;
  };
  std::vector<ZipEntry> entries;
  // The content "x" is no chart archive; that does not matter because the replaced import never
  // reads the file.
  for (int i = 0; i < 5; ++i) entries.push_back({"custom/" + std::to_string(i) + ".zip", "x"});
  // walk() makes a channel of its own and reads it only afterwards, so this test runs the job
  // directly with the sender whose receiver it has handed over.
  auto result = run_on(rt_, tarvo::scene::batch_import_charts(archive(entries), std::move(tx), options_));
  ASSERT_TRUE(result) << result.error().one_line();
  EXPECT_EQ(shared->imports, 5);
  EXPECT_THAT(shared->received, ElementsAre("I custom/1 n", "I custom/2 n"));
}

// The main scene's start: the messages, then "closed" by the time the result shows.
TEST_F(BatchImportTest, TheStartedJobClosesItsChannelBeforeItsResult) {
  // The guard is kept to the end of the test because start() is called from the test body and not
  // through run_on.
  auto entered = rt_.enter();
  tarvo::scene::ChartBatchImport start(options_);
  auto job = start.start(archive({{"custom/a.zip", chart_zip("A")}, {"download/3.zip", chart_zip("B")}}), {});
  // Polls for at most about 4 seconds, 2000 rounds of 2 ms. peek leaves the result in place for
  // take() below.
  for (int i = 0; i < 2000 && !job.task.peek()->has_value(); ++i) usleep(2000);
  ASSERT_TRUE(job.task.peek()->has_value());
  std::vector<std::string> got;
  for (auto m = job.progress.try_recv(); m.status == support::RecvStatus::Message;
       m = job.progress.try_recv())
    got.push_back(describe(*m.message));
  // Checked after the result became visible: if the job published its result before letting go of
  // the sender, this could see an open channel.
  EXPECT_EQ(job.progress.try_recv().status, support::RecvStatus::Closed);
  ASSERT_EQ(got.size(), 2u);
  // The first message holds a generated folder name, so just the second has a fixed text to
  // compare.
  EXPECT_EQ(got[1], "I download/3 B");
  auto result = job.task.take();
  ASSERT_TRUE(result && *result);
}

// Reads one field of the process status in KiB. The caller passes the colon too, as in "VmRSS:";
// stoul then skips the blanks and stops before "kB". A field that is not found gives 0.
std::size_t resident_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stoul(line.substr(std::strlen(field)));
  return 0;
}

// A large export is streamed member by member, never held whole.
TEST_F(BatchImportTest, ALargeArchiveIsNeverReadWhole) {
  {
    // The inner scope frees the block and its copies before measuring starts. Four members of 16
    // MiB make 64 MiB, far above the growth allowed below.
    std::vector<ZipEntry> entries;
    std::string block(16u << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 13);
    for (int i = 0; i < 4; ++i) entries.push_back({"custom/" + std::to_string(i) + ".zip", block, 0});
    archive(entries);
  }
  // Hands freed heap pages back to the system. Left resident, they could be reused by the walk
  // without raising the peak, which would hide a whole-file read.
  malloc_trim(0);
  std::uint64_t seen = 0;
  options_.import_file = [&seen](OwnedFile file,
                                 ImportOptions) -> asio::awaitable<support::Result<ImportedChart>> {
    char buffer[1 << 16];
    // Drains the file in pieces of 64 KiB, so the test's own reading adds next to nothing to the
    // peak.
    for (ssize_t n; (n = ::read(file.get(), buffer, sizeof buffer)) > 0;) seen += std::uint64_t(n);
    ImportedChart chart;
    chart.chart.local_path = "custom/x";
    co_return chart;
  };
  // The peak is measured from here.
  {
    // On Linux, writing 5 here resets the peak resident size to the current one. The scope closes
    // the stream, which flushes the write before the first reading is taken.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
  }
  const std::size_t before = resident_kib("VmRSS:");
  auto out = walk((dir_ / "export.zip").string());
  const std::size_t peak = resident_kib("VmHWM:");
  ASSERT_TRUE(out.result) << out.result.error().one_line();
  // Proves that the members were really delivered in full, 4 times 16 MiB; a walk that skipped
  // data would also use little memory.
  EXPECT_EQ(seen, 64u << 20);
  EXPECT_EQ(out.messages.size(), 4u);
  // Growth must stay under 16384 KiB, the size of a single member. The std::min keeps the unsigned
  // subtraction from wrapping when the peak reads lower than the start: 30000 against 20000 gives
  // 10000, and 20000 against 30000 gives 0.
  EXPECT_LT(peak - std::min(peak, before), 16u << 10)
      << "peak " << peak << " KiB, before " << before << " KiB";
}

}  // namespace
