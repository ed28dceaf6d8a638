// The chart export thread: the archive in the chosen file, the target committed or removed,
// and the outcome (or a thread that ended without one) read from the channel.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/scene/song/export.h"
#include "engine/unzip.h"
#include "fixture.h"
#include "log/log.h"
#include "platform/fd.h"

namespace {

using namespace cftest;
using tarvo::scene::ExportOutcome;
using tarvo::scene::ExportTarget;

// The target slot's stand-in: a temporary file beside the chosen path, put in place by
// commit, deleted by remove; both counted.
struct StandIn {
  stdfs::path chosen;
  stdfs::path temp;
  // The callbacks hold their own share of both counters, so they stay valid wherever the target is
  // moved. They are atomic because the export runs on a thread of its own while the test reads
  // them.
  std::shared_ptr<std::atomic<int>> commits = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> removes = std::make_shared<std::atomic<int>>(0);

  // open_path redirects only the descriptor. Commit and remove still act on temp, so a test can
  // make writing fail without changing the rest of the target.
  ExportTarget target(const char* open_path = nullptr) const {
    const stdfs::path path = open_path ? stdfs::path(open_path) : temp;
    ExportTarget t;
    t.file = ::platform::UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    EXPECT_GE(t.file.get(), 0);
    // Paths are captured by copy, so the callback needs nothing from the StandIn it came from.
    t.commit = [commits = commits, temp = temp, chosen = chosen]() -> support::Result<void> {
      ++*commits;
      std::error_code ec;
      stdfs::rename(temp, chosen, ec);
      if (ec) return support::fail(ec.message());
      return {};
    };
    t.remove = [removes = removes, temp = temp]() -> support::Result<void> {
      ++*removes;
      std::error_code ec;
      // The error code is dropped and success returned. With /dev/full as the open path, temp was
      // never created and there is nothing to delete.
      stdfs::remove(temp, ec);
      return {};
    };
    return t;
  }
};

class Export : public ChartFiles {
 protected:
  ExportOutcome outcome_of(support::Receiver<ExportOutcome>& receiver) {
    std::optional<ExportOutcome> got;
    // An empty poll means that the export is still running. The lambda keeps the first outcome in
    // got, and a timeout yields the "no outcome" failure below instead of reading an empty
    // optional.
    EXPECT_TRUE(eventually([&] { return (got = tarvo::scene::poll_chart_export(receiver)).has_value(); }));
    return got ? std::move(*got) : ExportOutcome(support::fail("no outcome"));
  }
  support::testing::TempDir out;
  // Must stay declared after out, whose path it uses when members are initialised in order. Both
  // names lie in one directory, so the rename stays within one file system.
  StandIn stand_in{out / "My Chart.zip", out / ".My Chart.zip.part"};
};

TEST_F(Export, WritesTheChartFolderIntoTheChosenFile) {
  write_chart("custom/e", info_yml("e"));
  write_file(charts / "custom/e/extra/notes.txt", "notes");
  auto receiver = tarvo::scene::start_chart_export("custom/e", stand_in.target());
  const ExportOutcome outcome = outcome_of(receiver);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().one_line();
  EXPECT_EQ(*stand_in.commits, 1);
  EXPECT_EQ(*stand_in.removes, 0);
  EXPECT_FALSE(stdfs::exists(stand_in.temp));

  const std::string bytes = support::testing::read_file(stand_in.chosen);
  auto reader = engine::ext::ZipReader::open(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(reader.has_value()) << reader.error().one_line();
  // Names are relative to the chart folder, without "custom/e" in front, and the subfolder has an
  // entry of its own.
  std::vector<std::string> names;
  for (const auto& m : reader->members()) names.push_back(m.name);
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("info.yml", "song.wav", "chart.json", "extra/",
                                                     "extra/notes.txt"));
}

// A failed write, also one that only the final flush of a small archive meets, reaches the
// player; the target is removed and never committed.
TEST_F(Export, AFailedExportRemovesTheTargetAndReportsTheError) {
  write_file(charts / "custom/small/info.yml", "name: small\n");
  struct Case {
    const char* what;
    const char* local_path;
    const char* open_path;
    const char* cause;
  };
  // Opening /dev/full succeeds but writing to it reports a full device. The missing folder instead
  // fails while temp, already created by target, is waiting to be removed.
  const Case cases[] = {
      {"the final flush fails", "custom/small", "/dev/full", "cannot write archive"},
      {"no such chart folder", "custom/missing", nullptr, "cannot list"},
  };
  // Both cases share the fixture's counters, so they are zeroed in each pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *stand_in.commits = 0;
    *stand_in.removes = 0;
    auto receiver = tarvo::scene::start_chart_export(c.local_path, stand_in.target(c.open_path));
    const ExportOutcome outcome = outcome_of(receiver);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_THAT(outcome.error().display(), ::testing::HasSubstr(c.cause));
    EXPECT_EQ(*stand_in.commits, 0);
    EXPECT_EQ(*stand_in.removes, 1);
    EXPECT_FALSE(stdfs::exists(stand_in.chosen));
    EXPECT_FALSE(stdfs::exists(stand_in.temp));
  }
}

TEST(ExportChannel, ASenderGoneWithoutAMessageReadsAsAPanic) {
  auto [tx, rx] = support::channel<ExportOutcome>();
  EXPECT_FALSE(tarvo::scene::poll_chart_export(rx).has_value());
  {
    // Moving the sender into this scope destroys it at the closing brace, with nothing sent.
    auto gone = std::move(tx);
  }
  auto got = tarvo::scene::poll_chart_export(rx);
  ASSERT_TRUE(got.has_value());
  // The poll has an outcome, and that outcome is an error: the outer optional is filled, the inner
  // result failed.
  ASSERT_FALSE(got->has_value());
  EXPECT_EQ(got->error().message(), "Export thread panicked");
}

}  // namespace
