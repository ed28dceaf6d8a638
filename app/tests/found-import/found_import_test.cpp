/*
 * Imports found charts from a fake service into a temporary data root and then inspects the
 * folders on disk. Each archive is registered as a route, and the record pointing at it goes
 * through the import, which runs to its end on the fixture's runtime. The results are checked
 * twice, by the returned chart and path and by what the download folder holds. The list of charts
 * is shared by the whole process and decides whether anything is downloaded, so it is emptied
 * after each fixture test. Opening a folder's info.yml is tested apart, without the service.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "app/page/search.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "service/testing/service_scope.h"
#include "chart/info.h"
#include "common/temp_dir.h"
#include "engine/testing/zip_writer.h"
#include "support/runtime.h"

namespace stdfs = std::filesystem;
using app_test::folder_names;
using app_test::read_file;
using app_test::TempDir;
using app_test::write_file;
using engine::testing::ZipEntry;
using tarvo::testing::FakeAnswer;
using tarvo::testing::FakeService;
using tarvo::testing::run_on;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

support::UtcTime at(const char* text) { return support::must(support::UtcTime::from_text(text), "time"); }

class FoundImportTest : public testing::Test {
 protected:
  // The import writes below `root_`, so pointing it at the temporary folder is what makes
  // `downloads()` the place to look.
  FoundImportTest() : scope_(api_.service_config()) { root_.set(dir_.path().string()); }
  // A chart left in the shared list would make a later import of the same id return early without
  // downloading. The body runs before the members are destroyed, so `scope_` is still in place.
  ~FoundImportTest() override { tarvo::data::get_data_mut()->charts.clear(); }

  // The service's record of chart `id`, its archive served with `entries`.
  tarvo::client::Chart served(std::int32_t id, const std::vector<ZipEntry>& entries) {
    // The counter gives each archive its own path even when the id repeats: the first call for
    // chart 42 serves "/files/1-42.zip", the second "/files/2-42.zip".
    const std::string path = "/files/" + std::to_string(++served_) + "-" + std::to_string(id) + ".zip";
    api_.route("GET", path, FakeAnswer{200, engine::testing::write_zip(entries), "application/zip"});
    tarvo::client::Chart chart;
    chart.id = id;
    // The values differ from those in the test archives, so a check can tell which side a field
    // came from.
    chart.name = "Service Name";
    chart.file.url = api_.origin() + path;
    chart.uploader.id = 7;
    chart.created = at("2024-03-01T12:00:00Z");
    chart.updated = at("2024-04-01T12:00:00Z");
    chart.chart_updated = at("2024-05-01T12:00:00Z");
    return chart;
  }

  // Blocks until the import has finished, so callers can look at the disk at once. On success the
  // result pairs the chart's info with its local path, such as "download/42", which is relative to
  // data/charts.
  tarvo::page::search::FoundChartResult import(tarvo::client::Chart chart) {
    return run_on(rt_, tarvo::page::search::import_found_chart(std::move(chart), root_));
  }

  stdfs::path downloads() const { return dir_ / "data/charts/download"; }
  // Reads the file back from disk, so the checks cover what was written and not just what the
  // import returned.
  chart::ChartInfo info_in(const stdfs::path& folder) const {
    return support::must(chart::read_chart_info(read_file(folder / "info.yml")), "info.yml");
  }

  support::Runtime rt_;
  // Declared before `scope_`, which is built from its configuration. Members are destroyed in
  // reverse order, so the service also outlives the scope.
  FakeService api_;
  tarvo::testing::ServiceScope scope_;
  TempDir dir_;
  tarvo::DataRoot root_;
  int served_ = 0;
};

// The archive's own description is kept but for what the service knows better.
TEST_F(FoundImportTest, TheWrittenDescriptionCarriesTheServicesValues) {
  struct Case {
    const char* what;
    std::string yml;
  };
  // The first archive contradicts the service (id 999 against 42, uploader 5 against 7), the
  // second leaves those fields out, and the third needs decoding first. All three must end with
  // the same description.
  const std::vector<Case> cases = {
      {"other values",
       "id: 999\nuploader: 5\nname: Own\noffset: 0.25\ntags: [fast, hard]\n"
       "created: 2020-01-01T00:00:00Z\n"},
      {"none of them", "name: Own\noffset: 0.25\ntags: [fast, hard]\n"},
      {"UTF-16 with its mark", std::string("\xff\xfe", 2) +
                                   [] {
                                     // Follows each ASCII character with a zero byte, which is
                                     // UTF-16 in little-endian order, as the mark ff fe announces:
                                     // "n" becomes 6e 00.
                                     std::string wide;
                                     for (char ch :
                                          std::string("name: Own\noffset: 0.25\ntags: [fast, hard]\n"))
                                       wide += std::string{ch, '\0'};
                                     return wide;
                                   }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The id is 42 every time, so the second and third rounds also replace the folder of the round
    // before.
    auto result = import(served(42, {{"info.yml", c.yml}, {"chart.json", "{}"}}));
    ASSERT_TRUE(result) << result.error().one_line();
    EXPECT_EQ(result->first.id, 42);
    EXPECT_EQ(result->second, "download/42");
    const chart::ChartInfo info = info_in(downloads() / "42");
    EXPECT_EQ(info.id, 42);
    EXPECT_EQ(info.uploader, 7);
    EXPECT_EQ(info.created, at("2024-03-01T12:00:00Z"));
    EXPECT_EQ(info.updated, at("2024-04-01T12:00:00Z"));
    EXPECT_EQ(info.chart_updated, at("2024-05-01T12:00:00Z"));
    // Name, offset and tags stay the archive's own, although the service's record has a name too.
    EXPECT_EQ(info.name, "Own");
    // 0.25 is exact in binary, so comparing floats for equality holds here.
    EXPECT_EQ(info.offset, 0.25f);
    EXPECT_THAT(info.tags, ElementsAre("fast", "hard"));
    EXPECT_THAT(folder_names(downloads()), ElementsAre("42"));
  }
}

TEST_F(FoundImportTest, AChartAlreadyListedIsHandedOverWithoutADownload) {
  tarvo::data::LocalChart listed;
  // The match is by id alone. The listed chart lives under custom/, and that path is returned
  // instead of a download path.
  listed.info.id = 42;
  listed.local_path = "custom/abc";
  tarvo::data::get_data_mut()->charts.push_back(listed);
  auto chart = served(42, {{"info.yml", "name: X\n"}});
  auto result = import(chart);
  ASSERT_TRUE(result) << result.error().one_line();
  EXPECT_EQ(result->second, "custom/abc");
  // The archive is routed and could be fetched, so an empty request log shows that the early
  // return was taken.
  EXPECT_TRUE(api_.requests().empty());
  EXPECT_FALSE(stdfs::exists(downloads() / "42"));
}

// A second import replaces the folder whole; a failed one leaves it as it was, and no
// staging folder stays behind either way.
TEST_F(FoundImportTest, AnImportReplacesTheFolderWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string error;                // empty: succeeds
    std::vector<std::string> folder;  // download/42 afterwards
  };
  // Each failing archive also carries an entry that could have been unpacked. Finding old.json and
  // no new.json afterwards shows that nothing of it reached the folder.
  const std::vector<Case> cases = {
      {"a new archive", {{"info.yml", "name: New\n"}, {"new.json", "{}"}}, "", {"info.yml", "new.json"}},
      {"no description", {{"new.json", "{}"}}, "info.yml", {"info.yml", "old.json"}},
      {"a bad description",
       {{"info.yml", "name: [1, 2\n"}, {"new.json", "{}"}},
       "line",
       {"info.yml", "old.json"}},
      {"an entry leaving the folder",
       {{"info.yml", "name: New\n"}, {"../../escape.json", "{}"}},
       "invalid zip",
       {"info.yml", "old.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every round starts from the same old folder; otherwise the new.json left by the successful
    // first case would still be there in the next.
    stdfs::remove_all(downloads());
    stdfs::create_directories(downloads() / "42");
    write_file(downloads() / "42/info.yml", "name: Old\n");
    write_file(downloads() / "42/old.json", "{}");
    auto result = import(served(42, c.entries));
    EXPECT_EQ(bool(result), c.error.empty()) << (result ? "" : result.error().one_line());
    if (!result && !c.error.empty()) {
      EXPECT_THAT(result.error().one_line(), HasSubstr(c.error));
    }
    // After a success old.json must be gone: the new archive replaces the folder and is not merged
    // into it.
    EXPECT_EQ(folder_names(downloads() / "42"), c.folder);
    EXPECT_THAT(folder_names(downloads()), ElementsAre("42"));
    // Where "../../escape.json" would land depends on the folder it is unpacked from: from a
    // folder inside download/ it is data/charts, from download/ itself it is data. Both places are
    // checked.
    EXPECT_FALSE(stdfs::exists(dir_ / "data/charts/escape.json"));
    EXPECT_FALSE(stdfs::exists(dir_ / "data/escape.json"));
  }
}

TEST_F(FoundImportTest, FailuresBeforeTheFolderLeaveNothing) {
  // The archive is not there.
  auto chart = served(5, {});
  // No route exists for this path, so the download itself fails before there is anything to
  // unpack.
  chart.file.url = api_.origin() + "/files/missing.zip";
  EXPECT_FALSE(import(chart));
  EXPECT_TRUE(folder_names(downloads()).empty());

  // A file where the folder would go.
  stdfs::create_directories(downloads());
  // A plain file holds the name the chart's folder needs. The import must report that and leave
  // the file alone, not replace it as it would an old folder.
  write_file(downloads() / "6", "a file");
  auto blocked = import(served(6, {{"info.yml", "name: X\n"}}));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "not dir");
  EXPECT_THAT(folder_names(downloads()), ElementsAre("6"));
  EXPECT_EQ(read_file(downloads() / "6"), "a file");
}

TEST(OpenInfoYml, OpensTheFileInsideTheFolderOnly) {
  TempDir dir;
  write_file(dir / "info.yml", "name: X\n");
  auto file = tarvo::page::search::open_info_yml(dir.path());
  ASSERT_TRUE(file) << file.error().one_line();
  // The cap of 100 is well above the file's 8 bytes, so the whole text is read.
  EXPECT_EQ(support::must(platform::read_capped(file->get(), 100), "read"), "name: X\n");
  // A missing folder is reported as NotFound, so callers can tell it from other failures.
  EXPECT_TRUE(tarvo::page::search::open_info_yml(dir / "nowhere").error().is(support::ErrorKind::NotFound));
}

}  // namespace
