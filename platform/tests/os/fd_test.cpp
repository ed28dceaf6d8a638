/*
 * Checks the bounded reader, the full writer and the owning descriptor wrapper against real files,
 * pipes and device nodes. The read tests go through both forms of read_capped, by path and by open
 * descriptor, and expect either the whole content or an error, never a shortened result. The write
 * test pairs write_all with read_capped over a pipe, so each checks the other. The ownership test
 * follows raw descriptor numbers and asks the kernel whether they are still open.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/testing/temp_dir.h"

namespace {

using support::ErrorKind;
using support::testing::TempDir;

// Answers for the number alone: if another open has taken a closed number again, it counts as
// open, so call it before opening anything else.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(ReadCapped, ReadsUpToTheLimitAndRefusesOneByteMore) {
  TempDir dir;
  struct Row {
    std::size_t size;
    std::size_t limit;
    bool read;
  };
  // 65536 is the read's own chunk: the limit is counted across chunks, not per chunk.
  const Row rows[] = {{0, 0, true},           {1, 0, false},           {5, 5, true},
                      {6, 5, false},          {65536, 65536, true},    {65537, 65536, false},
                      {200000, 200000, true}, {200001, 200000, false}, {200000, 65537, false}};
  for (const Row& row : rows) {
    const auto path = dir / "f";
    std::string bytes(row.size, '\0');
    // As 7 is odd, the pattern repeats only after 256 bytes; a lost or doubled byte shifts what
    // follows and breaks the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    support::testing::write_file(path, bytes);
    auto got = platform::read_capped(path, row.limit);
    SCOPED_TRACE(::testing::Message() << row.size << " bytes, limit " << row.limit);
    ASSERT_EQ(got.has_value(), row.read);
    if (row.read) {
      EXPECT_EQ(*got, bytes);
    } else {
      EXPECT_EQ(got.error().kind(), ErrorKind::TooLarge);
    }
  }
}

TEST(ReadCapped, AnEndlessSourceStopsAtTheLimit) {
  // /dev/zero reports a size of 0 and never ends: only counting what came stops it.
  platform::UniqueFd zero(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(zero);
  auto got = platform::read_capped(zero.get(), 1 << 20);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), ErrorKind::TooLarge);
}

TEST(ReadCapped, ReadsAnOpenDescriptorFromItsPosition) {
  TempDir dir;
  support::testing::write_file(dir / "f", "header:body");
  platform::UniqueFd fd(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd);
  // 7 is the length of "header:", so 4 bytes remain of 11. A limit of 4 passes only if counting
  // starts at the position and not at the file's beginning.
  ASSERT_EQ(::lseek(fd.get(), 7, SEEK_SET), 7);
  auto got = platform::read_capped(fd.get(), 4);
  ASSERT_TRUE(got) << got.error().one_line();
  EXPECT_EQ(*got, "body");
}

TEST(ReadCapped, FailuresAreSystemErrorsThatLeaveTheFileToTheCaller) {
  TempDir dir;
  auto missing = platform::read_capped(dir / "missing", 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
  // Linux lets a directory be opened for reading and fails the read itself, hence EISDIR here
  // instead of an error from the open.
  auto folder = platform::read_capped(dir.path(), 10);
  ASSERT_FALSE(folder);
  ASSERT_NE(folder.error().payload<platform::SystemError>(), nullptr);
  EXPECT_EQ(folder.error().payload<platform::SystemError>()->code, EISDIR);
}

TEST(WriteAll, WritesEverythingThroughShortWrites) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  platform::UniqueFd read_end(fds[0]);
  platform::UniqueFd write_end(fds[1]);
  // Four times a pipe's default capacity: the writes come back short while the reader
  // drains the pipe.
  std::string bytes(256 * 1024, 'x');
  // Marks the start of each 4096-byte block with a letter: block 0 gets 'a', block 25 'z', block
  // 26 'a' again. A block out of place then shows against the plain 'x' filling.
  for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = char('a' + i / 4096 % 26);
  std::string got;
  // Has to run before the write starts: with nobody draining the pipe, a blocking write of 256 KiB
  // would never return.
  std::thread reader([&] {
    auto all = platform::read_capped(read_end.get(), bytes.size());
    if (all) got = *all;
  });
  auto written = platform::write_all(write_end.get(), bytes);
  // The reader meets the end of the pipe only when the last write end is closed, so this comes
  // before the join. Reading got is free of a race once the join is done.
  write_end.reset();
  reader.join();
  ASSERT_TRUE(written) << written.error().one_line();
  EXPECT_EQ(got, bytes);

  platform::UniqueFd read_only(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  auto refused = platform::write_all(read_only.get(), "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "write: Bad file descriptor (os error 9)");
}

TEST(UniqueFd, ClosesOnceWhereverOwnershipEnds) {
  const int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    platform::UniqueFd first(a);
    platform::UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), a);
    // Leaves b to the closing brace: the assignment ends a, the end of the scope ends b.
    second = platform::UniqueFd(b);  // the old descriptor is closed, the new one held
    EXPECT_FALSE(is_open(a));
    EXPECT_TRUE(is_open(b));
  }
  EXPECT_FALSE(is_open(b));

  platform::UniqueFd kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  // After release the wrapper no longer closes the descriptor, so the test must do so itself.
  const int raw = kept.release();
  EXPECT_TRUE(is_open(raw));
  ::close(raw);

  platform::UniqueFd closing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  EXPECT_TRUE(closing.close().has_value());
  EXPECT_FALSE(closing.valid());
  EXPECT_TRUE(closing.close().has_value());  // nothing left to close
}

}  // namespace
