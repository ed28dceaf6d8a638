/*
 * Table-driven checks of the URL parser: one table of texts it must accept, one of texts it must
 * refuse with an exact message, and one query string taken apart into pairs. Accepted texts are
 * parsed, compared field by field, written back with to_string and parsed again, so the written
 * form has to be stable. The tests share no state and can run in any order.
 */
#include "support/url.h"

#include <gtest/gtest.h>

namespace {

using support::parse_url;

}  // namespace

TEST(Url, ReadsTheFormsTheProgramMeets) {
  struct Case {
    const char* text;
    const char* serialised;
    // Empty when the text has no "//" part, as in "tarvo:chart?id=1", where "chart" becomes the
    // path instead.
    std::optional<std::string> host;
    // Empty for a missing port, a bare colon or the scheme's own default, so ":443" vanishes under
    // https while ftp keeps its 21.
    std::optional<std::uint16_t> port;
    const char* path;
  };
  // Dot segments are resolved even when percent-encoded: in /a/./b/../c/%2E%2e/d the ".." removes
  // b, the encoded one removes c, and /a/d is left.
  const Case cases[] = {
      {"HTTPS://Example.COM", "https://example.com/", "example.com", std::nullopt, "/"},
      {"https://example.com:443/a", "https://example.com/a", "example.com", std::nullopt, "/a"},
      {"http://example.com:80/", "http://example.com/", "example.com", std::nullopt, "/"},
      {"https://example.com:8443/x?q#f", "https://example.com:8443/x?q#f", "example.com", 8443, "/x"},
      {"https://example.com:/x", "https://example.com/x", "example.com", std::nullopt, "/x"},
      {"http://10.0.0.1/", "http://10.0.0.1/", "10.0.0.1", std::nullopt, "/"},
      {"http://[::FFFF:0:1]:8080/", "http://[::ffff:0.0.0.1]:8080/", "[::ffff:0.0.0.1]", 8080, "/"},
      {"https://h/a/./b/../c/%2E%2e/d", "https://h/a/d", "h", std::nullopt, "/a/d"},
      {"https://h/a/..", "https://h/", "h", std::nullopt, "/"},
      {"https://h/a b\"<>", "https://h/a%20b%22%3C%3E", "h", std::nullopt, "/a%20b%22%3C%3E"},
      {"https://h/\xc3\xa9", "https://h/%C3%A9", "h", std::nullopt, "/%C3%A9"},
      // Other schemes keep their host as written and have no default port.
      {"tarvo://Chart?id=1", "tarvo://Chart?id=1", "Chart", std::nullopt, ""},
      {"tarvo://import/x", "tarvo://import/x", "import", std::nullopt, "/x"},
      {"tarvo:chart?id=1", "tarvo:chart?id=1", std::nullopt, std::nullopt, "chart"},
      {"ftp://h:21/", "ftp://h:21/", "h", 21, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = parse_url(c.text);
    // A failed ASSERT leaves the whole test, so the rows after it are not checked; the trace above
    // names the row.
    ASSERT_TRUE(url) << url.error().message();
    EXPECT_EQ(url->to_string(), c.serialised);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
    // What is written back reads the same.
    auto again = parse_url(url->to_string());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *url);
  }
}

TEST(Url, RefusesWhatItWouldHaveToRepair) {
  // The text is a std::string so that a row can hold a NUL: the length 21 counts the 20 visible
  // characters and the NUL, where a plain literal would end before it.
  const std::pair<std::string, const char*> cases[] = {
      {"", "empty URL"},
      {"example.com/x", "relative URL without a base"},
      {"1http://x", "relative URL without a base"},
      {"https://exa\tmple.com/", "control character in URL"},
      {"https://example.com/\n", "control character in URL"},
      {std::string("https://example.com/\0", 21), "control character in URL"},
      {" https://example.com/", "relative URL without a base"},
      {"https:\\\\example.com\\", "backslash in URL"},
      {"https:example.com", "missing \"//\" after the scheme"},
      {"https://user:pw@example.com/", "credentials in URL are not accepted"},
      {"https:///x", "empty host"},
      {"https://exa%6Dple.com/", "invalid domain character"},
      {"https://ex ample.com/", "invalid domain character"},
      {"https://example.com:65536/", "invalid port number"},
      {"https://example.com:8a/", "invalid port number"},
      {"https://example.com:+1/", "invalid port number"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"http://1.2.3/", "invalid IPv4 address"},
      {"http://01.2.3.4/", "invalid IPv4 address"},
      {"http://[1:2::3::4]/", "invalid IPv6 address"},
      {"http://[::1/", "invalid IPv6 address"},
  };
  for (const auto& [text, error] : cases) {
    auto url = parse_url(text);
    ASSERT_FALSE(url) << text;
    EXPECT_EQ(url.error().message(), error) << text;
  }
}

TEST(Url, QueryPairsInOrderDecoded) {
  auto url = parse_url("tarvo://import?src=https%3A%2F%2Fh%2Fa%3Fb%3D1&x=a+b%20c&src=second&flag&=v&bad=%zz");
  ASSERT_TRUE(url);
  // Pairs are split before decoding, so the %3D inside the first value becomes "=" without
  // starting a new pair. A bad escape such as %zz stays as written.
  const std::vector<std::pair<std::string, std::string>> want{
      {"src", "https://h/a?b=1"}, {"x", "a b c"}, {"src", "second"}, {"flag", ""}, {"", "v"}, {"bad", "%zz"}};
  EXPECT_EQ(url->query_pairs(), want);
  // With a repeated name the first value wins.
  EXPECT_EQ(url->query_value("src"), "https://h/a?b=1");
  EXPECT_EQ(url->query_value("none"), std::nullopt);
  // Encoding a component and decoding it gives it back.
  const std::string odd = "a b&c=d/%\xff";
  // The byte 0xff is not valid UTF-8, so the round trip has to work on raw bytes.
  EXPECT_EQ(support::percent_decode(support::percent_encode_component(odd)), odd);
}
