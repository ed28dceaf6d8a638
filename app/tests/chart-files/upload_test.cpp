// Packing a chart folder (names, folder entries, modes, dates, what is skipped) and the
// upload job's requests and rewritten description.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/client/model/user.h"
#include "app/scene/song/upload.h"
#include "engine/unzip.h"
#include "engine/zip.h"
#include "fixture.h"
#include "platform/fd.h"

namespace {

using namespace cftest;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Covers two stages of publishing a chart: packing its folder into an in-memory zip, then sending
// that archive and creating or updating the chart on the service. The packing tests build a tree
// on disk, call zip_dir_to_memory and read the result back, either through members() or straight
// from header bytes. The Upload tests route canned answers, run upload_chart to its end, then
// compare the recorded requests with the chart's description read back by info_at. The signed-in
// user lives in process-wide data, so the fixture sets it before a test and clears it afterwards.
struct Member {
  std::string name;
  // Includes the file type bits: 0100755 is a regular file, 040755 a directory.
  std::uint32_t mode;
  std::string bytes;
  bool operator==(const Member&) const = default;
};
// Used by the matchers when a comparison fails. The mode prints in octal, and the switch back to
// decimal keeps the byte count readable.
std::ostream& operator<<(std::ostream& os, const Member& m) {
  return os << m.name << " " << std::oct << m.mode << std::dec << " " << m.bytes.size() << " bytes";
}

std::vector<Member> members(const std::vector<std::uint8_t>& archive) {
  std::vector<Member> out;
  auto reader = engine::ext::ZipReader::open(archive);
  EXPECT_TRUE(reader.has_value());
  // EXPECT_TRUE only records the failure, so the function must leave before the reader is
  // dereferenced.
  if (!reader) return out;
  for (std::size_t i = 0; i < reader->members().size(); ++i) {
    const auto& m = reader->members()[i];
    std::string bytes;
    // The contents arrive in chunks, so the callback appends instead of assigning.
    EXPECT_TRUE(reader->read(i, 1 << 26, [&](std::span<const char> chunk) -> support::Result<void> {
      bytes.append(chunk.data(), chunk.size());
      return {};
    }));
    out.push_back({m.name, m.unix_mode, bytes});
  }
  return out;
}

TEST(ZipDir, PacksTheTreeBelowTheFolder) {
  support::testing::TempDir dir;
  const stdfs::path root = dir / "chart";
  stdfs::create_directories(root);
  // A folder with nothing in it still gives a readable archive, with no members, and is not an
  // error.
  auto empty = engine::ext::zip_dir_to_memory(root);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(members(*empty).empty());

  write_file(root / "info.yml", "name: x");
  write_file(root / "sub" / "deep" / "a.txt", "aaa");
  stdfs::create_directories(root / "hollow");
  // Neither file nor folder: skipped, not packed as empty folders.
  stdfs::create_symlink(root / "info.yml", root / "link-to-file");
  stdfs::create_directory_symlink(root / "sub", root / "link-to-dir");
  // Opening a FIFO for reading blocks until a writer appears, so a packer that opened it to look
  // inside would hang here.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);

  auto packed = engine::ext::zip_dir_to_memory(root);
  ASSERT_TRUE(packed.has_value());
  const auto got = members(*packed);
  // Names are relative to the packed folder, and folder names end in a slash. Siblings may come in
  // whatever order the directory lists them, so only the set is compared here.
  EXPECT_THAT(got,
              UnorderedElementsAre(Member{"info.yml", 0100755, "name: x"}, Member{"sub/", 040755, ""},
                                   Member{"sub/deep/", 040755, ""}, Member{"sub/deep/a.txt", 0100755, "aaa"},
                                   Member{"hollow/", 040755, ""}));
  // A folder comes before what it holds.
  auto at = [&](const std::string& name) {
    // A missing name gives got.size(), so a comparison below fails instead of reading past the
    // end.
    return std::find_if(got.begin(), got.end(), [&](const Member& m) { return m.name == name; }) -
           got.begin();
  };
  EXPECT_LT(at("sub/"), at("sub/deep/"));
  EXPECT_LT(at("sub/deep/"), at("sub/deep/a.txt"));
}

// The DOS date and time of the only entry, from its local header.
std::pair<std::uint16_t, std::uint16_t> dos_stamp(const std::vector<std::uint8_t>& archive) {
  // Zip header fields are little-endian; at() throws if the archive is too short to hold them.
  auto u16 = [&](std::size_t at) { return std::uint16_t(archive.at(at) | (archive.at(at + 1) << 8)); };
  // The local header stores the time at offset 10 and the date at 12, so the pair is read back to
  // front to give date, time.
  return {u16(12), u16(10)};
}

TEST(ZipDir, DatesEntriesInLocalTimeAndClampsThoseBefore1980) {
  support::testing::TempDir dir;
  const stdfs::path root = dir / "chart";
  write_file(root / "old.txt", "x");
  struct Case {
    std::time_t when;
    std::pair<std::uint16_t, std::uint16_t> want;  // date, time
  };
  // Broken-down time counts years from 1900 and months from 0, so 6 is July. With tm_isdst at -1,
  // mktime itself works out whether summer time applies, and the expected stamp holds in whatever
  // time zone the test runs.
  std::tm noon{};
  noon.tm_year = 2023 - 1900;
  noon.tm_mon = 6;
  noon.tm_mday = 14;
  noon.tm_hour = 12;
  noon.tm_min = 30;
  noon.tm_sec = 10;
  noon.tm_isdst = -1;
  // A DOS date packs year minus 1980, month and day: 2023 gives 43 << 9. A DOS time stores seconds
  // halved, so 10 becomes 5. Earlier dates cannot be expressed and become 1 January 1980 at
  // midnight, (1 << 5) | 1. The first case lies over a year before 1980 UTC, so no zone offset can
  // lift it into range.
  const Case cases[] = {
      {315'532'799 - 86'400 * 365, {(1 << 5) | 1, 0}},  // 1979
      {0, {(1 << 5) | 1, 0}},                           // 1970
      {std::mktime(&noon),
       {std::uint16_t((43 << 9) | (7 << 5) | 14), std::uint16_t((12 << 11) | (30 << 5) | 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const timespec times[2] = {{c.when, 0}, {c.when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "old.txt").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    auto packed = engine::ext::zip_dir_to_memory(root);
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(dos_stamp(*packed), c.want);
  }
}

// Routes a successful archive upload for each test, so a test adds just the answer to the second
// request, or replaces this one to make the job fail.
class Upload : public ChartFiles {
 protected:
  void SetUp() override {
    ChartFiles::SetUp();
    tarvo::client::User me;
    me.id = 42;
    me.name = "uploader";
    tarvo::data::get_data_mut()->me = me;
    api.route("POST", std::string(kApi) + "/upload/chart.zip", closing(200, R"({"id":"file-1"})"));
  }
  void TearDown() override { tarvo::data::get_data_mut()->me.reset(); }
};

TEST_F(Upload, ANewChartIsCreatedAndGetsTheServicesIdentity) {
  write_chart("custom/new", info_yml("Fresh"));
  api.route("POST", std::string(kApi) + "/chart/upload",
            closing(200, R"({"id":77,"created":"2024-05-01T10:00:00Z"})"));
  // Without an id and a creation time the job takes the creating path, a POST.
  auto brief = run(tarvo::scene::upload_chart("custom/new", std::nullopt, std::nullopt));
  ASSERT_TRUE(brief.has_value()) << brief.error().one_line();

  const auto archive = api.requests_to(std::string(kApi) + "/upload/chart.zip");
  ASSERT_EQ(archive.size(), 1u);
  const std::vector<std::uint8_t> bytes(archive[0].body.begin(), archive[0].body.end());
  std::vector<std::string> names;
  for (const auto& m : members(bytes)) names.push_back(m.name);
  EXPECT_THAT(names, UnorderedElementsAre("info.yml", "song.wav", "chart.json"));
  const auto created = api.requests_to(std::string(kApi) + "/chart/upload");
  ASSERT_EQ(created.size(), 1u);
  // The id from the archive upload's answer is what links the second request to the stored file.
  EXPECT_EQ(created[0].body, R"({"file":"file-1"})");

  const chart::ChartInfo info = info_at("custom/new");
  const auto when = support::UtcTime::parse_service("2024-05-01T10:00:00Z");
  ASSERT_TRUE(when.has_value());
  EXPECT_EQ(info.id, 77);
  EXPECT_EQ(info.uploader, 42);
  EXPECT_EQ(info.created, *when);
  // The answer to a creation carries a single time, which fills all three fields.
  EXPECT_EQ(info.updated, *when);
  EXPECT_EQ(info.chart_updated, *when);
  EXPECT_EQ(info.name, "Fresh");
  EXPECT_EQ(*brief, tarvo::data::BriefChartInfo::from_chart_info(info));
}

TEST_F(Upload, AnUpdateKeepsTheIdentityAndChangesOnlyTheUpdateTimes) {
  write_chart(
      "download/77",
      info_yml("Known",
               "id: 77\nuploader: 42\ncreated: 2024-03-01T12:00:00Z\nupdated: 2024-03-02T12:00:00Z\n"));
  // The two times differ by one second, so mixing up the two fields would show.
  api.route("PATCH", std::string(kApi) + "/chart/77",
            closing(200, R"({"updated":"2024-06-01T08:00:00Z","chartUpdated":"2024-06-01T08:00:01Z"})"));
  const auto created = support::UtcTime::parse_service("2024-03-01T12:00:00Z");
  ASSERT_TRUE(created.has_value());
  auto brief = run(tarvo::scene::upload_chart("download/77", 77, *created));
  ASSERT_TRUE(brief.has_value()) << brief.error().one_line();

  const auto patch = api.requests_to(std::string(kApi) + "/chart/77");
  ASSERT_EQ(patch.size(), 1u);
  EXPECT_EQ(patch[0].method, "PATCH");
  // The creation time passed in by the caller is sent back to the service beside the new file's
  // id.
  EXPECT_EQ(patch[0].body, R"({"created":"2024-03-01T12:00:00Z","file":"file-1"})");
  const chart::ChartInfo info = info_at("download/77");
  EXPECT_EQ(info.id, 77);
  EXPECT_EQ(info.uploader, 42);
  EXPECT_EQ(info.created, *created);
  EXPECT_EQ(info.updated, *support::UtcTime::parse_service("2024-06-01T08:00:00Z"));
  EXPECT_EQ(info.chart_updated, *support::UtcTime::parse_service("2024-06-01T08:00:01Z"));
  EXPECT_EQ(brief->chart_updated, info.chart_updated);
}

TEST_F(Upload, FailuresEndTheJob) {
  write_chart("download/78", info_yml("Known", "id: 78\n"));
  // An update without its creation time sends nothing at all.
  auto no_created = run(tarvo::scene::upload_chart("download/78", 78, std::nullopt));
  ASSERT_FALSE(no_created.has_value());
  EXPECT_EQ(no_created.error().message(), "chart has no creation time");
  EXPECT_TRUE(api.requests().empty());

  // Takes the place of the success routed in SetUp.
  api.route("POST", std::string(kApi) + "/upload/chart.zip", closing(500, R"({"error":"full"})"));
  // No id is passed although the description has one, so this is the creating path and it stops at
  // its first request.
  auto refused = run(tarvo::scene::upload_chart("download/78", std::nullopt, std::nullopt));
  ASSERT_FALSE(refused.has_value());
  // message() holds just the fixed headline; the service's own reason appears in display().
  EXPECT_EQ(refused.error().message(), "Failed to upload beatmap.");
  EXPECT_THAT(refused.error().display(), ::testing::HasSubstr("full"));
  EXPECT_EQ(info_at("download/78").id, 78) << "the description is left as it was";
}

}  // namespace
