// From an address to a running client: the SRV record and the host's endpoints through
// the resolver seam, and a connect that tries every endpoint.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/harness.h"

using namespace harness;

namespace {

using Connect = ClientHarness;

// Port 0 is a marker: FakeResolver::host replaces it with the port the client asked for, while any
// other port is returned as it stands.
asio::ip::tcp::endpoint loopback(std::uint16_t port = 0) {
  return {asio::ip::make_address("127.0.0.1"), port};
}

// A port on 127.0.0.1 where nothing listens: bound once, then closed.
std::uint16_t refused_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port lets the kernel pick a free port. getsockname then reads which one it was,
  // so it has to run before the close.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  // The kernel fills in the port in network byte order; callers need it in host order.
  return ntohs(a.sin_port);
}

}  // namespace

TEST_F(Connect, AddressesReachTheServer) {
  const std::string port = std::to_string(server.port());
  // With port 0 stored, the connection goes wherever the client asks, so a port misread from the
  // address would not reach the server.
  resolver->set_host("game.test", {loopback()});
  resolver->set_host("srv-first.test", {loopback()});
  // Records out of priority order: the first returned wins; its trailing dot goes.
  resolver->set_srv(
      "_tarvo._tcp.game.test",
      std::vector<mpc::SrvRecord>{{20, 0, server.port(), "srv-first.test."}, {10, 0, 1, "other.test"}});
  struct Case {
    std::string address;
    std::vector<std::string> asked;
  };
  // A usable port goes straight to the host lookup. One that is not a number, or is above 65535,
  // counts as no port, so the SRV record supplies it: "game.test:65536" asks for SRV first, then
  // for srv-first.test with the record's port.
  const std::vector<Case> cases = {
      {"game.test:" + port, {"host game.test:" + port}},
      {"u@game.test:+" + port, {"host game.test:" + port}},
      {"game.test", {"srv _tarvo._tcp.game.test", "host srv-first.test:" + port}},
      {"game.test:abc", {"srv _tarvo._tcp.game.test", "host srv-first.test:" + port}},
      {"game.test:65536", {"srv _tarvo._tcp.game.test", "host srv-first.test:" + port}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The resolver's list keeps growing over the cases, so only the entries past this count belong
    // to the current one.
    const auto before = resolver->asked().size();
    auto made = run(mpc::MpClient::connect(c.address, options()));
    ASSERT_TRUE(made) << made.error().one_line();
    auto accepted = server.accept();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->version(), 1);
    const auto asked = resolver->asked();
    EXPECT_EQ(std::vector<std::string>(asked.begin() + static_cast<long>(before), asked.end()), c.asked);
  }
}

TEST_F(Connect, FailuresBeforeAnyConnection) {
  // An SRV answer that succeeds with no records must give the same error as a lookup that fails
  // with that text.
  resolver->set_srv("_tarvo._tcp.empty.test", std::vector<mpc::SrvRecord>{});
  resolver->set_srv("_tarvo._tcp.nodata.test", support::fail("No SRV records found"));
  // "nowhere.test" is in no table, and FakeResolver answers an unknown host with an empty list,
  // not an error.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a b:80", "Invalid server address"},
      {"", "Invalid server address"},
      {"127.0.0.1", "Bare IP address is not supported"},
      {"[::1]", "Bare IP address is not supported"},
      {"missing.test", "SRV lookup failed: no such name"},
      {"empty.test", "No SRV records found"},
      {"nodata.test", "No SRV records found"},
      {"nowhere.test:80", "could not resolve to any address"},
  };
  for (const auto& [address, error] : cases) {
    SCOPED_TRACE(address);
    auto made = run(mpc::MpClient::connect(address, options()));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), error);
  }
  EXPECT_FALSE(server.accept(10ms));
}

TEST_F(Connect, EveryEndpointIsTriedInTurn) {
  const std::uint16_t refused = refused_port();
  // These endpoints carry their own ports, so the 1 in "two.test:1" is not used. The first is
  // refused, and only the second can succeed.
  resolver->set_host("two.test", {loopback(refused), loopback(server.port())});
  resolver->set_host("dead.test", {loopback(refused), loopback(refused)});
  auto made = run(mpc::MpClient::connect("two.test:1", options()));
  ASSERT_TRUE(made) << made.error().one_line();
  EXPECT_TRUE(server.accept());

  auto dead = run(mpc::MpClient::connect("dead.test:1", options()));
  ASSERT_FALSE(dead);
  EXPECT_EQ(dead.error().message(), "Connection refused");
}

TEST(ConnectIpv6, BracketedAddressWithPort) {
  if (!mpt::FakeServer::can_bind("::1")) GTEST_SKIP() << "::1 cannot be bound here";
  support::Runtime rt;
  mpt::FakeServer server("::1");
  // The system resolver reads an IP literal without asking any name server.
  mpc::MpClient::Options options;
  options.resolver = std::make_shared<mpc::SystemResolver>();
  // Nobody advances this clock, so the heartbeat's pause never ends and no Ping can arrive ahead
  // of the Ready read below.
  options.clock = std::make_shared<mpc::testing::ManualClock>();
  auto made =
      asio::co_spawn(rt.executor(), mpc::MpClient::connect("[::1]:" + std::to_string(server.port()), options),
                     asio::use_future)
          .get();
  ASSERT_TRUE(made) << made.error().one_line();
  auto peer = server.accept();
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->version(), 1);
  EXPECT_TRUE((*made)->stream()->try_send(CC::Ready{}));
  auto c = peer->next();
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, CC(CC::Ready{}));
}
