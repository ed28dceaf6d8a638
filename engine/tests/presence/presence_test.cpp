/*
 * Runs a DiscordPresence against a fake Discord client that listens on discord-ipc sockets in a
 * temporary directory. The fixture points XDG_RUNTIME_DIR at that directory, so the connections
 * land on the fake. The socket tests hand settings to the presence, whose own thread connects, and
 * then accept and read on the test thread with time limits. A frame is two little-endian 32-bit
 * words, opcode and payload length, followed by a JSON payload. The command text is also checked
 * directly, without a socket.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "engine/desktop/presence.h"
#include "log/testing/test_util.h"
#include "platform/testing/socket_listener.h"
#include "support/testing/eventually.h"

namespace {

using namespace std::chrono_literals;
using engine::DiscordPresence;
using engine::PresenceActivity;
// What the fake waits for before it gives up: only a hung presence thread takes that long.
constexpr std::chrono::milliseconds kWait = support::testing::kHangLimit;

// The tests lean on these values: the 200 ms silence check spans ten send intervals, a sleep of
// 120 ms covers about two backoffs, and the 300 ms ready wait is long enough to be measured.
// Changing one means checking those numbers again.
const DiscordPresence::Timings kFast{
    .idle = 10ms, .no_client_id = 20ms, .ready_wait = 300ms, .send_interval = 20ms, .backoff = 50ms};

// The Discord client's IPC socket, speaking in frames.
class FakeDiscord {
 public:
  explicit FakeDiscord(const std::string& path) : socket_(path) {}
  bool ok() const { return socket_.ok(); }
  bool accept(std::chrono::milliseconds timeout) { return socket_.accept(timeout); }
  std::optional<std::string> read_bytes(std::size_t n, std::chrono::milliseconds timeout) {
    return socket_.read_bytes(n, timeout);
  }
  bool sees_end(std::chrono::milliseconds timeout) { return socket_.sees_end(timeout); }

  struct Frame {
    std::uint32_t opcode;
    std::string payload;
  };
  // Reads the 8 header bytes, then exactly as many payload bytes as the second word says. The
  // timeout applies to each of the two reads, so a call can take up to twice as long. Nullopt
  // means that either part failed to arrive.
  std::optional<Frame> read_frame(std::chrono::milliseconds timeout) {
    auto header = read_bytes(8, timeout);
    if (!header) return std::nullopt;
    auto u32 = [&](int at) {
      std::uint32_t v = 0;
      // Bytes are joined from the highest down: 19 00 00 00 at offset 4 gives 0x19 = 25. The cast
      // keeps a byte of 0x80 or more from being sign-extended over the bits already gathered.
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>((*header)[at + i]);
      return v;
    };
    auto payload = read_bytes(u32(4), timeout);
    if (!payload) return std::nullopt;
    return Frame{u32(0), *payload};
  }

  // A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
  void send_frame(std::uint32_t opcode, const std::string& payload) {
    ASSERT_TRUE(socket_.send(engine::presence_frame(opcode, payload)));
  }

 private:
  platform::testing::SocketListener socket_;
};

// Skips the 9 characters of the key, colon and opening quote and returns what stands before the
// closing quote. Without a nonce the result is empty, and std::stoull would throw on it.
std::string nonce_of(const std::string& command) {
  const auto at = command.find("\"nonce\":\"");
  if (at == std::string::npos) return {};
  const auto from = at + 9;
  return command.substr(from, command.find('"', from) - from);
}

// Relies on the nonce being the last member: everything from its comma on is cut. If there is
// none, find gives npos and the whole command comes back.
std::string without_nonce(const std::string& command) {
  return command.substr(0, command.find(",\"nonce\""));
}

// The variable is changed for the whole process. A test body's locals, the presence among them,
// are destroyed before TearDown puts the old value back.
class PresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because setenv may invalidate the pointer from getenv. An unset variable
    // leaves saved_ empty, so TearDown unsets it again rather than setting it to an empty string.
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) saved_ = v;
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string socket(int n) const { return (dir_ / ("discord-ipc-" + std::to_string(n))).string(); }
  std::string args_prefix() const { return "{\"args\":{\"activity\":"; }

  testutil::TempDir dir_;
  std::optional<std::string> saved_;
};

// Whole strings are compared, so spacing and the alphabetical order of members count at each
// level. Empty texts and a start of zero or less leave their members out, and the nonce is a
// quoted string while the pid is a bare number.
TEST_F(PresenceTest, CommandsAreCompactWithSortedMembers) {
  // The first brace closes the activity object, which is why the null case can't use this ending
  // and is spelled out whole.
  const std::string pid_cmd = "},\"pid\":42},\"cmd\":\"SET_ACTIVITY\",\"nonce\":\"7\"}";
  struct Case {
    std::string name;
    std::optional<PresenceActivity> activity;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no activity", std::nullopt,
       "{\"args\":{\"activity\":null,\"pid\":42},\"cmd\":\"SET_ACTIVITY\",\"nonce\":\"7\"}"},
      {"empty texts and no start", PresenceActivity{"", "", 0},
       args_prefix() + "{\"assets\":{\"large_text\":\"DAVERA\"},\"instance\":false" + pid_cmd},
      {"negative start is no start", PresenceActivity{"", "", -5},
       args_prefix() + "{\"assets\":{\"large_text\":\"DAVERA\"},\"instance\":false" + pid_cmd},
      {"every member", PresenceActivity{"Song \"X\"", "Playing \xC2\xB7 IN Lv.13", 1700000000},
       args_prefix() +
           "{\"assets\":{\"large_text\":\"DAVERA\"},\"details\":\"Song \\\"X\\\"\",\"instance\":"
           "false,\"state\":\"Playing \xC2\xB7 IN Lv.13\",\"timestamps\":{\"start\":1700000000}" +
           pid_cmd},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::presence_command(c.activity, 42, 7), c.expected) << c.name;
}

TEST_F(PresenceTest, HandshakeThenOneCommandPerChange) {
  FakeDiscord discord(socket(0));
  ASSERT_TRUE(discord.ok());
  DiscordPresence presence(kFast);
  presence.set_client_id("123");
  presence.set_enabled(true);
  ASSERT_TRUE(discord.accept(kWait));

  // The length is explicit because a string built from a plain char pointer would end at the first
  // zero byte. It is 8 header bytes plus 25 of JSON, and 25 is the 0x19 in the header.
  const std::string handshake("\x00\x00\x00\x00\x19\x00\x00\x00{\"client_id\":\"123\",\"v\":1}", 33);
  EXPECT_EQ(discord.read_bytes(33, kWait), handshake);
  // A payload that does not parse must not end the connection: the READY after it still has to
  // lead to the first command.
  discord.send_frame(1, "not json");
  discord.send_frame(1, "{\"cmd\":\"READY\",\"data\":{}}");

  auto first = discord.read_frame(kWait);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->opcode, 1u);
  // The match stops before the pid's digits, which differ from run to run.
  EXPECT_TRUE(first->payload.starts_with("{\"args\":{\"activity\":null,\"pid\":")) << first->payload;

  presence.set_activity(PresenceActivity{"Chart", "Playing", 0});
  auto second = discord.read_frame(kWait);
  ASSERT_TRUE(second);
  // The brace right after the state shows that a start of 0 wrote no timestamps, which would sort
  // after it.
  EXPECT_NE(second->payload.find("\"details\":\"Chart\",\"instance\":false,\"state\":\"Playing\"}"),
            std::string::npos)
      << second->payload;
  // Unchanged: nothing more over many send intervals.
  EXPECT_FALSE(discord.read_frame(200ms));

  presence.set_activity(PresenceActivity{"Chart", "Paused", 0});
  auto third = discord.read_frame(kWait);
  ASSERT_TRUE(third);
  EXPECT_NE(third->payload.find("\"state\":\"Paused\""), std::string::npos);
  // The nonce differs in each command, so it is cut off first; otherwise this would hold even for
  // two equal activities.
  EXPECT_NE(without_nonce(third->payload), without_nonce(second->payload));
  // Compared as numbers, since as text "10" would sort before "9".
  EXPECT_LT(std::stoull(nonce_of(first->payload)), std::stoull(nonce_of(second->payload)));
  EXPECT_LT(std::stoull(nonce_of(second->payload)), std::stoull(nonce_of(third->payload)));

  presence.set_activity(std::nullopt);
  auto fourth = discord.read_frame(kWait);
  ASSERT_TRUE(fourth);
  EXPECT_TRUE(fourth->payload.starts_with("{\"args\":{\"activity\":null,")) << fourth->payload;

  // Switching off ends the connection: the socket is shut down, not left open.
  presence.set_enabled(false);
  EXPECT_TRUE(discord.sees_end(kWait));
}

TEST_F(PresenceTest, NoReadyStillSendsAfterTheWait) {
  FakeDiscord discord(socket(0));
  DiscordPresence presence(kFast);
  presence.set_client_id("9");
  presence.set_enabled(true);
  ASSERT_TRUE(discord.accept(kWait));
  ASSERT_TRUE(discord.read_frame(kWait));
  // The handshake has been read and no READY is sent, so the next frame comes only when ready_wait
  // runs out. That wait may begin slightly before this reading, hence the check for 250 ms instead
  // of 300.
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(discord.read_frame(kWait));
  EXPECT_GE(std::chrono::steady_clock::now() - before, 250ms);
}

TEST_F(PresenceTest, BlankClientIdConnectsNowhereUntilAnIdIsSet) {
  FakeDiscord discord(socket(0));
  DiscordPresence presence(kFast);
  presence.set_enabled(true);
  EXPECT_FALSE(discord.accept(150ms));
  presence.set_client_id(" \t ");
  EXPECT_FALSE(discord.accept(150ms));
  presence.set_client_id(" 77 ");
  ASSERT_TRUE(discord.accept(kWait));
  auto hs = discord.read_frame(kWait);
  ASSERT_TRUE(hs);
  EXPECT_EQ(hs->opcode, 0u);
  // The id goes out with its spaces: blankness decides whether to connect, but the text itself is
  // not trimmed.
  EXPECT_EQ(hs->payload, "{\"client_id\":\" 77 \",\"v\":1}");
}

TEST_F(PresenceTest, MissingSocketsAreTriedAgainAfterTheBackoff) {
  DiscordPresence presence(kFast);
  presence.set_client_id("1");
  presence.set_enabled(true);
  std::this_thread::sleep_for(120ms);  // a few failed attempts over the ten names
  // The socket appears only after earlier attempts have failed, and under the last of the ten
  // names, so a connection proves both the retry and a search that reaches discord-ipc-9.
  FakeDiscord discord(socket(9));
  ASSERT_TRUE(discord.ok());
  EXPECT_TRUE(discord.accept(kWait));
}

TEST_F(PresenceTest, SocketsOfOtherUsersAreSkipped) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a socket to another user";
  constexpr uid_t kNobody = 65534;

  // discord-ipc-0: a socket file owned by another user.
  FakeDiscord foreign_file(socket(0));
  ASSERT_TRUE(foreign_file.ok());
  // Only the file changes hands; the listener is still this process, so this case rests on the
  // file's owner alone.
  ASSERT_EQ(::chown(socket(0).c_str(), kNobody, kNobody), 0);

  // discord-ipc-1: our file, but the process listening on it runs as another user.
  const std::string path1 = socket(1);
  // The child leaves through _exit on every path, so it never runs the parent's destructors or
  // exit handlers, which belong to the test process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path1.c_str(), sizeof(addr.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
    // Binding comes first, as root, so the file stays ours. The switch comes before listen because
    // Linux reports the credentials held at listen as the peer's. The group goes first, since
    // after setuid the process may no longer change it.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(4);
    if (::listen(fd, 4) != 0) ::_exit(5);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) ::_exit(2);
    const int conn = ::accept(fd, nullptr, nullptr);
    char buf[64];
    pollfd q{conn, POLLIN, 0};
    if (::poll(&q, 1, 2000) <= 0) ::_exit(6);
    ::_exit(::recv(conn, buf, sizeof buf, 0) == 0 ? 0 : 1);  // 0: closed unspoken to
  }
  // Wait until the child listens.
  for (int i = 0; i < 200 && ::access(path1.c_str(), F_OK) != 0; ++i) std::this_thread::sleep_for(5ms);
  // The file appears at bind, ahead of listen, so this pause gives the child time to switch users
  // and start listening.
  std::this_thread::sleep_for(50ms);

  FakeDiscord ours(socket(2));
  DiscordPresence presence(kFast);
  presence.set_client_id("5");
  presence.set_enabled(true);
  ASSERT_TRUE(ours.accept(kWait));
  auto hs = ours.read_frame(kWait);
  ASSERT_TRUE(hs);
  EXPECT_EQ(hs->payload, "{\"client_id\":\"5\",\"v\":1}");
  EXPECT_FALSE(foreign_file.accept(0ms));

  int status = 0;
  // The child's own poll limits, 5 s and then 2 s, keep this wait bounded.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the foreign listener was spoken to (1) or never reached";
}

}  // namespace
