// Archives made by hand against the zip source, as an attacker would make them: each row
// must end with its stated outcome, in well under a second, with peak memory in
// proportion to what its entries really hold.

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include "log/testing/test_util.h"
#include "engine/fs.h"
#include "engine/testing/zip_writer.h"
#include "fs/zip_inflate.h"
#include "support/runtime.h"
#include "support/testing/cost.h"
#include "support/testing/plain_text.h"

using engine::fs::Bytes;
using engine::fs::FileSystem;
using engine::fs::ZipFileSystem;

namespace {

constexpr std::uint64_t MiB = 1 << 20;

void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Writes local entries and central-directory records separately, so that records can
// point wherever a case needs them to.
struct ZipWriter {
  struct Record {
    std::string name;
    unsigned method;
    std::uint32_t crc, comp, size, offset;
  };
  Bytes out;
  std::vector<Record> records;

  Record local(const std::string& name, unsigned method, const Bytes& data, std::uint32_t crc,
               std::uint32_t size) {
    Record r{name, method, crc, std::uint32_t(data.size()), size, std::uint32_t(out.size())};
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put32(out, 0);
    put32(out, crc);
    put32(out, r.comp);
    put32(out, size);
    put16(out, unsigned(name.size()));
    put16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    return r;
  }
  void add(const std::string& name, unsigned method, const Bytes& data, std::uint32_t crc,
           std::uint32_t size) {
    records.push_back(local(name, method, data, crc, size));
  }
  Bytes finish() const {
    Bytes b = out;
    std::uint32_t cd = std::uint32_t(b.size());
    for (const Record& r : records) {
      put32(b, 0x02014b50);
      put16(b, 20);
      put16(b, 20);
      put16(b, 0);
      put16(b, r.method);
      put32(b, 0);
      put32(b, r.crc);
      put32(b, r.comp);
      put32(b, r.size);
      put16(b, unsigned(r.name.size()));
      b.insert(b.end(), 12, 0);  // extra and comment lengths, disk, attributes
      put32(b, r.offset);
      b.insert(b.end(), r.name.begin(), r.name.end());
    }
    std::uint32_t cd_size = std::uint32_t(b.size()) - cd;
    put32(b, 0x06054b50);
    put16(b, 0);
    put16(b, 0);
    put16(b, unsigned(records.size()));
    put16(b, unsigned(records.size()));
    put32(b, cd_size);
    put32(b, cd);
    put16(b, 0);
    return b;
  }
};

std::uint32_t crc_of(const Bytes& b) { return std::uint32_t(crc32(0, b.data(), uInt(b.size()))); }

// Raw deflate data of `size` zero bytes.
Bytes deflate_zeros(std::size_t size) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  Bytes zeros(1 << 16, 0), out;
  std::uint8_t buf[1 << 16];
  for (std::size_t left = size;;) {
    std::size_t n = std::min(left, zeros.size());
    left -= n;
    z.next_in = zeros.data();
    z.avail_in = uInt(n);
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int ret;
    do {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      ret = deflate(&z, flush);
      out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (z.avail_out == 0);
    if (ret == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

std::uint32_t zero_crc(std::size_t size) {
  Bytes zeros(1 << 16, 0);
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t left = size; left;) {
    std::size_t n = std::min(left, zeros.size());
    crc = crc32(crc, zeros.data(), uInt(n));
    left -= n;
  }
  return std::uint32_t(crc);
}

// A real bzip2 entry of `size` zero bytes, written by libzip: a few hundred bytes that
// inflate to the whole size.
Bytes bzip2_bomb(std::size_t size) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  zip_source_keep(src);
  auto* zeros = static_cast<char*>(calloc(size, 1));
  zip_int64_t i = zip_file_add(z, "zeros.bin", zip_source_buffer(z, zeros, size, 1), 0);
  zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_BZIP2, 1);
  zip_close(z);
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  Bytes out(std::size_t(zip_source_tell(src)));
  zip_source_seek(src, 0, SEEK_SET);
  zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  zip_source_free(src);
  return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Row {
  std::string name;
  Bytes archive;
  std::string entry;           // read after opening, when the archive opens
  std::string outcome;         // the error text, or "read N bytes"
  std::uint64_t really_holds;  // bytes that the entries can really deliver
};

// Opens the archive and reads `entry` of it (every entry when it is empty).
std::string open_and_read(const Row& row) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  auto zip = ZipFileSystem::open(row.archive);
  if (!zip) return zip.error().message();
  std::vector<std::string> names = row.entry.empty() ? *zip->list_root() : std::vector{row.entry};
  std::uint64_t total = 0;
  for (const std::string& name : names) {
    auto bytes = asio::co_spawn(runtime.executor(), zip->load_file(name), asio::use_future).get();
    if (!bytes) return bytes.error().message();
    total += bytes->size();
  }
  return fmt::format("read {} bytes", total);
}

}  // namespace

TEST(HostileZip, EveryArchiveEndsQuicklyWithMemoryInProportionToItsEntries) {
  std::vector<Row> rows;
  rows.push_back({"bzip2 entry inflating to 64 MiB", bzip2_bomb(64 * MiB), "zeros.bin",
                  "unsupported compression method: bzip2", 0});
  {
    // 1000 directory records sharing one deflate stream of 8 MiB.
    ZipWriter w;
    Bytes stream = deflate_zeros(8 * MiB);
    ZipWriter::Record shared = w.local("0", 8, stream, zero_crc(8 * MiB), std::uint32_t(8 * MiB));
    for (int i = 0; i < 1000; ++i) {
      ZipWriter::Record r = shared;
      r.name = fmt::format("{}", i);
      w.records.push_back(r);
    }
    rows.push_back({"1000 entries over one 8 MiB stream", w.finish(), "", "overlapping entries", 0});
  }
  {
    ZipWriter w;
    w.add("a.txt", 0, text("first"), crc_of(text("first")), 5);
    w.add("a.txt", 0, text("second"), crc_of(text("second")), 6);
    rows.push_back({"two entries of one name", w.finish(), "a.txt", "duplicate entry: a.txt", 0});
  }
  {
    // 1 KiB of deflate data claiming 500 MiB: more than deflate can expand it to.
    ZipWriter w;
    Bytes noise(1024);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::uint8_t(i * 131 + 7);
    w.add("claim.bin", 8, noise, 0, 500 * MiB);
    rows.push_back(
        {"deflate entry claiming 500 MiB", w.finish(), "claim.bin", "size mismatch: claim.bin", 0});
  }
  {
    ZipWriter w;
    Bytes stream = deflate_zeros(4 * MiB);
    w.add("short.bin", 8, stream, zero_crc(4 * MiB), 1000);
    rows.push_back({"deflate entry longer than its stated size", w.finish(), "short.bin",
                    "size mismatch: short.bin", 1000});
  }
  {
    ZipWriter w;
    Bytes stream = deflate_zeros(4 * MiB);
    w.add("zeros.bin", 8, stream, zero_crc(4 * MiB), std::uint32_t(4 * MiB));
    rows.push_back({"honest deflate entry of 4 MiB", w.finish(), "zeros.bin", "read 4194304 bytes", 4 * MiB});
  }
  for (const Row& row : rows) {
    auto cost = support::testing::measure_in_child([&] { return open_and_read(row); });
    ASSERT_TRUE(cost.finished) << row.name;
    EXPECT_EQ(cost.outcome, row.outcome) << row.name;
    EXPECT_LT(cost.cpu_seconds, 1.0) << row.name;
    EXPECT_LT(cost.peak_bytes, support::testing::peak_bound(row.really_holds))
        << row.name << " (" << row.archive.size() << " bytes)";
  }
}

// Entry names are outside bytes: an error that names an entry quotes it escaped, so no
// control character in a name reaches a log line or dialog. libzip itself refuses a name
// marked as UTF-8 that holds C0 controls other than tabs and line ends, and shows those of
// an unmarked name as CP 437 symbols; line ends, DEL and the C1 controls of UTF-8 remain.
TEST(HostileZip, ErrorsQuoteEntryNamesEscaped) {
  using engine::testing::ZipEntry;
  const auto archive = [](std::vector<ZipEntry> entries) {
    for (ZipEntry& e : entries) e.utf8 = true;  // the names' bytes as they stand
    return text(engine::testing::write_zip(entries));
  };
  const std::string odd = "a\x7f\r\n";
  const std::string cut =
      "s\xc2\x9b"
      "2J\t.bin";
  const Row rows[] = {
      {"two entries of one name", archive({{.name = odd, .data = "first"}, {.name = odd, .data = "second"}}),
       "", "duplicate entry: a\\x7F\\x0D\\x0A", 0},
      {"an entry longer than it says",
       archive({{.name = cut, .data = std::string(4096, '\0'), .uncompressed_size = 100}}), cut,
       "size mismatch: s\\xC2\\x9B2J\\x09.bin", 0},
      {"a name the archive lacks", archive({{.name = "a.txt", .data = "first"}}),
       std::string("\x1b[31m\xff\0x", 8), "No such file: \\x1B[31m\\xFF\\x00x", 0},
  };
  for (const Row& row : rows) {
    const std::string outcome = open_and_read(row);
    EXPECT_EQ(outcome, row.outcome) << row.name;
    EXPECT_TRUE(support::testing::is_plain_text(outcome)) << row.name;
  }
}

TEST(HostileZip, ExistsAnswersWhetherLoadFileCanRead) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  auto ask = [&](FileSystem& fs, const std::string& path) {
    auto present = asio::co_spawn(runtime.executor(), fs.exists(path), asio::use_future).get();
    auto bytes = asio::co_spawn(runtime.executor(), fs.load_file(path), asio::use_future).get();
    EXPECT_TRUE(present) << path;
    EXPECT_EQ(present && *present, bytes.has_value()) << path;
    return present && *present;
  };

  testutil::TempDir dir;
  testutil::write_file(dir / "root/file.txt", "x");
  testutil::write_file(dir / "root/folder/inner.txt", "y");
  ASSERT_EQ(mkfifo((dir / "root/fifo").c_str(), 0600), 0);
  auto folder = engine::fs::DirFileSystem::open(dir / "root");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(ask(*folder, "file.txt"));
  EXPECT_FALSE(ask(*folder, "folder"));
  EXPECT_FALSE(ask(*folder, "fifo"));
  EXPECT_FALSE(ask(*folder, "missing"));

  ZipWriter w;
  w.add("plain.txt", 0, text("plain"), crc_of(text("plain")), 5);
  w.add("packed.bz2", 12, text("BZh9"), 0, 4);
  auto zip = ZipFileSystem::open(w.finish());
  ASSERT_TRUE(zip) << zip.error().one_line();
  EXPECT_TRUE(ask(*zip, "plain.txt"));
  EXPECT_FALSE(ask(*zip, "packed.bz2"));
}

// An entry the directory lists but whose data libzip cannot read: the error names the
// entry and the archive and says the entry is damaged, over libzip's own text.
TEST(HostileZip, ADamagedEntryIsNamedWithItsArchive) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  struct Case {
    const char* name;
    Bytes archive;
    std::string entry;
  };
  std::vector<Case> cases;
  {
    ZipWriter w;
    w.add("gone.txt", 0, text("hello"), crc_of(text("hello")), 5);
    w.records[0].offset = 1'000'000;  // the local header lies past the archive's end
    cases.push_back({"header past the end", w.finish(), "gone.txt"});
  }
  {
    ZipWriter w;
    w.add("crc.txt", 0, text("hello"), crc_of(text("hellp")), 5);
    cases.push_back({"a wrong checksum", w.finish(), "crc.txt"});
  }
  {
    ZipWriter w;
    Bytes noise(64, 0xff);  // no deflate stream
    w.add("noise.bin", 8, noise, 0, 64);
    cases.push_back({"data that does not inflate", w.finish(), "noise.bin"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto zip = ZipFileSystem::open(c.archive, "/charts/pack.zip");
    ASSERT_TRUE(zip) << zip.error().one_line();
    auto present = asio::co_spawn(runtime.executor(), zip->exists(c.entry), asio::use_future).get();
    ASSERT_TRUE(present && *present) << "the directory lists it";
    auto bytes = asio::co_spawn(runtime.executor(), zip->load_file(c.entry), asio::use_future).get();
    ASSERT_FALSE(bytes);
    const std::string want =
        fmt::format("the entry {} of the archive /charts/pack.zip is damaged: ", c.entry);
    EXPECT_EQ(bytes.error().message().substr(0, want.size()), want) << bytes.error().message();
    EXPECT_GT(bytes.error().message().size(), want.size()) << "libzip's cause follows";
  }
}

namespace {

// Raw deflate data of `data`, in one call.
Bytes deflate_bytes(const Bytes& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<std::uint8_t*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// Entries small enough for one buffer are inflated in one call; larger ones are streamed.
// Both paths read the same entries to the same bytes, and refuse the same damaged ones
// with the same error.
TEST(HostileZip, WholeAndStreamedReadsAgree) {
  using engine::fs::detail::EntryPath;
  support::Runtime runtime;
  auto guard = runtime.enter();
  Bytes chart;
  for (int i = 0; chart.size() < 200'000; ++i) {
    const std::string item =
        fmt::format("{{\"startTime\":[{},{},4],\"value\":{}}},", i % 500, i % 7, i * 0.37);
    chart.insert(chart.end(), item.begin(), item.end());
  }
  const Bytes packed = deflate_bytes(chart);
  Bytes truncated(packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2));
  Bytes flipped = packed;
  flipped[flipped.size() / 2] ^= 0x5a;

  ZipWriter w;
  w.add("chart.json", 8, packed, crc_of(chart), std::uint32_t(chart.size()));
  w.add("empty.txt", 8, deflate_bytes({}), crc_of({}), 0);
  w.add("stored.txt", 0, text("plain words"), crc_of(text("plain words")), 11);
  w.add("stored-crc.txt", 0, text("plain words"), crc_of(text("plain word!")), 11);
  w.add("deflate-crc.json", 8, packed, crc_of(chart) ^ 1, std::uint32_t(chart.size()));
  w.add("longer.json", 8, packed, crc_of(chart), std::uint32_t(chart.size() - 1));
  w.add("shorter.json", 8, packed, crc_of(chart), std::uint32_t(chart.size() + 1));
  w.add("truncated.json", 8, truncated, crc_of(chart), std::uint32_t(chart.size()));
  w.add("flipped.json", 8, flipped, crc_of(chart), std::uint32_t(chart.size()));
  w.add("noise.bin", 8, Bytes(64, 0xff), 0, 64);
  auto zip = ZipFileSystem::open(w.finish(), "pack.zip");
  ASSERT_TRUE(zip) << zip.error().one_line();

  auto read = [&](const std::string& name, EntryPath path) {
    engine::fs::detail::ForceEntryPath force(path);
    return asio::co_spawn(runtime.executor(), zip->load_file(name), asio::use_future).get();
  };
  struct Expect {
    const char* entry;
    bool reads;
  };
  const std::vector<Expect> rows = {
      {"chart.json", true},        {"empty.txt", true},    {"stored.txt", true},    {"stored-crc.txt", false},
      {"deflate-crc.json", false}, {"longer.json", false}, {"shorter.json", false}, {"truncated.json", false},
      {"flipped.json", false},     {"noise.bin", false},
  };
  for (const Expect& row : rows) {
    SCOPED_TRACE(row.entry);
    const auto whole = read(row.entry, EntryPath::Whole);
    const auto streamed = read(row.entry, EntryPath::Streamed);
    ASSERT_EQ(whole.has_value(), row.reads) << (whole ? "" : whole.error().one_line());
    ASSERT_EQ(streamed.has_value(), row.reads) << (streamed ? "" : streamed.error().one_line());
    if (row.reads) {
      EXPECT_EQ(*whole, *streamed);
      continue;
    }
    EXPECT_EQ(whole.error().kind(), streamed.error().kind());
    // The same verdict: a size mismatch on both, or the entry named as damaged on both.
    const std::string damaged = fmt::format("the entry {} of the archive pack.zip is damaged: ", row.entry);
    const bool whole_damaged = whole.error().message().starts_with(damaged);
    EXPECT_EQ(whole_damaged, streamed.error().message().starts_with(damaged))
        << whole.error().message() << " / " << streamed.error().message();
    if (!whole_damaged) {
      EXPECT_EQ(whole.error().message(), streamed.error().message());
    }
  }
  EXPECT_EQ(*read("chart.json", EntryPath::Auto), chart);
}
