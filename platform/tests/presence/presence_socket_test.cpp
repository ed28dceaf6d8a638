#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/presence_socket.h"
#include "platform/testing/socket_listener.h"
#include "support/testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;

TEST(PresenceSocketDir, FollowsTheEnvironment) {
  const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"};
  std::optional<std::string> saved[4];
  for (int i = 0; i < 4; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  struct Case {
    std::array<const char*, 4> values;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"/run/user/1", "/t1", "/t2", "/t3"}, "/run/user/1"},
      {{nullptr, "/t1", "/t2", "/t3"}, "/t1"},
      {{"", nullptr, "/t2", "/t3"}, "/t2"},
      {{nullptr, nullptr, nullptr, "/t3"}, "/t3"},
      {{nullptr, nullptr, nullptr, nullptr}, "/tmp"},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) c.values[i] ? ::setenv(names[i], c.values[i], 1) : ::unsetenv(names[i]);
    EXPECT_EQ(platform::presence_socket_dir().string(), c.expected);
  }
  for (int i = 0; i < 4; ++i) saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

// A fresh runtime folder for the sockets, set as XDG_RUNTIME_DIR while the test runs.
class PresenceSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) saved_ = v;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    saved_ ? ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string socket(int n) const { return (dir_ / ("discord-ipc-" + std::to_string(n))).string(); }

  support::testing::TempDir temp_;
  std::filesystem::path dir_;
  std::optional<std::string> saved_;
};

TEST_F(PresenceSocketTest, ConnectsToTheFirstListeningSocketPastFilesAndStaleOnes) {
  std::ofstream(socket(0)) << "not a socket";
  { platform::testing::SocketListener stale(socket(1)); }  // its file stays, nobody listens
  ASSERT_TRUE(std::filesystem::exists(socket(1)));
  platform::testing::SocketListener client(socket(3));
  ASSERT_TRUE(client.ok());

  const int fd = platform::connect_presence_socket();
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "a started handler must not inherit it";
  ASSERT_TRUE(client.accept(2s));
  ASSERT_EQ(::send(fd, "hi", 2, MSG_NOSIGNAL), 2);
  EXPECT_EQ(client.read_bytes(2, 2s), "hi");
  ::close(fd);
  EXPECT_TRUE(client.sees_end(2s));
}

TEST_F(PresenceSocketTest, NoSocketIsNoConnection) {
  EXPECT_EQ(platform::connect_presence_socket(), -1);
  std::ofstream(socket(0)) << "";
  EXPECT_EQ(platform::connect_presence_socket(), -1);
}

}  // namespace
