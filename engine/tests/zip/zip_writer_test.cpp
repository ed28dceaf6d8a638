// The zip writer: entries read back with their method, attributes and DOS times, sources
// read only when their entry is written, both outputs, archives larger than the file
// buffer, errors of sources and outputs, and the names an entry cannot have.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/zip_read_back.h"
#include "engine/unzip.h"
#include "engine/zip.h"
#include "platform/fd.h"
#include "support/utf8.h"
#include "support/testing/temp_dir.h"

using engine::ext::DosTime;
using engine::ext::ZipEntryOptions;
using engine::ext::ZipMethod;
using engine::ext::ZipSource;
using engine::ext::ZipWriter;
using ::testing::ElementsAre;

namespace {

using ReadEntry = engine::testing::ZipReadEntry;

auto read_back(const auto& archive) { return engine::testing::zip_read_back(archive); }

// An ASSERT in here returns from this helper only; the test that called it records the failure and
// runs on.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  ::platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_GE(fd.get(), 0);
  // Expects a single write to take all the bytes; a short write counts as a failure.
  ASSERT_EQ(::write(fd.get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

// Rewinds first, because a descriptor that was just written to stands at its end. The position is
// moved again by the reading, so a test that checks it must do so before calling this.
std::vector<std::uint8_t> file_bytes(int fd) {
  ::lseek(fd, 0, SEEK_SET);
  // The cap is 256 MiB, far above the archives written here.
  auto bytes = ::platform::read_capped_bytes(fd, 1 << 28);
  // EXPECT, as ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// The time packs the hour from bit 11, the minute from bit 5 and half the seconds; the date packs
// the years since 1980 from bit 9, the month from bit 5 and the day. So 31 seconds become 15,
// which reads back as 30, and 2024 becomes 44. Seven bits hold the year, which makes 1980 + 127 =
// 2107 the last one.
TEST(DosTime, ConvertsAndClampsToTheFormatsRange) {
  struct Case {
    int year, month, day, hour, min, sec;
    DosTime want;
  };
  // Midnight on 1 January 1980. Dates on both sides of the range give this value: 2108 falls back
  // to it too and is not held at the end of 2107, and the last second of 1979 loses its clock
  // time.
  const DosTime epoch{0, (1 << 5) | 1};
  const Case cases[] = {
      {2024, 3, 9, 13, 45, 31,
       DosTime{std::uint16_t((13 << 11) | (45 << 5) | 15), std::uint16_t((44 << 9) | (3 << 5) | 9)}},
      {1980, 1, 1, 0, 0, 0, epoch},
      {2107, 12, 31, 23, 59, 58,
       DosTime{std::uint16_t((23 << 11) | (59 << 5) | 29), std::uint16_t((127 << 9) | (12 << 5) | 31)}},
      {1979, 12, 31, 23, 59, 59, epoch},
      {1970, 1, 1, 0, 0, 0, epoch},
      {2108, 1, 1, 0, 0, 0, epoch},
  };
  for (const Case& c : cases) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.min;
    tm.tm_sec = c.sec;
    EXPECT_EQ(engine::ext::dos_time(tm), c.want) << c.year << "-" << c.month << "-" << c.day;
  }
}

// The three entries differ in method, mode and time, so an option leaking from one entry to the
// next would show.
TEST(ZipWriter, WritesEachEntryWithItsMethodAttributesAndTime) {
  const std::string text(5000, 'a');
  ZipEntryOptions stored;
  stored.method = ZipMethod::Stored;
  stored.unix_mode = 0600;
  // 15 June 2010, 10:20:10; the 5 stands for ten seconds.
  stored.time = DosTime{std::uint16_t((10 << 11) | (20 << 5) | 5), std::uint16_t((30 << 9) | (6 << 5) | 15)};
  ZipEntryOptions deflated;
  deflated.method = ZipMethod::Deflate;
  deflated.level = 9;
  deflated.unix_mode = 0755;
  ZipEntryOptions folder;
  // The modes given here are permission bits alone. The writer adds the file type: 0600 reads back
  // as 0100600, and this 0750 as 040750.
  folder.unix_mode = 0750;

  auto writer = ZipWriter::to_memory();
  ASSERT_TRUE(writer.has_value());
  ASSERT_TRUE(writer->add_file("raw.bin", stored, ZipWriter::bytes_source("stored bytes")).has_value());
  ASSERT_TRUE(writer->add_dir("sub", folder).has_value());
  ASSERT_TRUE(writer->add_file("sub/packed.txt", deflated, ZipWriter::bytes_source(text)).has_value());
  ASSERT_TRUE(writer->finish().has_value());
  // Taken after finish, which is what writes the entries.
  const auto bytes = writer->take_bytes();

  const auto entries = read_back(bytes);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "raw.bin");
  EXPECT_EQ(entries[0].bytes, "stored bytes");
  EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
  EXPECT_EQ(entries[0].opsys, ZIP_OPSYS_UNIX);
  // The upper 16 bits of the external attributes hold the Unix mode when the entry's system is
  // Unix.
  EXPECT_EQ(entries[0].attributes >> 16, 0100600u);
  EXPECT_EQ(entries[0].time, stored.time);

  // Added as "sub"; the writer appends the slash that marks a folder.
  EXPECT_EQ(entries[1].name, "sub/");
  EXPECT_EQ(entries[1].attributes >> 16, 040750u);
  // No time was set in the options, so the entry carries the default one rather than the current
  // time.
  EXPECT_EQ(entries[1].time, DosTime{});

  EXPECT_EQ(entries[2].name, "sub/packed.txt");
  EXPECT_EQ(entries[2].bytes, text);
  EXPECT_EQ(entries[2].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries[2].attributes >> 16, 0100755u);

  // The engine's own reader sees the same names, folder flag and modes.
  auto reader = engine::ext::ZipReader::open(bytes);
  ASSERT_TRUE(reader.has_value());
  ASSERT_EQ(reader->members().size(), 3u);
  EXPECT_TRUE(reader->members()[1].folder);
  EXPECT_EQ(reader->members()[2].unix_mode, 0100755u);
}

// Deflate is asked for each entry here; what the entry holds decides how it is written.
TEST(ZipWriter, StoresEntriesThatDeflateWouldNotShrink) {
  // A fixed seed gives the same bytes on each run, so the choice between storing and deflating
  // cannot vary.
  std::mt19937 rng(11);
  auto noise = [&](std::size_t n) {
    std::string out(n, '\0');
    for (char& c : out) c = char(rng());
    return out;
  };
  // Runs of noise and zeros in turn, 400 of each pair.
  auto sparse = [&](std::size_t random, std::size_t zeros) {
    std::string out;
    for (int i = 0; i < 400; ++i) out += noise(random) + std::string(zeros, '\0');
    return out;
  };
  std::string text;
  while (text.size() < 300000) text += "{\"startTime\":[" + std::to_string(rng() % 500) + ",0,1]},";
  struct Case {
    std::string name;
    std::string bytes;
    zip_uint16_t method;
  };
  // nearly.bin can shrink by about 1.5 %, under the 3 % line, and padded.bin by about 10 %.
  // headed.ogg opens with 8192 spaces, so judging by its first 8 KiB alone would pick deflate for
  // a megabyte of noise. The empty entry has nothing to judge and keeps the method asked for.
  const Case cases[] = {
      {"music.ogg", noise(3 << 20), ZIP_CM_STORE},
      {"small.png", noise(3000), ZIP_CM_STORE},
      {"tiny.txt", "tiny", ZIP_CM_STORE},  // deflate's own framing outweighs four bytes
      {"chart.json", text, ZIP_CM_DEFLATE},
      // Gains under 3 % are not worth deflating; a tenth of zeros is.
      {"nearly.bin", sparse(985, 15), ZIP_CM_STORE},
      {"padded.bin", sparse(900, 100), ZIP_CM_DEFLATE},
      // The sample reaches past a compressible start.
      {"headed.ogg", std::string(8192, ' ') + noise(1 << 20), ZIP_CM_STORE},
      {"empty.txt", "", ZIP_CM_DEFLATE},
  };
  support::testing::TempDir dir;
  for (const Case& c : cases) write_file(dir / c.name, c.bytes);
  auto memory = ZipWriter::to_memory();
  ASSERT_TRUE(memory.has_value());
  auto from_files = ZipWriter::to_memory();
  ASSERT_TRUE(from_files.has_value());
  // Both writers get the same names, options and order, which the comparison of the whole archives
  // below depends on.
  for (const Case& c : cases) {
    ASSERT_TRUE(memory->add_file(c.name, {}, ZipWriter::bytes_source(c.bytes)).has_value());
    ASSERT_TRUE(from_files->add_file(c.name, {}, ZipWriter::file_source(dir / c.name)).has_value());
  }
  ASSERT_TRUE(memory->finish().has_value());
  ASSERT_TRUE(from_files->finish().has_value());
  const auto archive = memory->take_bytes();
  // Files and bytes are sampled alike.
  EXPECT_EQ(from_files->take_bytes(), archive);

  // Read back through libzip, which checks each entry's CRC and sizes as it reads.
  const auto entries = read_back(archive);
  ASSERT_EQ(entries.size(), std::size(cases));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(entries[i].name, cases[i].name);
    EXPECT_EQ(entries[i].method, cases[i].method);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of noise.
    EXPECT_TRUE(entries[i].bytes == cases[i].bytes);
  }
  // And by the engine's own reader.
  auto reader = engine::ext::ZipReader::open(archive);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  ASSERT_EQ(reader->members().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string bytes;
    // The cap of 16 MiB lies above the largest case, 3 MiB, so it plays no part here.
    auto read = reader->read(i, 1 << 24, [&](std::span<const char> piece) -> support::Result<void> {
      bytes.append(piece.data(), piece.size());
      return {};
    });
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_TRUE(bytes == cases[i].bytes) << cases[i].name;
  }
}

// Records when the writer opens and reads it.
class RecordingSource final : public ZipSource {
 public:
  // The log is shared between the sources and the test, which puts their events into one order.
  RecordingSource(std::string name, std::string bytes, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), bytes_(std::move(bytes)), log_(std::move(log)) {}
  support::Result<void> open() override {
    log_->push_back("open " + name_);
    return {};
  }
  std::optional<std::uint64_t> size() const override { return bytes_.size(); }
  support::Result<std::size_t> read(std::span<char> buffer) override {
    // Becomes 0 once at_ reaches the end, also for an empty source; a read of 0 bytes is how the
    // end is signalled.
    const std::size_t n = std::min(buffer.size(), bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, buffer.data());
    at_ += n;
    // Logged on each read that finds the end, so the exact list in the test also requires that the
    // writer stops after the first one.
    if (n == 0) log_->push_back("end " + name_);
    return n;
  }

 private:
  std::string name_, bytes_;
  std::size_t at_ = 0;
  // Shared ownership, since the writer owns the sources and may destroy them before the test looks
  // at the log.
  std::shared_ptr<std::vector<std::string>> log_;
};

TEST(ZipWriter, ReadsASourceOnlyWhenItsEntryIsWritten) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto writer = ZipWriter::to_memory();
  ASSERT_TRUE(writer.has_value());
  ASSERT_TRUE(writer->add_file("a", {}, std::make_unique<RecordingSource>("a", "first", log)).has_value());
  ASSERT_TRUE(writer->add_file("b", {}, std::make_unique<RecordingSource>("b", "second", log)).has_value());
  // Adding an entry does not even open its source; the work waits for finish.
  EXPECT_TRUE(log->empty());
  ASSERT_TRUE(writer->finish().has_value());
  // "b" is opened only after "a" has ended, so sources are not held open side by side. With many
  // files added, that keeps the number of open descriptors low.
  EXPECT_THAT(*log, ElementsAre("open a", "end a", "open b", "end b"));
}

// The file output patches each local header after its data: with entries past the 8 KiB
// buffer the patches land outside the buffered window.
TEST(ZipWriter, FileOutputMatchesMemoryOutputBeyondItsBuffer) {
  std::mt19937 rng(3);
  // 20000 bytes, well over twice the 8 KiB buffer, and noise so that deflate cannot bring them
  // under it.
  std::string noise(20000, '\0');
  for (char& c : noise) c = char(rng());
  // One function fills both writers, so the two archives can differ only through their outputs.
  auto fill = [&](ZipWriter& w) {
    ZipEntryOptions stored;
    stored.method = ZipMethod::Stored;
    ASSERT_TRUE(w.add_file("noise.bin", stored, ZipWriter::bytes_source(noise)).has_value());
    ASSERT_TRUE(w.add_file("small.txt", {}, ZipWriter::bytes_source("tiny")).has_value());
    // Dropping seven bytes gives this entry a size and content of its own, so it cannot be
    // mistaken for the first.
    ASSERT_TRUE(w.add_file("noise2.bin", {}, ZipWriter::bytes_source(noise.substr(7))).has_value());
    ASSERT_TRUE(w.finish().has_value());
  };
  auto memory = ZipWriter::to_memory();
  ASSERT_TRUE(memory.has_value());
  fill(*memory);
  const auto expected = memory->take_bytes();

  support::testing::TempDir dir;
  ::platform::UniqueFd fd(::open((dir / "out.zip").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_GE(fd.get(), 0);
  // The archive starts where the descriptor stands.
  ASSERT_EQ(::write(fd.get(), "HEAD", 4), 4);
  // The writer gets the bare descriptor, while fd keeps owning it.
  auto file = ZipWriter::to_file(fd.get());
  ASSERT_TRUE(file.has_value());
  fill(*file);
  // Patching headers moves backwards in the file, so the writer has to leave the position at the
  // archive's end for the caller to write on. Checked before file_bytes, which moves it.
  EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), off_t(4 + expected.size()));
  auto written = file_bytes(fd.get());
  ASSERT_EQ(written.size(), 4 + expected.size());
  EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "HEAD");
  // Equal bytes also mean that the offsets stored in the archive count from its own start, not
  // from the start of the file: the four bytes of "HEAD" do not shift them.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + 4));

  const auto entries = read_back(expected);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].bytes, noise);
  EXPECT_EQ(entries[1].bytes, "tiny");
  EXPECT_EQ(entries[2].bytes, noise.substr(7));
}

// A memory archive is made room for once, from its sources' sizes: growing it step by
// step would double its capacity and copy it on the way.
TEST(ZipWriter, AMemoryArchiveHoldsLittleMoreRoomThanItsBytes) {
  std::mt19937 rng(5);
  struct Case {
    std::size_t stored, deflated;
  };
  // The bound for the first case is 3145728 + 1048576 bytes of data, 157286 for the deflate worst
  // case and 4096 for headers, 4355686 in all. Doubling on the way could end far above that. The
  // cases with a zero cover an archive of only one kind, beside an empty entry.
  for (const Case& c : {Case{3 << 20, 1 << 20}, Case{5 << 20, 0}, Case{0, 2 << 20}, Case{1500000, 700000}}) {
    SCOPED_TRACE(c.stored + c.deflated);
    std::string stored_bytes(c.stored, '\0'), deflated_bytes(c.deflated, '\0');
    for (char& ch : stored_bytes) ch = char(rng());
    for (char& ch : deflated_bytes) ch = char(rng());
    auto writer = ZipWriter::to_memory();
    ASSERT_TRUE(writer.has_value());
    ZipEntryOptions stored;
    stored.method = ZipMethod::Stored;
    ASSERT_TRUE(writer->add_dir("sub", {}).has_value());
    ASSERT_TRUE(writer->add_file("sub/a.bin", stored, ZipWriter::bytes_source(stored_bytes)).has_value());
    ASSERT_TRUE(writer->add_file("b.bin", {}, ZipWriter::bytes_source(deflated_bytes)).has_value());
    ASSERT_TRUE(writer->finish().has_value());
    // Initialised straight from the returned vector, because a copy need not keep the spare
    // capacity that is measured here.
    const auto bytes = writer->take_bytes();
    EXPECT_GE(bytes.size(), c.stored + c.deflated);
    // Random bytes do not deflate: the deflated entry's room is its worst case, 15 % more.
    EXPECT_LE(bytes.capacity(), c.stored + c.deflated + c.deflated * 3 / 20 + 4096);
    // Three entries, as the folder "sub/" comes first; the two files follow at 1 and 2.
    const auto entries = read_back(bytes);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].bytes, stored_bytes);
    EXPECT_EQ(entries[2].bytes, deflated_bytes);
  }
}

// Finishing without an entry is no error and still gives bytes that a reader accepts.
TEST(ZipWriter, AnArchiveWithoutEntriesIsAValidEmptyArchive) {
  auto writer = ZipWriter::to_memory();
  ASSERT_TRUE(writer.has_value());
  ASSERT_TRUE(writer->finish().has_value());
  const auto bytes = writer->take_bytes();
  auto reader = engine::ext::ZipReader::open(bytes);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  EXPECT_TRUE(reader->members().empty());
}

// Opens and states a size like a good source, then fails at the first read, so the error arises
// while its entry is being written.
class FailingSource final : public ZipSource {
 public:
  support::Result<void> open() override { return {}; }
  std::optional<std::uint64_t> size() const override { return 10; }
  support::Result<std::size_t> read(std::span<char>) override { return support::fail("disk on fire"); }
};

TEST(ZipWriter, ReportsTheFirstErrorOfASourceOrTheOutput) {
  auto writer = ZipWriter::to_memory();
  ASSERT_TRUE(writer.has_value());
  // Adding succeeds, since the source is not touched yet; finish is where its error comes out.
  ASSERT_TRUE(writer->add_file("bad", {}, std::make_unique<FailingSource>()).has_value());
  auto finished = writer->finish();
  ASSERT_FALSE(finished.has_value());
  EXPECT_THAT(finished.error().message(), ::testing::HasSubstr("disk on fire"));

  auto missing = ZipWriter::to_memory();
  ASSERT_TRUE(missing.has_value());
  // The path is not checked here either. The open fails during finish, and the message has to name
  // the file.
  ASSERT_TRUE(missing->add_file("gone", {}, ZipWriter::file_source("/nonexistent/file")).has_value());
  auto opened = missing->finish();
  ASSERT_FALSE(opened.has_value());
  EXPECT_THAT(opened.error().message(), ::testing::HasSubstr("/nonexistent/file"));

  // A small archive stays in the buffer until the final flush, which fails here.
  ::platform::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  // Every write to /dev/full fails for lack of space, though opening it works.
  ASSERT_GE(full.get(), 0);
  auto to_full = ZipWriter::to_file(full.get());
  ASSERT_TRUE(to_full.has_value());
  ASSERT_TRUE(to_full->add_file("x", {}, ZipWriter::bytes_source("small")).has_value());
  auto flushed = to_full->finish();
  ASSERT_FALSE(flushed.has_value());
  // An output failure is told apart by its kind; the text is left open.
  EXPECT_EQ(flushed.error().kind(), support::ErrorKind::Io);
}

// Whether `text` could stand in a log line or a dialog as it is: valid UTF-8 without a
// control character.
bool printable(const std::string& text) {
  // Steps by the length of each decoded character, so the loop has no increment of its own. An
  // empty text counts as printable.
  for (std::size_t i = 0; i < text.size();) {
    const auto d = support::decode_utf8_at(text, i);
    // Refuses bytes that do not decode, the controls below 0x20 with newline and tab among them,
    // and 0x7F to 0x9F, which are DEL and the second block of controls.
    if (!d || d->value < 0x20 || (d->value >= 0x7F && d->value <= 0x9F)) return false;
    i += d->length;
  }
  return true;
}

TEST(ZipWriter, NamesAnEntryCannotHoldAreRefusedAndEveryErrorQuotesTheName) {
  // Holds the escape byte that starts a terminal colour sequence; printed raw, it would change the
  // reader's terminal.
  const std::string esc_name = "\x1b[31mred\x1b[0m.txt";
  // A zip entry stores its name's length in 16 bits, so 65535 bytes is the most it can hold.
  const std::string longest(65535, 'n'), too_long(70000, 'n');
  // add runs against a new writer for each case and returns the result of the call under test.
  struct Case {
    const char* what;
    std::function<support::Result<void>(ZipWriter&)> add;
    std::string error;  // a part of the message; empty: the name is written, whole
  };
  // The folder case uses the longest name that a file may have: its added slash makes 65536. Names
  // with a NUL are built with a length, as the literal would otherwise end there. In the expected
  // texts the escapes are doubled, because the message spells the byte out as backslash, x and two
  // digits.
  const std::vector<Case> cases{
      {"a NUL byte in a file's name",
       [](ZipWriter& w) { return w.add_file(std::string("a\0b.txt", 7), {}, ZipWriter::bytes_source("x")); },
       "cannot add a\\x00b.txt: the name holds a NUL byte"},
      {"a NUL byte in a folder's name", [](ZipWriter& w) { return w.add_dir(std::string("d\0", 2), {}); },
       "cannot add d\\x00: the name holds a NUL byte"},
      {"the longest name",
       [&](ZipWriter& w) { return w.add_file(longest, {}, ZipWriter::bytes_source("x")); }, ""},
      {"a name over the longest",
       [&](ZipWriter& w) { return w.add_file(too_long, {}, ZipWriter::bytes_source("x")); },
       "the name is 70000 bytes long, over the 65535 a zip entry can hold"},
      {"a folder whose slash makes it too long", [&](ZipWriter& w) { return w.add_dir(longest, {}); },
       "the name is 65536 bytes long"},
      {"a control character, which the format's UTF-8 names cannot hold",
       [&](ZipWriter& w) { return w.add_file(esc_name, {}, ZipWriter::bytes_source("x")); },
       "cannot add \\x1B[31mred\\x1B[0m.txt: "},
      {"bytes that are no UTF-8",
       [](ZipWriter& w) { return w.add_file("caf\xe9.txt", {}, ZipWriter::bytes_source("x")); },
       "cannot add caf\\xE9.txt: "},
      {"a name added twice",
       [](ZipWriter& w) -> support::Result<void> {
         // The first folder has to go in for the second to be a duplicate.
         TRY(w.add_dir("say \"hi\"", {}));
         return w.add_dir("say \"hi\"", {});
       },
       "cannot add say \\\"hi\\\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto writer = ZipWriter::to_memory();
    ASSERT_TRUE(writer.has_value());
    auto added = c.add(*writer);
    if (c.error.empty()) {
      ASSERT_TRUE(added.has_value()) << added.error().message();
      ASSERT_TRUE(writer->finish().has_value());
      const auto entries = read_back(writer->take_bytes());
      ASSERT_EQ(entries.size(), 1u);
      // Compares with longest directly, as that is the one case with an empty error; another
      // accepted name would need its own expected value.
      EXPECT_EQ(entries[0].name, longest);
      continue;
    }
    ASSERT_FALSE(added.has_value());
    const std::string message = added.error().message();
    // Only a part is compared, so a case can leave out a reason that follows the quoted name.
    EXPECT_THAT(message, ::testing::HasSubstr(c.error));
    EXPECT_TRUE(printable(message)) << message;
    // A name of 70000 bytes must therefore be shortened in the message, not quoted whole.
    EXPECT_LT(message.size(), 400u) << "the message grows with the name";
    // The writer goes on, and the refused entry is not in the archive.
    ASSERT_TRUE(writer->add_file("after", {}, ZipWriter::bytes_source("y")).has_value());
    ASSERT_TRUE(writer->finish().has_value());
    const auto entries = read_back(writer->take_bytes());
    ASSERT_FALSE(entries.empty());
    // Looks at the last entry, since the duplicate case keeps its first folder ahead of this one.
    EXPECT_EQ(entries.back().name, "after");
    // That folder, with its slash, is the only entry allowed beside "after".
    for (const auto& e : entries) EXPECT_TRUE(e.name == "after" || e.name == "say \"hi\"/") << e.name;
  }

  // What zip_dir finds on the disk is quoted too: a folder it cannot list, and a file whose
  // name is refused.
  support::testing::TempDir dir;
  auto writer = ZipWriter::to_memory();
  ASSERT_TRUE(writer.has_value());
  // The folder does not exist, so listing it fails and the error has to quote its path.
  auto listed = engine::ext::zip_dir(dir.path() / (esc_name + "-gone"), *writer);
  ASSERT_FALSE(listed.has_value());
  EXPECT_THAT(listed.error().message(), ::testing::HasSubstr("\\x1B[31mred\\x1B[0m.txt-gone"));
  EXPECT_TRUE(printable(listed.error().message())) << listed.error().message();

  const auto folder = dir.path() / "pack";
  std::filesystem::create_directories(folder);
  // Linux accepts such bytes in a file name, so a name that an entry cannot hold can come from the
  // disk.
  write_file(folder / (esc_name + "\xfe"), "bytes");
  auto packed = engine::ext::zip_dir_to_memory(folder);
  ASSERT_FALSE(packed.has_value());
  // The name directly follows "cannot add", so it is quoted relative to the packed folder, without
  // the path before it.
  EXPECT_THAT(packed.error().message(), ::testing::HasSubstr("cannot add \\x1B[31mred\\x1B[0m.txt\\xFE"));
  EXPECT_TRUE(printable(packed.error().message())) << packed.error().message();
}

}  // namespace
