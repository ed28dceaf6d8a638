/*
 * Opens the same archive with ZipReader once from a span and once from a descriptor, and runs
 * identical checks on both: member names and flags, data, and the size cap. Afterwards it checks
 * that the descriptor is still usable by the caller, and that a file which is no archive is
 * refused.
 */
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/fs.h"
#include "engine/testing/zip_writer.h"
#include "engine/unzip.h"
#include "log/testing/test_util.h"
#include "support/panic.h"

using engine::ext::ZipReader;
using engine::testing::write_zip;
using engine::testing::ZipEntry;

namespace {

// One archive, read from memory and from an open file: the same members (a NUL in a name
// reads as a space and marks the member unsafe), the same data and the same cap.
TEST(ZipReaderForms, MemoryAndFileReadAlike) {
  // The order matters: the checks below read members by index, 0 for "alpha" and 4 for the 5000
  // bytes.
  const std::string archive = write_zip({
      {.name = "custom/a.zip", .data = "alpha"},
      {.name = std::string("bad\0name", 8), .data = "x"},
      {.name = "../up.txt", .data = "up"},
      {.name = "dir/", .data = "", .method = 0},
      {.name = "big.bin", .data = std::string(5000, 'b')},
  });
  testutil::TempDir holder;
  testutil::write_file(holder / "a.zip", archive);
  const int fd = ::open((holder / "a.zip").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);

  // Both readers are gathered first so that one loop holds them to the same expectations.
  std::vector<ZipReader> readers;
  readers.push_back(support::must(
      ZipReader::open(std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size())),
      "memory"));
  {
    auto from_file = ZipReader::open(fd);
    ASSERT_TRUE(from_file) << from_file.error().one_line();
    readers.push_back(std::move(*from_file));
  }
  for (ZipReader& zip : readers) {
    std::vector<std::string> members;
    for (const auto& m : zip.members())
      members.push_back(m.name + (m.safe ? "" : " unsafe") + (m.folder ? " folder" : ""));
    EXPECT_THAT(members, testing::ElementsAre("custom/a.zip", "bad name unsafe", "../up.txt unsafe",
                                              "dir/ folder", "big.bin"));
    std::string got;
    // The data may arrive in several pieces, so the callback appends.
    ASSERT_TRUE(zip.read(0, 100, [&](std::span<const char> c) {
      got.append(c.data(), c.size());
      return support::Result<void>{};
    }));
    EXPECT_EQ(got, "alpha");
    // 5000 bytes against a cap of 4096; the error names the member.
    auto capped = zip.read(4, 4096, [](std::span<const char>) { return support::Result<void>{}; });
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().message(), "file too large: big.bin");
  }
  // The descriptor stays the caller's: open, and readable from its start.
  readers.clear();
  // The readers are gone by now, so one that had closed the descriptor would make pread fail.
  // pread takes its own offset and ignores the current position.
  char first[2] = {};
  EXPECT_EQ(::pread(fd, first, 2, 0), 2);
  EXPECT_EQ(std::string(first, 2), "PK");
  ::close(fd);

  // Opened for reading as well, since the reader gets this same descriptor after the write.
  const int junk = ::open((holder / "junk").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::write(junk, "PK not a zip", 12), 12);
  EXPECT_FALSE(ZipReader::open(junk));
  ::close(junk);
}

}  // namespace
