// The signal-safe dump writer: its text buffer, its folders and file, and the filter that
// keeps the executable mappings of a maps listing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/crash_dump.h"
#include "support/testing/temp_dir.h"

namespace {

TEST(FixedText, FormatsNumbersAndCutsWhatDoesNotFit) {
  platform::FixedText<64> text;
  text.append("n=").append_decimal(0).append(" ").append_decimal(18446744073709551615u).append(" ");
  text.append_hex(0).append(" ").append_hex(0xdeadbeefu);
  EXPECT_EQ(text.view(), "n=0 18446744073709551615 0x0 0xdeadbeef");
  EXPECT_FALSE(text.truncated());

  platform::FixedText<8> small;
  small.append("tarvo-").append_decimal(1700000000);
  EXPECT_EQ(small.view(), "tarvo-1");
  EXPECT_TRUE(small.truncated());
  EXPECT_EQ(std::string(small.c_str()), "tarvo-1");
}

TEST(CrashDumpFiles, FoldersAndFileArePrivateAndALinkIsRefused) {
  support::testing::TempDir dir;
  const std::filesystem::path folder = dir.path() / "data" / "logs" / "minidumps";
  ASSERT_TRUE(platform::make_private_dirs(folder.c_str()));
  for (const auto& p : {dir.path() / "data", dir.path() / "data" / "logs", folder}) {
    struct stat st{};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_TRUE(platform::make_private_dirs(folder.c_str())) << "an existing folder is fine";
  EXPECT_FALSE(platform::make_private_dirs("relative/path"));

  const std::filesystem::path file = folder / "tarvo-1.dmp";
  std::ofstream(file) << "an older dump, longer than the new one";
  const int fd = platform::open_dump_file(file.c_str());
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(platform::write_fully(fd, "new"));
  ::close(fd);
  EXPECT_EQ(support::testing::read_file(file), "new");
  const std::filesystem::path fresh = folder / "tarvo-3.dmp";
  const int made = platform::open_dump_file(fresh.c_str());
  ASSERT_GE(made, 0);
  EXPECT_EQ(::fcntl(made, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ::close(made);
  struct stat st{};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted in the dump's place is not followed.
  const std::filesystem::path target = dir.path() / "elsewhere";
  std::ofstream(target) << "kept";
  std::filesystem::create_symlink(target, folder / "tarvo-2.dmp");
  EXPECT_LT(platform::open_dump_file((folder / "tarvo-2.dmp").c_str()), 0);
  EXPECT_EQ(support::testing::read_file(target), "kept");

  // A plain file where a folder should be.
  EXPECT_FALSE(platform::make_private_dirs((dir.path() / "elsewhere" / "x").c_str()));
}

TEST(CrashDumpMappings, KeepsOnlyTheLinesOfExecutableMappings) {
  support::testing::TempDir dir;
  const std::string long_path(3000, 'p');
  const std::string listing =
      "55d0-55d1 r--p 00000000 fe:00 1 /usr/bin/tarvo\n"
      "55d1-55d2 r-xp 00001000 fe:00 1 /usr/bin/tarvo\n"
      "55d2-55d3 rw-p 00000000 00:00 0 [heap]\n"
      "7f00-7f01 r-xp 00000000 fe:00 2 /" +
      long_path +
      "\n"
      "ffff-10000 --xp 00000000 00:00 0 [vsyscall]";  // the last line has no line feed
  const auto in_path = dir.path() / "maps";
  std::ofstream(in_path) << listing;
  const auto out_path = dir.path() / "out";
  const int in = ::open(in_path.c_str(), O_RDONLY);
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  EXPECT_TRUE(platform::copy_executable_lines(in, out));
  ::close(in);
  ::close(out);
  const std::string got = support::testing::read_file(out_path);
  const std::string cut = "7f00-7f01 r-xp 00000000 fe:00 2 /" + long_path;
  EXPECT_EQ(got, "55d1-55d2 r-xp 00001000 fe:00 1 /usr/bin/tarvo\n" + cut.substr(0, 1023) +
                     "\nffff-10000 --xp 00000000 00:00 0 [vsyscall]\n");
}

}  // namespace
