#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/single_instance.h"
#include "support/testing/temp_dir.h"

namespace {

using platform::HandoverListener;
using platform::InstanceLock;

// XDG_RUNTIME_DIR pointed at a fresh folder for one test.
struct RuntimeDir {
  support::testing::TempDir dir;
  std::string old;
  bool had = false;
  RuntimeDir() {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) {
      old = v;
      had = true;
    }
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  }
  ~RuntimeDir() {
    if (had) {
      ::setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::filesystem::path folder() const { return dir.path() / "tarvo"; }
};

std::optional<std::string> round_trip(HandoverListener& listener, const std::filesystem::path& folder,
                                      const std::string& text) {
  auto got = std::async(std::launch::async, [&] { return listener.receive(); });
  (void)platform::send_handover(folder, text);
  auto r = got.get();
  EXPECT_TRUE(r);
  return r ? *r : std::nullopt;
}

}  // namespace

TEST(Instance, ThePrivateFolderAndTheLock) {
  RuntimeDir rt;
  auto folder = platform::instance_folder();
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_EQ(*folder, rt.folder());
  struct stat st{};
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto first = platform::acquire_instance_lock(*folder);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, InstanceLock::Acquired);
  // A second open of the lock, even from this process, finds it held.
  auto second = platform::acquire_instance_lock(*folder);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, InstanceLock::Held);

  // A folder others may enter, or a link, is never used.
  RuntimeDir open_modes;
  std::filesystem::create_directory(open_modes.folder());
  ::chmod(open_modes.folder().c_str(), 0755);
  EXPECT_FALSE(platform::instance_folder());
  RuntimeDir linked;
  std::filesystem::create_directory_symlink(linked.dir.path(), linked.folder());
  EXPECT_FALSE(platform::instance_folder());
}

TEST(Instance, MessagesArriveWholeWithinTheLimits) {
  RuntimeDir rt;
  auto folder = platform::instance_folder();
  ASSERT_TRUE(folder);
  // A socket file left behind by a dead instance is replaced.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = *platform::handover_socket_path(*folder);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  EXPECT_FALSE(platform::send_handover(*folder, "nobody listens"));
  auto listener =
      HandoverListener::bind(*folder, {.max_message = 64 * 1024, .peer_time = std::chrono::seconds(2)});
  ASSERT_TRUE(listener) << listener.error().message();
  struct stat st{};
  ASSERT_EQ(::stat(platform::handover_socket_path(*folder)->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string big(10'000, 'x');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(round_trip(*listener, *folder, big), big);
  EXPECT_EQ(round_trip(*listener, *folder, std::string(64 * 1024, 'y')), std::string(64 * 1024, 'y'));
  EXPECT_EQ(round_trip(*listener, *folder, std::string(64 * 1024 + 1, 'z')), std::nullopt);
  EXPECT_EQ(round_trip(*listener, *folder, ""), std::nullopt);
  // And the listener goes on serving.
  EXPECT_EQ(round_trip(*listener, *folder, "C:/x.zip"), "C:/x.zip");
}

TEST(Instance, ASilentPeerIsDroppedAfterItsTime) {
  RuntimeDir rt;
  auto folder = platform::instance_folder();
  ASSERT_TRUE(folder);
  auto listener =
      HandoverListener::bind(*folder, {.max_message = 1024, .peer_time = std::chrono::milliseconds(200)});
  ASSERT_TRUE(listener);
  auto got = std::async(std::launch::async, [&] { return listener->receive(); });
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = *platform::handover_socket_path(*folder);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  auto r = got.get();  // returns although the peer never closes
  ::close(fd);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, std::nullopt);
}

TEST(Instance, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
  RuntimeDir rt;
  auto folder = platform::instance_folder();
  ASSERT_TRUE(folder);
  auto listener = HandoverListener::bind(*folder);
  ASSERT_TRUE(listener);
  // Open the modes so that only the peer check stands in the way.
  ::chmod(rt.dir.path().c_str(), 0777);
  ::chmod(folder->c_str(), 0777);
  ::chmod(platform::handover_socket_path(*folder)->c_str(), 0666);
  auto got = std::async(std::launch::async, [&] { return listener->receive(); });
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (*folder / "deeplink.sock").string();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
    // The listener may refuse the peer before it writes: a failed send is that refusal.
    const char text[] = "tarvo://evil";
    (void)::send(fd, text, sizeof text - 1, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char c;
    (void)::recv(fd, &c, 1, 0);  // until the listener closes
    ::_exit(0);
  }
  auto r = got.get();
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, std::nullopt);
}

// The running instance removes its socket and lock file as it ends, while it still holds
// the lock. A start that opened the lock file before that and locks it after has locked a
// file no later start can find: it must take the file now at the path instead, or two
// instances would run.
TEST(Instance, AnEndingInstanceRemovesItsFilesAndNoStartKeepsALockOnARemovedFile) {
  RuntimeDir rt;
  auto folder = platform::instance_folder();
  ASSERT_TRUE(folder);
  const auto lock_path = *folder / "instance.lock";
  const auto socket_path = std::filesystem::path(*platform::handover_socket_path(*folder));

  auto running = platform::InstanceLockFile::open(*folder);
  ASSERT_TRUE(running);
  ASSERT_EQ(*running->lock(), InstanceLock::Acquired);
  ASSERT_TRUE(HandoverListener::bind(*folder));
  auto starting = platform::InstanceLockFile::open(*folder);
  ASSERT_TRUE(starting);
  EXPECT_EQ(*starting->lock(), InstanceLock::Held);

  running->remove_and_unlock();
  EXPECT_FALSE(std::filesystem::exists(lock_path));
  EXPECT_FALSE(std::filesystem::exists(socket_path));

  // The lock is free now; the start that waited takes it, on a file at the path.
  ASSERT_EQ(*starting->lock(), InstanceLock::Acquired);
  EXPECT_TRUE(std::filesystem::exists(lock_path));
  auto later = platform::InstanceLockFile::open(*folder);
  ASSERT_TRUE(later);
  EXPECT_EQ(*later->lock(), InstanceLock::Held) << "two starts both hold a lock";

  starting->remove_and_unlock();
  EXPECT_TRUE(std::filesystem::is_empty(*folder));
  // Not locked: removes nothing of the next holder's.
  ASSERT_EQ(*later->lock(), InstanceLock::Acquired);
  starting->remove_and_unlock();
  EXPECT_TRUE(std::filesystem::exists(lock_path));
}
