// The built mp-fake-server program against real clients: sign in, create a room, join
// it, chat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "mp-client/client.h"
#include "mp-client/testing/fakes.h"
#include "support/testing/eventually.h"

namespace mp = tarvo_mp_common;
namespace mpc = tarvo_mp_client;
using namespace std::chrono_literals;

namespace {

// The program with its standard output and error on pipes.
class Program {
 public:
  Program() {
    int out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the started program. The copies dup2 makes
    // on 1 and 2 do not carry the flag, so they alone survive the exec.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::execl(MP_FAKE_SERVER, MP_FAKE_SERVER, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // With the parent's write ends closed, the child holds the last ones, and a read here reports
    // end of file once it has ended.
    out_ = out[0];
    err_ = err[0];
  }
  ~Program() {
    // The guard matters because kill with pid -1 signals every process the caller may signal, and
    // pid_ is -1 before the fork and after stop_and_read_errors().
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // The first line of its output, within `limit`.
  std::string first_line(std::chrono::milliseconds limit = 5000ms) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      // Waits in slices of 50 ms so that the loop gets back to its deadline even when the program
      // stays silent.
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 50) != 1) continue;
      char c[64];
      const ssize_t n = ::read(out_, c, sizeof c);
      if (n <= 0) break;
      line.append(c, static_cast<std::size_t>(n));
    }
    // Anything read beyond the newline is dropped. If no newline came, find gives npos and the
    // whole text read so far is returned, which is empty for a silent program.
    return line.substr(0, line.find('\n'));
  }
  // What it wrote to standard error, once it has ended.
  std::string stop_and_read_errors() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The child has been reaped, so the destructor must not signal or wait for this pid again.
    pid_ = -1;
    std::string text;
    char c[4096];
    ssize_t n;
    while ((n = ::read(err_, c, sizeof c)) > 0) text.append(c, static_cast<std::size_t>(n));
    return text;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
};

using support::testing::eventually;

}  // namespace

// The program prints its port as its first line. Two clients then share one runtime: the host
// creates a room, the guest joins it and chats, and the host has to see the message.
TEST(FakeServerProgram, SignInCreateJoinAndChat) {
  Program program;
  const std::string port = program.first_line();
  ASSERT_FALSE(port.empty());
  ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << port;

  support::Runtime rt;
  // Starts the coroutine on the runtime and blocks the test thread until its result is there, so
  // the steps below happen strictly one after another.
  const auto run = [&](auto job) {
    return asio::co_spawn(rt.executor(), std::move(job), asio::use_future).get();
  };
  mpc::MpClient::Options options;
  options.resolver = std::make_shared<mpc::SystemResolver>();  // an IP literal: no name server asked
  const std::string address = "127.0.0.1:" + port;
  auto host = run(mpc::MpClient::connect(address, options));
  ASSERT_TRUE(host) << host.error().one_line();
  auto guest = run(mpc::MpClient::connect(address, options));
  ASSERT_TRUE(guest) << guest.error().one_line();

  // Both tokens contain "secret", the word searched for in the program's error output at the end.
  ASSERT_TRUE(run((*host)->authenticate("host-secret-token")));
  ASSERT_TRUE(run((*guest)->authenticate("guest-secret-token")));
  const auto me = (*host)->blocking_me();
  ASSERT_TRUE(me);

  const auto room = *mp::RoomId::try_from("lobby");
  auto created = run((*host)->request(mp::ClientCommand::CreateRoom{room}, mpc::ReplyKind::CreateRoom));
  ASSERT_TRUE(created) << created.error().one_line();
  // The host's "lobby" already exists, so the server has to refuse the same name to the guest.
  auto again = run((*guest)->request(mp::ClientCommand::CreateRoom{room}, mpc::ReplyKind::CreateRoom));
  ASSERT_FALSE(again) << "a second room of the same name";

  ASSERT_TRUE(run((*guest)->join_room(room, false)));
  EXPECT_EQ((*guest)->blocking_state()->users.size(), 2u);
  EXPECT_EQ((*guest)->user_name(me->id), me->name);

  auto said = run(
      (*guest)->request(mp::ClientCommand::Chat{*mp::Varchar<200>::try_from("hello")}, mpc::ReplyKind::Chat));
  ASSERT_TRUE(said) << said.error().one_line();
  // Taking messages removes them from the client, so they are gathered here across the repeated
  // polls; the chat may arrive behind other messages.
  std::vector<mp::Message> seen;
  ASSERT_TRUE(eventually([&] {
    for (auto& m : (*host)->blocking_take_messages()) seen.push_back(std::move(m));
    for (const auto& m : seen) {
      if (const auto* chat = std::get_if<mp::Message::Chat>(&m.value); chat && chat->content == "hello")
        return true;
    }
    return false;
  }));
  // Drops the client pointers while the program still runs, so whatever it writes about their
  // leaving can still reach the pipe read next.
  host->reset();
  guest->reset();
  const std::string errors = program.stop_and_read_errors();
  EXPECT_EQ(errors.find("secret"), std::string::npos) << errors;
}
