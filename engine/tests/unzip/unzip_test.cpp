/*
 * Builds archives in memory with write_zip, unpacks them into a fresh temporary folder through
 * unzip_into, and compares what the folder then holds with what the test expects. Most tests go
 * through extract, which hands the same bytes over as a span or as an open descriptor, and many
 * read the result back with tree as sorted strings. Entries are written in archive order and
 * earlier ones stay after a failure, so failing cases check the disk as well as the error. The
 * last test opens similar names through ZipFileSystem, which normalises them without writing
 * anything.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/fs.h"
#include "log/log.h"
#include "engine/testing/zip_writer.h"
#include "engine/unzip.h"
#include "log/testing/test_util.h"
#include "support/runtime.h"

using engine::ext::unzip_into;
using engine::ext::UnzipLimits;
using engine::fs::Dir;
using engine::testing::unix_mode;
using engine::testing::write_zip;
using engine::testing::ZipEntry;
namespace stdfs = std::filesystem;

namespace {

// Folders as "name/", files as "name=content", sorted.
std::vector<std::string> tree(const stdfs::path& root) {
  // Starts empty and stays so for an empty folder, which is how cases state that nothing was
  // written.
  std::vector<std::string> out;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    std::string rel = stdfs::relative(e.path(), root).string();
    // Tested before is_directory, which follows links: a link to a folder would otherwise be
    // listed as a folder, and a link to a file would be read through.
    if (e.is_symlink()) continue;
    if (e.is_directory())
      out.push_back(rel + "/");
    else
      out.push_back(rel + "=" + testutil::read_file(e.path()));
  }
  // Directory iteration has no fixed order. Sorting by bytes gives a stable one and puts a folder
  // ahead of its contents: "Song/" comes before "Song/chart.json=c".
  std::sort(out.begin(), out.end());
  return out;
}

ZipEntry file(std::string name, std::string data = "") {
  // Must run before the moves below, as it copies the name. Empty data means "use the name", so
  // file("a") holds "a"; an entry that is really empty has to be built as a ZipEntry directly.
  if (data.empty()) data = name;
  return ZipEntry{.name = std::move(name), .data = std::move(data)};
}
// Method 0 is stored, without compression. The caller supplies the trailing separator, and cases
// pass both "name/" and "name\\"; nothing is added here.
ZipEntry folder(std::string name) { return ZipEntry{.name = std::move(name), .method = 0}; }

enum class Source { Buffer, File };

// Extracts from memory or from a file holding the same bytes.
support::Result<void> extract(Source source, const std::string& archive, const Dir& target, bool strip,
                              const UnzipLimits& limits = {}) {
  // The span only views the string, so archive has to live until unzip_into returns. A temporary
  // from write_zip does, as it lasts to the end of the caller's full expression.
  if (source == Source::Buffer)
    return unzip_into(std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()),
                      target, strip, limits);
  // A folder of its own, apart from the target: a.zip would otherwise turn up in the tree the
  // caller compares.
  testutil::TempDir holder;
  testutil::write_file(holder / "a.zip", archive);
  int fd = ::open((holder / "a.zip").c_str(), O_RDONLY | O_CLOEXEC);
  // The result is kept in a variable so that the descriptor is closed on success and on failure
  // alike.
  auto r = unzip_into(fd, target, strip, limits);
  ::close(fd);
  // The holder is deleted on return, after the descriptor is closed.
  return r;
}

// One archive and its outcome. The tree is compared after a failure too, so a failing case lists
// the files written before the bad entry.
struct Case {
  const char* what;
  std::vector<ZipEntry> entries;
  bool strip;
  std::vector<std::string> tree;  // what the target holds afterwards
  const char* error = nullptr;    // the whole error text, when the call fails
};

// Runs each case in both forms, so a difference between the memory and the descriptor path shows
// up as a failure of one of them.
TEST(Unzip, EntryRules) {
  // With strip set, the root is the shortest entry name, taken only if all names start with it.
  // "Song/" is a prefix of "Song/info.yml" and goes; without a folder entry the shortest name is
  // "Song/info.yml" itself, which "Song/chart.json" does not start with, so nothing is stripped.
  // Dots are resolved step by step: "a/../c.txt" becomes "c.txt", while "a/../../x" climbs above
  // the top and ends the call. A leading drive is dropped, but in "a/../C:x" the drive comes after
  // other parts and is an error.
  const std::vector<Case> cases = {
      {"wrapping folder stripped",
       {folder("Song/"), file("Song/info.yml", "i"), file("Song/chart.json", "c")},
       true,
       {"chart.json=c", "info.yml=i"}},
      {"no folder entry: no root",
       {file("Song/info.yml", "i"), file("Song/chart.json", "c")},
       true,
       {"Song/", "Song/chart.json=c", "Song/info.yml=i"}},
      {"shortest name not a prefix of all", {folder("A/"), file("B/x", "x")}, true, {"A/", "B/", "B/x=x"}},
      {"first of equal shortest names", {folder("A/"), folder("B/")}, true, {"A/", "B/"}},
      {"not stripped", {folder("Song/"), file("Song/info.yml", "i")}, false, {"Song/", "Song/info.yml=i"}},
      {"dots, roots and drives at the start",
       {file("a/./b.txt", "1"), file("a/../c.txt", "2"), file("/etc/x", "3"), file("C:x", "4"),
        file("C:\\y", "5"), file("\\\\srv\\share\\z", "6")},
       false,
       {"a/", "a/b.txt=1", "c.txt=2", "etc/", "etc/x=3", "x=4", "y=5", "z=6"}},
      {"backslash folder", {folder("dir\\sub\\")}, false, {"dir/", "dir/sub/"}},
      {"missing parents made", {file("x/y/z.txt", "z")}, false, {"x/", "x/y/", "x/y/z.txt=z"}},
      {"unix link skipped",
       {ZipEntry{.name = "link", .data = "/etc/passwd", .external_attributes = unix_mode(0120777)},
        ZipEntry{.name = "dos", .data = "d", .host = 0, .external_attributes = 0x20}},
       false,
       {"dos=d"}},
      {"no entries", {}, true, {}},
      {"only the root folder", {folder("Root/")}, true, {}},
      {"parent above the top", {file("first", "f"), file("../x")}, false, {"first=f"}, "invalid zip"},
      {"parent above the top later",
       {file("first", "f"), file("a/../../x")},
       false,
       {"first=f"},
       "invalid zip"},
      {"drive left first", {file("first", "f"), file("a/../C:x")}, false, {"first=f"}, "prefix inside dir"},
      {"NUL in a name",
       {file("first", "f"), file(std::string("a\0b", 3), "n")},
       false,
       {"first=f"},
       "invalid zip"},
  };
  for (Source source : {Source::Buffer, Source::File}) {
    for (const Case& c : cases) {
      // The form is part of the trace, as each case name occurs twice.
      SCOPED_TRACE(testing::Message() << c.what << (source == Source::File ? " (file)" : " (buffer)"));
      // A new folder for each run: files left by an earlier case would appear in this one's tree.
      testutil::TempDir tmp;
      auto target = Dir::open(tmp.path());
      ASSERT_TRUE(target);
      auto r = extract(source, write_zip(c.entries), *target, c.strip);
      if (c.error) {
        // ASSERT rather than EXPECT, since the next line reads the error, which exists only on
        // failure.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.error);
      } else {
        EXPECT_TRUE(r) << r.error().one_line();
      }
      // Reached by failing cases as well. For "a/../../x" the expected {"first=f"} also proves
      // that no folder "a" was made before the name was refused.
      EXPECT_EQ(tree(tmp.path()), c.tree);
    }
  }
}

TEST(Unzip, LogsEachStep) {
  // Must be in place before the extraction, whose records it collects.
  tarvo_log::LogCapture log;
  testutil::TempDir tmp;
  auto target = Dir::open(tmp.path());
  ASSERT_TRUE(target);
  // "Song/" is the shortest name and a prefix of the others, so it becomes the root. Its own entry
  // strips to nothing and therefore logs no mkdir. The last name needs two missing parents, which
  // are logged as the single step "mkdir x/y".
  std::string archive = write_zip({folder("Song/"), folder("Song/sub\\"), file("Song/x/y/z.txt")});
  ASSERT_TRUE(extract(Source::Buffer, archive, *target, true));
  std::vector<std::string> lines;
  // Other targets and levels are dropped here, because ElementsAre below demands exactly these
  // lines in this order.
  for (const auto& r : log.records())
    if (r.target == "quil::ext" && r.level == tarvo_log::Level::Debug) lines.push_back(*r.message);
  EXPECT_THAT(lines, testing::ElementsAre("root is Song/", "entry: Song", "entry: Song/sub", "mkdir: sub",
                                          "entry: Song/x/y/z.txt", "mkdir x/y", "create x/y/z.txt"));
}

TEST(Unzip, OverwritesFilesAndKeepsTheRest) {
  testutil::TempDir tmp;
  // Longer than its replacement on purpose: writing "new" over it without truncating would leave
  // "new and longer".
  testutil::write_file(tmp / "info.yml", "old and longer");
  testutil::write_file(tmp / "keep.txt", "k");
  auto target = Dir::open(tmp.path());
  ASSERT_TRUE(target);
  ASSERT_TRUE(extract(Source::Buffer, write_zip({file("info.yml", "new")}), *target, false));
  EXPECT_EQ(tree(tmp.path()), (std::vector<std::string>{"info.yml=new", "keep.txt=k"}));
}

// Damaged or unsupported data ends the call at that entry; what came before stays.
TEST(Unzip, FaultyDataKeepsEarlierFiles) {
  // A bad entry, placed between two good ones by the loop below.
  struct Fault {
    const char* what;
    ZipEntry entry;
  };
  // Fields set by hand override what the writer would compute. "hello world" is 11 bytes, stated
  // once as 3 and once as 300; the stored entry holds 100 bytes but claims 3, though stored data
  // has equal sizes on both sides. The truncated case keeps only the first two bytes of the
  // deflate stream.
  const std::vector<Fault> faults = {
      {"wrong CRC", ZipEntry{.name = "bad", .data = "hello", .crc = 1}},
      {"size stated too small", ZipEntry{.name = "bad", .data = "hello world", .uncompressed_size = 3}},
      {"size stated too large", ZipEntry{.name = "bad", .data = "hello world", .uncompressed_size = 300}},
      {"stored sizes disagree",
       ZipEntry{.name = "bad", .data = std::string(100, 'a'), .method = 0, .uncompressed_size = 3}},
      {"encrypted", ZipEntry{.name = "bad", .data = "x", .encrypted = true}},
      {"unknown method", ZipEntry{.name = "bad", .data = "x", .method = 77}},
      {"truncated deflate",
       ZipEntry{
           .name = "bad", .data = "hello", .raw_data = engine::testing::deflate_raw("hello").substr(0, 2)}},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    testutil::TempDir tmp;
    auto target = Dir::open(tmp.path());
    ASSERT_TRUE(target);
    auto r =
        extract(Source::Buffer, write_zip({file("first", "f"), f.entry, file("after", "a")}), *target, false);
    ASSERT_FALSE(r);
    // The faults fail for different reasons, so only the presence of a text is checked, not its
    // wording.
    EXPECT_FALSE(r.error().message().empty());
    EXPECT_EQ(testutil::read_file(tmp / "first"), "f");
    // Extraction stops at the bad entry, so the good one behind it must not be written.
    EXPECT_FALSE(stdfs::exists(tmp / "after"));
  }
}

TEST(Unzip, Caps) {
  // The limits of one call and its outcome; a limit that a case does not name keeps its default.
  struct Cap {
    const char* what;
    std::vector<ZipEntry> entries;
    UnzipLimits limits;
    const char* error;  // nullptr: within the caps
    std::vector<std::string> tree;
  };
  // Exactly the cap of the first two cases: 1000 bytes pass, and one byte more is refused.
  const std::string k1(1000, 'a');
  // A file is created before its data is counted, and the data that crosses a cap is not written,
  // so "dir/big" and "two" are left empty. The total spans the whole call: 600 bytes fit under
  // 1000, the next 600 make 1200. The entry count is checked before anything is written, hence the
  // empty tree for three entries against a cap of two.
  const std::vector<Cap> caps = {
      {"file at its cap", {file("big", k1)}, {.file_bytes = 1000}, nullptr, {"big=" + k1}},
      // The header claims 10 bytes; what arrives is counted.
      {"file over its cap",
       {file("first", "f"), ZipEntry{.name = "dir/big", .data = k1 + "b", .uncompressed_size = 10}},
       {.file_bytes = 1000},
       "file too large: dir/big",
       {"dir/", "dir/big=", "first=f"}},
      {"call over its cap",
       {file("one", k1.substr(0, 600)), file("two", k1.substr(0, 600))},
       {.total_bytes = 1000},
       "archive too large",
       {"one=" + k1.substr(0, 600), "two="}},
      {"entries over the cap", {file("a"), file("b"), file("c")}, {.entries = 2}, "too many entries", {}},
  };
  for (const Cap& c : caps) {
    SCOPED_TRACE(c.what);
    testutil::TempDir tmp;
    auto target = Dir::open(tmp.path());
    ASSERT_TRUE(target);
    auto r = extract(Source::Buffer, write_zip(c.entries), *target, false, c.limits);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
    } else {
      EXPECT_TRUE(r) << r.error().one_line();
    }
    EXPECT_EQ(tree(tmp.path()), c.tree);
  }
}

// The real entry cap, over an archive that needs zip64 counts to hold its entries.
TEST(Unzip, RealEntryCap) {
  engine::testing::ZipWriter w;
  // The bound is inclusive, so the archive holds kMaxEntries + 1 entries, one more than allowed.
  for (std::uint64_t i = 0; i <= engine::fs::kMaxEntries; ++i)
    w.add(ZipEntry{.name = std::to_string(i), .method = 0});
  testutil::TempDir tmp;
  auto target = Dir::open(tmp.path());
  ASSERT_TRUE(target);
  // Passes no limits, so the defaults of UnzipLimits are what is tested.
  auto r = extract(Source::Buffer, w.finish(), *target, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "too many entries");
  EXPECT_TRUE(stdfs::is_empty(tmp.path()));
}

// A link already in the target must not carry a write out of it.
TEST(Unzip, LinksInTheTargetAreNotFollowedOut) {
  struct Escape {
    const char* link;     // made in the target, pointing to the canary folder
    const char* pointee;  // below the canary folder
    std::vector<ZipEntry> entries;
  };
  // The link stands as the direct parent of a file, above a new folder, above a missing parent,
  // and as the file itself. The last one dangles: creating "f" through it would make canary/f.
  const std::vector<Escape> escapes = {
      {"evil", "", {file("evil/x.txt")}},
      {"evil", "", {folder("evil/sub/")}},
      {"evil", "", {file("evil/a/b.txt")}},
      {"f", "f", {file("f")}},
  };
  for (const Escape& e : escapes) {
    SCOPED_TRACE(e.entries[0].name);
    testutil::TempDir tmp;
    stdfs::create_directories(tmp / "target");
    stdfs::create_directories(tmp / "canary");
    // A relative link is resolved from the folder that holds it, so "../canary" in target leads to
    // the sibling folder, outside the Dir but still inside the temporary folder.
    stdfs::create_symlink(stdfs::path("../canary") / e.pointee, tmp / "target" / e.link);
    auto target = Dir::open(tmp / "target");
    ASSERT_TRUE(target);
    auto r = extract(Source::Buffer, write_zip(e.entries), *target, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "path traversal");
    EXPECT_EQ(r.error().kind(), support::ErrorKind::PathTraversal);
    // Catches a file or folder made through the link even if the call then reported the right
    // error.
    EXPECT_TRUE(stdfs::is_empty(tmp / "canary"));
  }
}

TEST(Unzip, ArchiveModesAreNotApplied) {
  testutil::TempDir tmp;
  auto target = Dir::open(tmp.path());
  ASSERT_TRUE(target);
  ASSERT_TRUE(extract(
      Source::Buffer,
      write_zip({ZipEntry{.name = "run", .data = "#!/bin/sh", .external_attributes = unix_mode(0104755)},
                 ZipEntry{.name = "d/", .method = 0, .external_attributes = unix_mode(041777)}}),
      *target, false));
  struct stat st;
  ASSERT_EQ(::stat((tmp / "run").c_str(), &st), 0);
  // Neither setuid, setgid nor one of the three execute bits may come from the archive's 04755.
  EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID | 0111), 0u);
  ASSERT_EQ(::stat((tmp / "d").c_str(), &st), 0);
  // Execute bits are left out of this mask, as a folder needs them to be entered, and so is
  // setgid, which a new folder can inherit from its parent.
  EXPECT_EQ(st.st_mode & (S_ISVTX | S_ISUID), 0u);
}

TEST(Unzip, DamagedArchive) {
  testutil::TempDir tmp;
  auto target = Dir::open(tmp.path());
  ASSERT_TRUE(target);
  // The first text has a local header's signature and nothing valid behind it. The second is a
  // real archive cut to 40 bytes, which loses the end record in its last 22 bytes.
  for (std::string bytes : {std::string("PK\x03\x04 not a zip"), write_zip({file("a")}).substr(0, 40)}) {
    auto r = extract(Source::Buffer, bytes, *target, false);
    EXPECT_FALSE(r) << bytes.size();
  }
  EXPECT_TRUE(stdfs::is_empty(tmp.path()));
}

// A chart source over an archive sees the names that extraction writes, and refuses the
// names that extraction cannot write.
TEST(ZipSourceNames, NormalisedAsExtractionReadsThem) {
  support::Runtime runtime;
  auto guard = runtime.enter();
  auto load = [&](engine::fs::ZipFileSystem& z, std::string path) {
    // Blocks the test thread until the coroutine ends, so it must run on the runtime's executor
    // and not on this thread.
    auto r = asio::co_spawn(runtime.executor(), z.load_file(std::move(path)), asio::use_future).get();
    // Folds both outcomes into one string, so a failed load shows its error in the comparison.
    return r ? std::string(r->begin(), r->end()) : "error: " + r.error().message();
  };
  auto open = [](const std::vector<ZipEntry>& entries) {
    // The bytes are copied into Bytes below, so this string may die with the lambda.
    std::string z = write_zip(entries);
    return engine::fs::ZipFileSystem::open(engine::fs::Bytes(z.begin(), z.end()));
  };

  // Backslashes and "." parts are resolved before the prefix is found, which is why "Song\\" gives
  // "Song/". The entry "/top" lies outside that folder and does not stop it from being the prefix.
  auto ok = open(
      {folder("Song\\"), file("Song\\info.yml", "i"), file("Song/./sub\\x.txt", "x"), file("/top", "t")});
  ASSERT_TRUE(ok) << ok.error().one_line();
  EXPECT_EQ(ok->prefix(), "Song/");
  EXPECT_EQ(load(*ok, "info.yml"), "i");
  EXPECT_EQ(load(*ok, "sub/x.txt"), "x");
  // Only files directly below the prefix are listed: "sub/x.txt" is one level down, and "/top" is
  // outside.
  EXPECT_THAT(*ok->list_root(), testing::ElementsAre("info.yml"));

  // One bad name beside a good info.yml makes open itself fail, before a file is asked for. The
  // last name is given a length, as the NUL would end it otherwise.
  for (const std::string& name : std::vector<std::string>{"a\\..\\..\\x", "../x", "C:\\win.ini",
                                                          "\\\\srv\\share\\x", std::string("a\0b", 3)}) {
    auto r = open({file("info.yml"), file(name)});
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().message(), "invalid zip") << name;
  }
}

}  // namespace
