/*
 * Exercises the file systems that charts and assets are read through: a folder on disk, a zip
 * archive in memory, the assets folder and an overlay of in-memory files over another one.
 * Archives are built with libzip and sometimes patched byte by byte to get damaged or dishonest
 * ones. The fixture owns a runtime and a temporary folder, and its helpers block on the
 * asynchronous calls so that tests read as straight-line code. Recurring themes are paths that
 * must not leave their root, size limits that apply before memory is spent, and clones read
 * concurrently. The last tests start child processes, because they depend on the executable's
 * location or on logging set up once per process.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/fs.h"
#include "log/log.h"
#include "engine/task.h"
#include "support/runtime.h"
#include "log/testing/test_util.h"

using namespace engine::fs;
using support::ErrorKind;
using testing::ElementsAre;
using testing::HasSubstr;
using testutil::TempDir;
using testutil::write_file;

namespace {

// Names ending in "/" become folder entries; the others hold their text, stored or
// deflated.
Bytes make_zip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = true) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  // The opened archive takes over the caller's reference to the source and drops it on close. This
  // extra reference keeps the buffer alive so that the finished bytes can be read back afterwards.
  zip_source_keep(src);
  for (const auto& [name, text] : entries) {
    if (name.ends_with("/")) {
      // The trailing slash is cut off because zip_dir_add appends one itself.
      zip_dir_add(z, name.substr(0, name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // libzip never takes ownership of an empty buffer handed over to be freed, so empty
    // entries get none.
    char* copy = nullptr;
    if (!text.empty()) {
      // Allocated with malloc because libzip releases the buffer with free. It has to stay valid
      // after this iteration, as the data is not read until zip_close.
      copy = static_cast<char*>(malloc(text.size()));
      memcpy(copy, text.data(), text.size());
    }
    zip_source_t* s = zip_source_buffer(z, copy, text.size(), copy != nullptr);
    zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(z, zip_uint64_t(i), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  // Closing is what compresses the entries and writes the archive into the source, so the
  // read-back has to come after it.
  EXPECT_EQ(zip_close(z), 0);
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  // The position at the end of the source is the archive's length, which sizes the output before
  // seeking back to the start.
  Bytes out(std::size_t(zip_source_tell(src)));
  zip_source_seek(src, 0, SEEK_SET);
  zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  // Gives up the reference kept at the top.
  zip_source_free(src);
  return out;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

class FsTest : public testing::Test {
 protected:
  template <class T>
  T run(asio::awaitable<T> aw) {
    // Starts the coroutine on the runtime and blocks the test thread until it finishes. An
    // exception thrown inside it is rethrown here by get().
    return asio::co_spawn(runtime.executor(), std::move(aw), asio::use_future).get();
  }
  // Folds success and failure into one string, so a table can expect either file contents or
  // "error: ..." in the same column.
  std::string load(FileSystem& fs, std::string path) {
    auto r = run(fs.load_file(std::move(path)));
    return r ? text(*r) : "error: " + r.error().one_line();
  }
  // For paths where the check itself must succeed. An error fails the test and counts as absent;
  // tests that expect an error call exists on the file system directly.
  bool exists(FileSystem& fs, std::string path) {
    auto r = run(fs.exists(std::move(path)));
    EXPECT_TRUE(r) << r.error().one_line();
    return r && *r;
  }
  ZipFileSystem zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto z = ZipFileSystem::open(make_zip(entries));
    EXPECT_TRUE(z) << z.error().one_line();
    return std::move(*z);
  }

  // Declaration order matters: the guard is made from the runtime and, as members are destroyed in
  // reverse, is released before the runtime goes away.
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  TempDir dir;
};

}  // namespace

TEST(JoinInside, Rules) {
  struct Case {
    const char* path;
    const char* joined;  // or the error text
    bool ok;
  };
  // Both slash kinds separate parts, and dot-dot is resolved by name alone: "a/../b" goes down one
  // and back up, giving "root/b", while "a/../../b" climbs above the root and is refused. One
  // leading slash is dropped, but two start a server prefix. A single letter before a colon is a
  // drive prefix; "ab:c" is an ordinary name.
  for (auto [path, joined, ok] : std::vector<Case>{
           {"info.yml", "root/info.yml", true},
           {"/info.yml", "root/info.yml", true},
           {"\\info.yml", "root/info.yml", true},
           {"a/../b", "root/b", true},
           {"a\\b/./c", "root/a/b/c", true},
           {".", "root", true},
           {"", "root", true},
           {"ab:c", "root/ab:c", true},
           {"../x", "path traversal", false},
           {"a/../../b", "path traversal", false},
           {"a\\..\\..\\x", "path traversal", false},
           {"C:x", "prefix inside dir", false},
           {"c:\\x", "prefix inside dir", false},
           {"\\\\srv\\s\\x", "prefix inside dir", false},
           {"\\\\?\\C:\\x", "prefix inside dir", false},
           {"\\\\.\\pipe\\x", "prefix inside dir", false},
           {"//srv/s/x", "prefix inside dir", false},
       }) {
    auto r = join_inside("root", path);
    if (ok) {
      ASSERT_TRUE(r) << path << ": " << r.error().one_line();
      EXPECT_EQ(r->string(), joined) << path;
    } else {
      ASSERT_FALSE(r) << path;
      EXPECT_EQ(r.error().message(), joined) << path;
      // The traversal kind is reserved for climbing out of the root. A refused prefix must carry a
      // different one, so callers can tell them apart.
      EXPECT_EQ(r.error().is(ErrorKind::PathTraversal), std::string_view(joined) == "path traversal") << path;
    }
  }
  // The length is given explicitly because a view built from the bare literal would end at the NUL
  // and never test it.
  auto nul = join_inside("root", std::string_view("a\0b", 3));
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error().message(), "invalid path");
}

TEST_F(FsTest, ZipWrappingFolder) {
  // The only folder entry at the top becomes the prefix, so names are looked up and listed as if
  // that folder were the root.
  auto a = zip({{"A/", ""}, {"A/info.yml", "name: x"}, {"A/song.mp3", "mp3"}});
  EXPECT_EQ(a.prefix(), "A/");
  EXPECT_EQ(load(a, "info.yml"), "name: x");
  EXPECT_THAT(*a.list_root(), ElementsAre("info.yml", "song.mp3"));

  // With two top-level folders neither is chosen, and the listing shows the file but not the
  // folders.
  auto abc = zip({{"A/", ""}, {"B/", ""}, {"C.txt", "c"}});
  EXPECT_EQ(abc.prefix(), "");
  EXPECT_THAT(*abc.list_root(), ElementsAre("C.txt"));

  // The folder is only implied by the names below it. Without an entry of its own it is not taken
  // as the prefix, so its files need their full names.
  auto implicit = zip({{"A/info.yml", "i"}, {"A/chart.json", "{}"}});
  EXPECT_EQ(implicit.prefix(), "");
  EXPECT_FALSE(exists(implicit, "info.yml"));
  EXPECT_TRUE(exists(implicit, "A/info.yml"));
  EXPECT_TRUE(implicit.list_root()->empty());

  // A file beside the folder does not stop the folder from becoming the prefix. The price is that
  // the outer info.yml can no longer be reached.
  auto root_file = zip({{"info.yml", "root"}, {"E/", ""}, {"E/deep/x", "x"}});
  EXPECT_EQ(root_file.prefix(), "E/");
  EXPECT_FALSE(exists(root_file, "info.yml"));
  EXPECT_TRUE(root_file.list_root()->empty());  // deeper entries are not listed
  EXPECT_EQ(load(root_file, "deep/x"), "x");
  EXPECT_TRUE(root_file.as_any<ZipFileSystem>());
  EXPECT_FALSE(root_file.as_any<DirFileSystem>());
}

TEST_F(FsTest, ZipEntryErrors) {
  auto a = zip({{"a.txt", "hello"}, {"Info.yml", "x"}});
  auto missing = run(a.load_file("info.yml"));  // names match exactly, case included
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  EXPECT_FALSE(exists(a, "info.yml"));

  // A corrupted stored entry: found, but its checksum fails.
  std::string body(2000, 'z');
  // Stored without compression so that the body appears literally in the archive and can be found
  // by searching. Changing one byte in its middle leaves all sizes right, so only the checksum can
  // reveal it.
  Bytes bytes = make_zip({{"data.bin", body}}, /*deflate=*/false);
  auto at = std::search(bytes.begin(), bytes.end(), body.begin(), body.end());
  ASSERT_NE(at, bytes.end());
  at[1000] = 'Y';
  auto bad = ZipFileSystem::open(bytes);
  ASSERT_TRUE(bad);
  // Existence does not depend on the contents, so the damage first shows when the entry is read.
  EXPECT_TRUE(exists(*bad, "data.bin"));
  auto r = run(bad->load_file("data.bin"));
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().one_line(), HasSubstr("CRC"));
  EXPECT_EQ(load(*bad, "data.bin").substr(0, 6), "error:");  // nothing changed: fails again

  auto junk = ZipFileSystem::open(Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'});
  EXPECT_FALSE(junk);
}

TEST_F(FsTest, ZipDeclaredSizeIsCapped) {
  std::string body = "small";
  Bytes bytes = make_zip({{"big.bin", body}}, /*deflate=*/false);
  // Central directory record: signature PK\1\2, uncompressed size at offset 24.
  const std::uint8_t sig[] = {'P', 'K', 1, 2};
  auto cd = std::search(bytes.begin(), bytes.end(), std::begin(sig), std::end(sig));
  ASSERT_NE(cd, bytes.end());
  std::uint32_t huge = 0x30000000;  // 768 MiB
  // Zip headers are little-endian, so copying the host's integer directly relies on a
  // little-endian machine. Only the directory's claim changes; the stored data is still five
  // bytes.
  std::memcpy(&*(cd + 24), &huge, 4);
  auto z = ZipFileSystem::open(bytes);
  // Opening accepts the claimed size; the limit applies when the entry is read.
  ASSERT_TRUE(z);
  auto r = run(z->load_file("big.bin"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "file too large: big.bin");
  EXPECT_EQ(r.error().kind(), ErrorKind::TooLarge);
}

// A stored entry whose directory record claims 496 MiB, compressed and not, inside an
// archive of a few hundred bytes. Reading it must fail as truncated without first setting
// aside the claimed size: the address space is capped a little above what the process
// already holds while it is read.
TEST_F(FsTest, ZipEntryBufferIsBoundedByTheArchive) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space beyond any cap";
#else
  Bytes bytes = make_zip({{"big.bin", "small"}}, /*deflate=*/false);
  const std::uint8_t sig[] = {'P', 'K', 1, 2};
  auto cd = std::search(bytes.begin(), bytes.end(), std::begin(sig), std::end(sig));
  ASSERT_NE(cd, bytes.end());
  // 0x1F000000 bytes are 496 MiB. The claim has to stay under the size limit, otherwise the read
  // would end as too large and never reach the truncation check.
  const std::uint32_t claimed = 0x1F000000;
  // Both sizes get the same value because a stored entry's compressed and uncompressed sizes are
  // equal.
  std::memcpy(&*(cd + 20), &claimed, 4);  // compressed size
  std::memcpy(&*(cd + 24), &claimed, 4);  // uncompressed size
  auto z = ZipFileSystem::open(bytes);
  ASSERT_TRUE(z) << z.error().one_line();
  EXPECT_TRUE(exists(*z, "big.bin"));

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
  long pages = 0;
  // The first number in statm is the process's total virtual size in pages, the same quantity that
  // RLIMIT_AS limits.
  std::ifstream("/proc/self/statm") >> pages;
  // Puts the old limit back if an assertion leaves the test early.
  struct Restore {
    rlimit old;
    ~Restore() { ::setrlimit(RLIMIT_AS, &old); }
  } restore{old};
  // Allows 128 MiB beyond the present size, well short of the claimed 496 MiB, so reserving the
  // claim up front would fail. Only the soft limit is lowered; the hard limit stays as it was,
  // since an unprivileged process could not raise it again.
  const rlimit capped{rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t{128} << 20), old.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &capped), 0);
  // The limit is lifted directly after this read, before the assertions, so that reporting a
  // failure does not run short of memory.
  auto r = run(z->load_file("big.bin"));
  ::setrlimit(RLIMIT_AS, &old);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::InvalidData) << r.error().one_line();
#endif
}

// Small entries are read where the caller runs unless another read holds the archive,
// large ones on the blocking pool: many reads of both sizes at once, from clones that share
// the archive, each get their own bytes.
TEST_F(FsTest, ZipReadsOfSmallAndLargeEntriesAtOnceEachGetTheirBytes) {
  // Every body differs in letter and length, for example 1003 times 'd' for small3, so bytes
  // delivered to the wrong read cannot pass unnoticed.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 8; ++i) {
    entries.emplace_back(fmt::format("small{}", i), std::string(1000 + i, char('a' + i)));
    entries.emplace_back(fmt::format("large{}", i), std::string((1 << 20) + i, char('A' + i)));
  }
  ZipFileSystem z = zip(entries);
  // Each pending read runs on its clone, so the clones are kept here until the results are in.
  // Holding them by pointer keeps their addresses stable while the vector grows.
  std::vector<std::unique_ptr<FileSystem>> clones;
  std::vector<std::future<Result<Bytes>>> reads;
  for (int round = 0; round < 4; ++round)
    for (const auto& [name, body] : entries) {
      clones.push_back(z.clone_box());
      reads.push_back(asio::co_spawn(runtime.executor(), clones.back()->load_file(name), asio::use_future));
    }
  for (std::size_t i = 0; i < reads.size(); ++i) {
    auto r = reads[i].get();
    // Reads were queued entry by entry in every round, so the remainder finds the body: with 16
    // entries, read 17 belongs to entry 1.
    const auto& [name, body] = entries[i % entries.size()];
    ASSERT_TRUE(r) << name << ": " << r.error().one_line();
    // Compared inside EXPECT_TRUE so that a mismatch prints the entry's name and not a megabyte of
    // text.
    EXPECT_TRUE(text(*r) == body) << name;
  }
}

TEST_F(FsTest, ZipTooManyEntries) {
  std::vector<std::pair<std::string, std::string>> entries;
  // 65536 is one more than the 16-bit entry count of a plain zip directory can express. The
  // entries are empty to keep the archive small.
  for (int i = 0; i < 65536; ++i) entries.emplace_back(fmt::format("{}", i), "");
  auto z = ZipFileSystem::open(make_zip(entries, false));
  ASSERT_FALSE(z);
  EXPECT_EQ(z.error().message(), "too many entries");
}

TEST_F(FsTest, ZipClonesReadFromTwoTasksAtOnce) {
  std::string big_a(3 << 20, 'a'), big_b(3 << 20, 'b');
  auto original = zip({{"a.bin", big_a}, {"b.bin", big_b}});
  std::unique_ptr<FileSystem> one = original.clone_box(), two = original.clone_box();
  using R = support::Result<std::size_t>;
  // The file system and name are taken by value, so they live in the coroutine's frame for as long
  // as the job runs.
  auto job = [](std::unique_ptr<FileSystem> fs, std::string name, char c) -> asio::awaitable<R> {
    std::size_t total = 0;
    for (int i = 0; i < 5; ++i) {
      auto bytes = co_await fs->load_file(name);
      if (!bytes) co_return std::unexpected(bytes.error());
      // Each file repeats a single letter, so one byte from the other file makes the count fall
      // short of the size.
      if (std::count(bytes->begin(), bytes->end(), std::uint8_t(c)) != std::ptrdiff_t(bytes->size()))
        co_return support::fail("wrong bytes");
      total += bytes->size();
    }
    co_return total;
  };
  engine::Task<R> ta(job(std::move(one), "a.bin", 'a'));
  engine::Task<R> tb(job(std::move(two), "b.bin", 'b'));
  std::optional<R> ra, rb;
  // Polls about once a millisecond and gives up after 20000 rounds, so a deadlock between the two
  // readers fails the test and does not hang it. A result already taken is kept and its task is
  // not asked again.
  for (int i = 0; i < 20000 && !(ra && rb); ++i) {
    if (!ra) ra = ta.take();
    if (!rb) rb = tb.take();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(ra && rb);
  ASSERT_TRUE(*ra) << ra->error().one_line();
  ASSERT_TRUE(*rb) << rb->error().one_line();
  // Five full reads of 3 MiB each add up to 15728640 bytes.
  EXPECT_EQ(**ra, 5 * big_a.size());
  EXPECT_EQ(**rb, 5 * big_b.size());
}

TEST_F(FsTest, DirPathsAndLinks) {
  write_file(dir / "root/x", "x");
  write_file(dir / "root/info.yml", "info");
  write_file(dir / "root/a/inner.txt", "inner");
  write_file(dir / "secret.txt", "secret");
  std::filesystem::create_symlink(dir / "secret.txt", dir / "root/out");
  // A relative link target is resolved from the folder holding the link, so this one stays inside
  // the root, while the link above leads to a file beside it.
  std::filesystem::create_symlink("a/inner.txt", dir / "root/in");
  // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a plain open
  // would hang the test.
  ASSERT_EQ(mkfifo((dir / "root/fifo").c_str(), 0600), 0);

  auto fs = DirFileSystem::open(dir / "root");
  ASSERT_TRUE(fs);
  struct Case {
    const char* path;
    const char* result;
  };
  for (auto [path, result] : std::vector<Case>{
           {"x", "x"},
           {"a/../x", "x"},
           {"/info.yml", "info"},
           {"a\\inner.txt", "inner"},
           {"in", "inner"},
           {"../x", "error: path traversal"},
           {"\\\\srv\\share\\x", "error: prefix inside dir"},
           {"out", "error: path traversal"},       // a link leading out of the root
           {"fifo", "error: not a regular file"},  // refused at once, no blocking open
           {"a", "error: Is a directory (os error 21)"},
       })
    EXPECT_EQ(load(*fs, path), result) << path;

  auto missing = run(fs->load_file("nope.yml"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);

  // Whether load_file can read it: a folder or a FIFO cannot.
  EXPECT_FALSE(exists(*fs, "a"));
  EXPECT_FALSE(exists(*fs, "fifo"));
  EXPECT_TRUE(exists(*fs, "x"));
  EXPECT_TRUE(exists(*fs, "in"));
  EXPECT_FALSE(exists(*fs, "nope"));
  // A link out of the root is an error here and not simply "absent", unlike the folder and the
  // FIFO above.
  auto escape = run(fs->exists("out"));
  ASSERT_FALSE(escape);
  EXPECT_EQ(escape.error().message(), "path traversal");
  EXPECT_EQ(escape.error().kind(), ErrorKind::PathTraversal);
  EXPECT_FALSE(run(fs->exists("../x")));

  // Directory order is unspecified, hence the sort. The listing gives every name in the root,
  // including those that load_file refuses.
  auto names = *fs->list_root();
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("a", "fifo", "in", "info.yml", "out", "x"));
  auto clone = fs->clone_box();
  EXPECT_EQ(load(*clone, "x"), "x");
  EXPECT_EQ(clone->as_any<DirFileSystem>()->root(), dir / "root");
}

TEST_F(FsTest, FromPath) {
  write_file(dir / "chart/info.yml", "i");
  write_file(dir / "notes.txt", "not an archive");
  auto zip_bytes = make_zip({{"S/", ""}, {"S/info.yml", "zipped"}});
  // The bytes go through a string built from iterators, which keeps the NULs that a zip contains.
  write_file(dir / "chart.zip", std::string(zip_bytes.begin(), zip_bytes.end()));
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

  auto folder = fs_from_path((dir / "chart").string());
  ASSERT_TRUE(folder);
  EXPECT_TRUE((*folder)->as_any<DirFileSystem>());
  EXPECT_EQ(load(**folder, "info.yml"), "i");

  auto archive = fs_from_path((dir / "chart.zip").string());
  ASSERT_TRUE(archive);
  EXPECT_EQ(load(**archive, "info.yml"), "zipped");

  // A regular file is tried as an archive whatever its extension, so a text file fails as a bad
  // zip.
  auto notzip = fs_from_path((dir / "notes.txt").string());
  ASSERT_FALSE(notzip);
  EXPECT_EQ(notzip.error().message(),
            fmt::format("cannot open {} as zip archive", (dir / "notes.txt").string()));

  auto missing = fs_from_path((dir / "missing").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);

  // A pipe is neither a folder nor a regular file and must be refused without an open that could
  // block.
  auto pipe = fs_from_path((dir / "pipe").string());
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error().message(), "not dir");

  // The size is checked before anything is read.
  {
    std::FILE* f = std::fopen((dir / "huge.zip").c_str(), "w");
    // Extending the empty file sets its length to one byte over the limit without writing any
    // data.
    ASSERT_EQ(ftruncate(fileno(f), off_t(kMaxArchiveBytes) + 1), 0);
    std::fclose(f);
  }
  auto huge = fs_from_path((dir / "huge.zip").string());
  ASSERT_FALSE(huge);
  // one_line() includes the underlying cause, while message() gives just the outermost context, so
  // the two checks look at different layers of the same error.
  EXPECT_THAT(huge.error().one_line(), HasSubstr("archive too large"));
  EXPECT_EQ(huge.error().message(), fmt::format("failed to read from {}", (dir / "huge.zip").string()));
}

TEST_F(FsTest, Assets) {
  write_file(dir / "assets/respack/click.ogg", "ogg");
  write_file(dir / "assets/top.txt", "top");
  write_file(dir / "outside.txt", "no");
  // The assets folder is a process-wide setting, which is why the end of the test sets it back to
  // "assets".
  set_assets_folder(dir / "assets");
  auto fs = fs_from_assets("respack/");
  EXPECT_EQ(load(*fs, "click.ogg"), "ogg");
  // The boundary is the assets folder, not the "respack/" prefix: one step up from the prefix
  // lands on assets/top.txt, and a second step would leave the folder.
  EXPECT_EQ(load(*fs, "../top.txt"), "top");  // still inside the assets folder
  EXPECT_EQ(load(*fs, "../../outside.txt"), "error: path traversal");
  EXPECT_TRUE(exists(*fs, "click.ogg"));
  EXPECT_FALSE(exists(*fs, "none.ogg"));
  // Here an escaping path counts as absent with no error, whereas DirFileSystem reports one for
  // it.
  EXPECT_FALSE(exists(*fs, "../../outside.txt"));
  // Listing gives nothing even though click.ogg is there and can be loaded, so callers cannot use
  // it to discover assets.
  EXPECT_TRUE(fs->list_root()->empty());
  auto missing = run(fs->load_file("none.ogg"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(load(*fs->clone_box(), "click.ogg"), "ogg");
  set_assets_folder("assets");
}

TEST_F(FsTest, OverlayAndKeepIfExists) {
  write_file(dir / "root/b", "disk b");
  write_file(dir / "root/c", "disk c");
  auto inner = DirFileSystem::open(dir / "root");
  ASSERT_TRUE(inner);
  // "c" exists in memory and on disk, so loading it shows which side wins: the in-memory copy.
  std::map<std::string, Bytes> files{{"a", Bytes{'m'}}, {"c", Bytes{'M'}}};
  OverlayFileSystem overlay(std::make_unique<DirFileSystem>(std::move(*inner)), files);
  struct Case {
    const char* path;
    const char* loaded;
    bool present;
  };
  for (auto [path, loaded, present] :
       std::vector<Case>{{"a", "m", true}, {"b", "disk b", true}, {"c", "M", true}}) {
    EXPECT_EQ(load(overlay, path), loaded) << path;
    EXPECT_EQ(exists(overlay, path), present) << path;
  }
  EXPECT_FALSE(exists(overlay, "d"));
  // The path is not a key of the map, so the question goes to the folder below, which refuses to
  // leave its root.
  EXPECT_FALSE(run(overlay.exists("../d")));  // the inner error is passed on
  auto names = *overlay.list_root();
  // The inner list in its own order, then the keys; adjacent repeats dropped.
  ASSERT_GE(names.size(), 3u);
  // Only the tail is checked because the folder's own names come first in an unspecified order.
  // "c" is listed twice, once from each side, since the "a" key stands between the two.
  EXPECT_THAT(std::vector<std::string>(names.end() - 2, names.end()), ElementsAre("a", "c"));
  EXPECT_THROW((void)overlay.clone_box(), support::Panic);

  std::string present = "c", absent = "zzz";
  auto kept = run(keep_if_exists(overlay, present));
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "c");
  // A name that exists is moved into the result and leaves the caller's string empty; one that
  // does not exist stays untouched, as checked below.
  EXPECT_EQ(present, "");
  auto none = run(keep_if_exists(overlay, absent));
  // Absence is a successful call with an empty optional; the outer result is kept for real errors.
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_EQ(absent, "zzz");
}

// The start-up walk runs in a copy of this executable placed in a temporary tree.
TEST(InitAssetsProbe, Report) {
  if (std::getenv("TARVO_ASSETS_PROBE") == nullptr) GTEST_SKIP() << "runs only as a child of InitAssets";
  init_assets();
  // The parent process searches for these exact lines, so their wording must match the
  // expectations in the next test.
  std::printf("cwd=%s\nassets=%s\n", std::filesystem::current_path().c_str(), assets_folder().c_str());
}

TEST(InitAssets, WalksUpFromTheExecutable) {
  TempDir dir;
  // Resolves links in the temporary path, because the child reports its working folder in resolved
  // form and the strings are compared.
  auto tree = std::filesystem::canonical(dir.path());
  std::filesystem::create_directories(tree / "game/assets");
  std::filesystem::create_directories(tree / "game/bin/x");
  std::filesystem::create_directories(tree / "elsewhere");
  std::filesystem::copy_file("/proc/self/exe", tree / "game/bin/x/probe");
  std::filesystem::permissions(tree / "game/bin/x/probe", std::filesystem::perms::owner_all);

  auto run_probe = [&](const std::filesystem::path& exe) {
    // The child starts in "elsewhere", which is not above the executable, so ending up in "game"
    // proves that the walk begins at the executable and not at the working folder. The variable
    // switches the probe on, and the filter keeps the child from running the other tests.
    std::string cmd =
        fmt::format("cd '{}' && TARVO_ASSETS_PROBE=1 '{}' --gtest_filter=InitAssetsProbe.Report 2>&1",
                    (tree / "elsewhere").string(), exe.string());
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      pclose(p);
    }
    return out;
  };
  std::string found = run_probe(tree / "game/bin/x/probe");
  // From game/bin/x the walk goes up through game/bin to game, the first folder with an "assets"
  // entry. The newline in the pattern keeps a longer path from matching.
  EXPECT_THAT(found, HasSubstr(fmt::format("cwd={}\n", (tree / "game").string())));
  EXPECT_THAT(found, HasSubstr("assets=assets\n"));

  // Without an "assets" entry above it, the working folder stays.
  std::filesystem::remove_all(tree / "game/assets");
  std::string none = run_probe(tree / "game/bin/x/probe");
  EXPECT_THAT(none, HasSubstr(fmt::format("cwd={}\n", (tree / "elsewhere").string())));
  EXPECT_THAT(none, HasSubstr("assets=assets\n"));
}

// Logging is set up once per process, so the warning is looked for in a child.
TEST(InitAssets, AnAssetsRootThatCannotBeEnteredIsAWarningAndTheFolderStays) {
  // The threadsafe style starts the executable afresh for the child and repeats this test up to
  // the exit check, so the child does not inherit threads or logging already set up here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  write_file(dir.path() / "not-a-folder", "x");
  // The child clears the log variable so that an outside setting cannot hide the warning, then
  // exits with 0 only if entering failed and the working folder is unchanged. The warning itself
  // is matched against the child's standard error.
  EXPECT_EXIT(
      {
        unsetenv("TARVO_LOG");
        tarvo_log::init_logging(dir.path() / "logs");
        const auto before = std::filesystem::current_path();
        const bool entered = enter_assets_root(dir.path() / "not-a-folder");
        std::_Exit(!entered && std::filesystem::current_path() == before ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "WARN.*quil::fs.*err=Not a directory \\(os error 20\\).*cannot enter the assets root .*not-a-folder");
}
