// Server addresses: which ones name a host and port, which ask for an SRV lookup, and
// which are refused.
#include <gtest/gtest.h>

#include <string>

#include "mp-client/address.h"

namespace mpc = tarvo_mp_client;

// Runs each address through parse_server_address and compares either the whole target or the error
// text. A port that cannot be used is no error for a host name: it turns the address into an SRV
// lookup.
TEST(ServerAddress, HostPortSrvOrRefused) {
  // An empty error marks an address that must be accepted; otherwise target is not looked at.
  struct Case {
    std::string address;
    mpc::ServerTarget target;  // when accepted
    std::string error;         // when refused
  };
  // Fills the target column of refused rows and is never compared.
  const mpc::ServerTarget none;
  const Case cases[] = {
      {"example.com:7000", mpc::HostPort{"example.com", 7000}, ""},
      {"10.0.0.2:80", mpc::HostPort{"10.0.0.2", 80}, ""},
      {"[::1]:80", mpc::HostPort{"::1", 80}, ""},
      {"host:+80", mpc::HostPort{"host", 80}, ""},
      {"host:00080", mpc::HostPort{"host", 80}, ""},
      {"host:65535", mpc::HostPort{"host", 65535}, ""},
      {"u@host:80", mpc::HostPort{"host", 80}, ""},
      {"u%41:pw@host:80", mpc::HostPort{"host", 80}, ""},
      // Without a usable port the host name's SRV record says where to go.
      {"example.com", mpc::SrvName{"_tarvo._tcp.example.com"}, ""},
      {"host:", mpc::SrvName{"_tarvo._tcp.host"}, ""},
      {"host:65536", mpc::SrvName{"_tarvo._tcp.host"}, ""},
      {"host:abc", mpc::SrvName{"_tarvo._tcp.host"}, ""},
      {"host:+", mpc::SrvName{"_tarvo._tcp.host"}, ""},
      {"1.2.3.4", none, "Bare IP address is not supported"},
      {"1.2.3.4:", none, "Bare IP address is not supported"},
      {"[::1]", none, "Bare IP address is not supported"},
      {"::1", none, "Invalid server address"},
      {"a:1:2", none, "Invalid server address"},
      {"a/b", none, "Invalid server address"},
      {"a?b", none, "Invalid server address"},
      {"[::1", none, "Invalid server address"},
      {"host]:80", none, "Invalid server address"},
      {"[::1]x:80", none, "Invalid server address"},
      {"h%41:80", none, "Invalid server address"},
      {"a b:80", none, "Invalid server address"},
      {"h\xC3\xA9:80", none, "Invalid server address"},
      {"a@b@c:80", none, "Invalid server address"},
      {":80", none, "Invalid server address"},
      {"", none, "Invalid server address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    auto got = mpc::parse_server_address(c.address);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error().one_line();
      EXPECT_EQ(*got, c.target);
    } else {
      // The message alone separates the two refusals: a well-formed address lacking a port, or
      // text that does not parse.
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.error);
      if (c.error == "Invalid server address") {
        // The authority parser's own reason is kept as the cause.
        EXPECT_EQ(got.error().depth(), 2u) << got.error().one_line();
      }
    }
  }
}
