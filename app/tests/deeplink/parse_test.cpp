/*
 * Checks the reading of deep links, both in the program's own scheme and as web addresses under
 * /dlink/, against a fixed pair of hosts. Tables of texts cover the accepted charts, the refusals
 * with their full chain of reasons, and the imports with their origin. Accepted imports are also
 * written out and parsed again, which ties deeplink_text to parse_deeplink.
 */
#include <gtest/gtest.h>

#include "app/deeplink.h"

namespace {

using tarvo::deeplink::ChartLink;
using tarvo::deeplink::DeepLink;
using tarvo::deeplink::ImportLink;
using tarvo::deeplink::parse_deeplink;

// The first host is the one whose /dlink/ addresses count as links. The second is the one an
// import's source is compared with.
const tarvo::deeplink::LinkHosts kHosts{"www.tarvo.example", "api.tarvo.example"};

}  // namespace

TEST(DeepLink, ChartLinks) {
  // Space around the link is dropped, and scheme and host match in either case. The id is read
  // after percent-decoding, so %2B9 is "+9" and gives 9. Of two ids the first counts.
  const std::pair<const char*, std::int32_t> ok[] = {
      {"  tarvo://chart?id=42 \n", 42},
      {"TARVO://chart?id=7", 7},
      {"tarvo://chart?id=-5", -5},
      {"tarvo://chart?id=%2B9", 9},
      {"tarvo://chart?id=3&id=4", 3},
      {"https://www.tarvo.example/dlink/chart?id=12", 12},
      {"http://WWW.tarvo.example/dlink/chart?id=13", 13},
  };
  for (const auto& [text, id] : ok) {
    auto link = parse_deeplink(text, kHosts);
    ASSERT_TRUE(link) << text << ": " << link.error().message();
    EXPECT_EQ(*link, DeepLink(ChartLink{id})) << text;
  }
}

TEST(DeepLink, RefusalsNameTheirReason) {
  // Reasons run from the outer to the inner one. 2147483648 is one more than a 32-bit signed id
  // can hold, and %201 decodes to a leading space, which is refused inside the id though it is
  // allowed around the link. A source that is itself a /dlink/ address is refused as nested.
  const std::pair<const char*, std::vector<std::string_view>> cases[] = {
      {"tarvo:chart?id=1", {"missing action"}},
      {"tarvo://host?id=1", {"unknown action"}},
      {"tarvo://chart/more?id=1", {"unknown action"}},
      {"https://www.tarvo.example/dlink/", {"unknown action"}},
      {"https://www.tarvo.example/dlink/import/x?src=https://h/", {"unknown action"}},
      {"https://www.tarvo.example/dlink?id=1", {"unsupported scheme"}},
      {"https://elsewhere.example/dlink/chart?id=1", {"unsupported scheme"}},
      // Only web addresses take the web road.
      {"ftp://www.tarvo.example/dlink/chart?id=1", {"unsupported scheme"}},
      {"tarvo://chart", {"missing id"}},
      {"tarvo://chart?id=abc", {"invalid id", "not a decimal number"}},
      {"tarvo://chart?id=2147483648", {"invalid id", "number out of range"}},
      {"tarvo://chart?id=%201", {"invalid id", "not a decimal number"}},
      {"tarvo://chart?id=+-1", {"invalid id", "not a decimal number"}},
      {"tarvo://import", {"missing src"}},
      {"tarvo://import?src=nope", {"invalid src", "relative URL without a base"}},
      {"tarvo://import?src=https%3A%2F%2Fwww.tarvo.example%2Fdlink%2Fimport", {"nested wrapper"}},
      {"tarvo://import?src=ftp%3A%2F%2Fh%2Fa.zip", {"unsupported scheme"}},
      {"tarvo://chart?id=1\t2", {"control character in URL"}},
      // "+" in a query is a space.
      {"tarvo://chart?id=+9", {"invalid id", "not a decimal number"}},
      {"nothing", {"relative URL without a base"}},
  };
  for (const auto& [text, chain] : cases) {
    auto link = parse_deeplink(text, kHosts);
    ASSERT_FALSE(link) << text;
    // The whole chain is compared, so an added, lost or reordered reason fails as well.
    EXPECT_EQ(link.error().chain(), chain) << text;
  }
}

TEST(DeepLink, ImportsKnowWhetherTheyComeFromTheService) {
  // Scheme, host and port all count. An explicit 443 is the default for https and still matches,
  // while 8443 does not. The last case shows that the host of the link itself has no say: only the
  // source does.
  const std::pair<const char*, bool> cases[] = {
      {"tarvo://import?src=https%3A%2F%2Fapi.tarvo.example%2Ff%2Fa.zip", true},
      {"tarvo://import?src=https%3A%2F%2Fapi.tarvo.example%3A443%2Ff%2Fa.zip", true},
      {"tarvo://import?src=https%3A%2F%2Fapi.tarvo.example%3A8443%2Ff%2Fa.zip", false},
      // Plain http could be anyone on the way.
      {"tarvo://import?src=http%3A%2F%2Fapi.tarvo.example%2Ff%2Fa.zip", false},
      {"https://www.tarvo.example/dlink/import?src=https%3A%2F%2Fother.example%2Fa.zip", false},
  };
  for (const auto& [text, official] : cases) {
    auto link = parse_deeplink(text, kHosts);
    ASSERT_TRUE(link) << text << ": " << link.error().message();
    // Null when the link holds another kind, so the assertion has to come before the flag is read.
    const auto* import = std::get_if<ImportLink>(&*link);
    ASSERT_TRUE(import) << text;
    EXPECT_EQ(import->on_service_host, official) << text;
    // Written back in the program's own scheme, it reads the same.
    auto again = parse_deeplink(tarvo::deeplink::deeplink_text(*link), kHosts);
    ASSERT_TRUE(again);
    // For the /dlink/ case this compares a link read from a web address with one read from the
    // program's scheme, so the result must not depend on the form it came in.
    EXPECT_EQ(*again, *link);
  }
}
