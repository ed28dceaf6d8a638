/*
 * Exercises the client side of the presence connection against listeners made in a temporary
 * runtime folder. It covers the choice of folder from the environment, the search through numbered
 * socket names, and the life of a connection: sending, receiving through a duplicate, shutting
 * down and closing. The fixture redirects XDG_RUNTIME_DIR, so the tests do not meet sockets of the
 * real session.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/presence_socket.h"
#include "platform/testing/socket_listener.h"
#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

namespace {

using namespace std::chrono_literals;

// The first variable in the order of names that is set and not empty wins, with /tmp as the last
// resort. In the third case XDG_RUNTIME_DIR is "" and TMPDIR is unset, so TMP gives "/t2".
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
  // The checks above are EXPECT and not ASSERT, so a mismatch still reaches this restore.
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
  // Tells a variable that was unset from one that was empty, and puts back whichever it was.
  void TearDown() override {
    saved_ ? ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string socket(int n) const { return (dir_ / ("discord-ipc-" + std::to_string(n))).string(); }

  support::testing::TempDir temp_;
  std::filesystem::path dir_;
  std::optional<std::string> saved_;
};

// Number 0 is a plain file, 1 a stale socket, 2 is absent and 3 listens: the search must survive
// three different failures, a gap in the numbers among them.
TEST_F(PresenceSocketTest, ConnectsToTheFirstListeningSocketPastFilesAndStaleOnes) {
  std::ofstream(socket(0)) << "not a socket";
  {
    platform::testing::SocketListener stale(socket(1));
  }  // its file stays, nobody listens
  ASSERT_TRUE(std::filesystem::exists(socket(1)));
  platform::testing::SocketListener client(socket(3));
  ASSERT_TRUE(client.ok());

  auto conn = platform::PresenceSocket::connect();
  ASSERT_TRUE(conn);
  EXPECT_TRUE(::fcntl(conn->fd(), F_GETFD) & FD_CLOEXEC) << "a started handler must not inherit it";
  // The connect has already returned by now: the listener's queue holds the connection until it is
  // accepted, so one thread can play both sides.
  ASSERT_TRUE(client.accept(2s));
  ASSERT_TRUE(conn->send("hi"));
  EXPECT_EQ(client.read_bytes(2, 2s), "hi");
  conn.reset();  // the object owns the descriptor: dropping it closes the connection
  EXPECT_TRUE(client.sees_end(2s));
}

TEST_F(PresenceSocketTest, AReaderOnASecondDescriptorEndsWhenTheConnectionIsShutDown) {
  platform::testing::SocketListener client(socket(0));
  ASSERT_TRUE(client.ok());
  auto conn = platform::PresenceSocket::connect();
  ASSERT_TRUE(conn);
  ASSERT_TRUE(client.accept(2s));
  // A second descriptor for the same connection. Shutting down acts on the connection and so
  // reaches both, whereas closing one descriptor would leave the other open.
  auto reader = conn->duplicate();
  ASSERT_TRUE(reader);
  EXPECT_NE(reader->fd(), conn->fd());

  ASSERT_TRUE(client.send("frame"));
  char got[5] = {};
  ASSERT_TRUE(reader->receive(got, sizeof got));
  EXPECT_EQ(std::string(got, sizeof got), "frame");

  // A read blocked on the reader's descriptor returns once the other is shut down.
  std::promise<bool> ended;
  std::thread blocked([&] {
    char more = 0;
    ended.set_value(reader->receive(&more, 1));
  });
  // Gives the thread time to block in receive. Should it start later, it finds the connection
  // already shut down and ends just the same.
  std::this_thread::sleep_for(50ms);
  conn->shut_down();
  auto result = ended.get_future();
  const bool in_time = result.wait_for(support::testing::kHangLimit) == std::future_status::ready;
  if (!in_time) client.send("x");  // unblock the thread rather than hang the test
  // Joined before any assertion can return from the test, since destroying a std::thread that is
  // still joinable terminates the process.
  blocked.join();
  ASSERT_TRUE(in_time);
  EXPECT_FALSE(result.get());
  EXPECT_FALSE(conn->send("late"));
}

TEST_F(PresenceSocketTest, NoSocketIsNoConnection) {
  EXPECT_FALSE(platform::PresenceSocket::connect());
  // A plain file at the first name is no connection either, even when it is the only candidate.
  std::ofstream(socket(0)) << "";
  EXPECT_FALSE(platform::PresenceSocket::connect());
}

}  // namespace
