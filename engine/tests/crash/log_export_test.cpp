// The log export archive: which day files go in, the tail and the crash text, and the
// archive's entry attributes.

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log_export.h"
#include "log/log.h"
#include "log/testing/test_util.h"

using namespace tarvo_log;
using namespace std::chrono;
using testutil::TempDir;

namespace {

// Keeps the bytes along with the attributes, so a test can check both after the archive has been
// closed.
struct ZipEntry {
  std::string name;
  std::string bytes;
  zip_uint16_t method;
  zip_uint32_t attributes;
  zip_uint8_t opsys;
  zip_uint16_t dos_time, dos_date;
};

// Opens the finished file by its path, independent of the descriptor the export wrote through.
// Each entry is read whole before the next one.
std::vector<ZipEntry> read_zip(const std::filesystem::path& path) {
  std::vector<ZipEntry> out;
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  // A failure here is recorded and the null check below returns the empty list, which the callers'
  // size checks then reject.
  EXPECT_NE(z, nullptr) << "zip error " << error;
  if (z == nullptr) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    ZipEntry e{st.name, std::string(st.size, '\0'), st.comp_method, 0, 0, 0, 0};
    zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &e.opsys, &e.attributes);
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    zip_fread(f, e.bytes.data(), e.bytes.size());
    zip_fclose(f);
    std::tm tm{};
    time_t mt = st.mtime;
    localtime_r(&mt, &tm);
    // Rebuilds the packed date from broken-down time: seven bits of years since 1980, four bits of
    // month and five bits of day. tm_mon starts at 0, so one is added.
    e.dos_date = zip_uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    e.dos_time = zip_uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    out.push_back(std::move(e));
  }
  zip_close(z);
  return out;
}

// A time of day in the middle of the UTC day, which keeps the writer's date clear of midnight in
// most zones.
system_clock::time_point noon(sys_days day) { return system_clock::time_point(day + hours(12)); }

// A day's log as it reads in practice: many lines alike.
std::string day_text(int day) {
  // 40 lines that differ in little more than a number, about 550 bytes for a single-digit day, so
  // deflate clearly makes them smaller.
  std::string text;
  for (int i = 0; i < 40; ++i) text += fmt::format("day {} line {}\n", day, i);
  return text;
}

}  // namespace

TEST(ExportLogs, DayWindowTailAndCrashText) {
  TempDir dir;
  // The clock never moves, so everything the writer logs belongs to the file of the 15th.
  auto writer = LogWriter::open(dir.path() / "logs", [] { return noon(sys_days{2026y / 12 / 15}); });
  ASSERT_TRUE(writer);
  // Writes days 8 to 16 except two: the writer makes the 15th itself, and the 11th is made as a
  // folder.
  for (int d = 8; d <= 16; ++d)
    if (d != 15 && d != 11)
      testutil::write_file(dir.path() / "logs" / fmt::format("tarvo.2026-12-{:02}.log", d), day_text(d));
  for (const char* skipped :
       {"tarvo.notadate.log", "other.log", "xtarvo.2026-12-10.log", "tarvo.2026-12-10.txt"})
    testutil::write_file(dir.path() / "logs" / skipped, "no");
  std::filesystem::create_directory(dir.path() / "logs" / "tarvo.2026-12-11.log");
  // Not flushed here on purpose of the check below: the export has to bring this line into the day
  // file itself.
  ASSERT_TRUE((*writer)->write("just before export"));

  auto out = dir.path() / "export.zip";
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Seven days fit, the 9th to the 16th without the folder; together with the tail and the crash
  // text that makes nine entries.
  auto result = engine::export_logs(**writer, fd, "crash text", 2026y / 12 / 15);
  ASSERT_TRUE(result) << result.error().one_line();
  // Success must leave the descriptor closed, as the export owns it from the call on.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed

  auto entries = read_zip(out);
  // The day of 2026-12-11 is a folder here, which is skipped.
  ASSERT_EQ(entries.size(), 9u);
  std::vector<std::string> day_names;
  // Relies on the day files coming first in the archive; their order among themselves is left
  // open, hence the sort.
  for (std::size_t i = 0; i < 7; ++i) day_names.push_back(entries[i].name);
  std::sort(day_names.begin(), day_names.end());
  std::vector<std::string> expected;
  for (int d = 9; d <= 16; ++d)
    if (d != 11) expected.push_back(fmt::format("tarvo.2026-12-{:02}.log", d));
  EXPECT_EQ(day_names, expected);
  EXPECT_EQ(entries[7].name, "log-tail.txt");
  EXPECT_EQ(entries[8].name, "crash.txt");
  EXPECT_EQ(entries[7].bytes, "just before export\n");
  EXPECT_EQ(entries[8].bytes, "crash text");
  for (const ZipEntry& e : entries) {
    // Day logs shrink and are deflated; the tail and the crash text are a few bytes that
    // deflate would only grow, so they are stored.
    const bool tiny = e.name == "log-tail.txt" || e.name == "crash.txt" || e.name == "tarvo.2026-12-15.log";
    // The method is chosen by the result for each entry: the 19 bytes of the 15th are stored
    // although it is a day log like the others.
    EXPECT_EQ(e.method, tiny ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << e.name;
    EXPECT_EQ(e.opsys, ZIP_OPSYS_UNIX) << e.name;
    EXPECT_EQ(e.attributes >> 16, 0100644u) << e.name;
    // A fixed date, 33 in packed form, so the entries do not depend on when the export ran.
    EXPECT_EQ(e.dos_date, (0 << 9) | (1 << 5) | 1) << e.name;
    EXPECT_EQ(e.dos_time, 0) << e.name;
    if (e.name == "tarvo.2026-12-15.log") {
      EXPECT_EQ(e.bytes, "just before export\n");  // flushed before export
    } else if (e.name == "tarvo.2026-12-09.log") {
      EXPECT_EQ(e.bytes, day_text(9));
    }
  }
}

TEST(ExportLogs, NoDayFilesAndEmptyCrashText) {
  TempDir dir;
  // A writer dated 2020 and an export for 2026 leave no day file in the window, so only the two
  // text entries remain.
  auto writer = LogWriter::open(dir.path(), [] { return noon(sys_days{2020y / 1 / 1}); });
  ASSERT_TRUE(writer);
  auto out = dir.path() / "export.zip";
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_TRUE(engine::export_logs(**writer, fd, "", 2026y / 12 / 15));
  auto entries = read_zip(out);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "log-tail.txt");
  EXPECT_EQ(entries[1].name, "crash.txt");
  EXPECT_EQ(entries[1].bytes, "");
}

TEST(ExportLogs, ListingFailureClosesFile) {
  TempDir dir;
  auto writer = LogWriter::open(dir.path() / "logs");
  ASSERT_TRUE(writer);
  (*writer)->flush();
  // Takes the folder away under an open writer, which makes the listing fail while the descriptor
  // is still open.
  std::filesystem::remove_all(dir.path() / "logs");
  int fd = ::open((dir.path() / "export.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto result = engine::export_logs(**writer, fd, "x");
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error().one_line(), testing::HasSubstr("cannot list"));
  // Ownership passes even when the export fails, so the caller has nothing left to close.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

// Redaction gives the same text however the stream is cut into chunks.
TEST(Redactor, ReplacesEveryOccurrenceWhereverTheChunksEnd) {
  struct Case {
    std::vector<std::string> secrets;
    std::string text;
    std::string want;
  };
  // Matches do not overlap: in xabababab the search goes on after the first abab and finds the
  // second one, and in abcd the match of abc uses up the start of bcd.
  const std::vector<Case> cases = {
      {{"tok123"}, "a tok123 b tok123", "a <redacted> b <redacted>"},
      {{"abab"}, "xabababab", "x<redacted><redacted>"},
      {{"abc", "bcd"}, "abcd", "<redacted>d"},               // the one that starts first
      {{"ab", "abc"}, "abcx ab", "<redacted>x <redacted>"},  // of those, the longest
      {{"secret"}, "no secre", "no secre"},                  // a start cut off by the end stays
      {{"", "k"}, "kk", "<redacted><redacted>"},             // an empty text is skipped
      {{}, "as it was", "as it was"},
  };
  for (const Case& c : cases) {
    // From single bytes up to the whole text at once, so each secret is cut at every position
    // inside it. With ab and abc as secrets, a chunk that ends after ab cannot be decided until
    // the next byte or the end.
    for (std::size_t chunk = 1; chunk <= c.text.size(); ++chunk) {
      SCOPED_TRACE(c.text + " in chunks of " + std::to_string(chunk));
      engine::Redactor redactor(c.secrets);
      std::string out;
      for (std::size_t at = 0; at < c.text.size(); at += chunk)
        redactor.feed(std::string_view(c.text).substr(at, chunk), out);
      // Settles what is still held back: a complete ab at the end is replaced, while the
      // unfinished secre is written out as it is.
      redactor.finish(out);
      EXPECT_EQ(out, c.want);
      // Ready for the next stream.
      redactor.feed(c.text, out);
      redactor.finish(out);
      // Both calls append to out, so a second run adds the same result again. Anything kept from
      // the first stream would show up between the two.
      EXPECT_EQ(out, c.want + c.want);
    }
  }
}
