// SRV answers built byte by byte as a name server sends them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dns_message.h"
#include "mp-client/resolver.h"

namespace mpc = tarvo_mp_client;

using namespace dns_test;

// Feeds whole wire messages to parse_srv_answer, with no socket involved, and expects either the
// exact list of records or the exact error.
TEST(SrvAnswer, RecordsInAnswerOrderOrTheRightError) {
  // A target compressed into a pointer to "example.com" inside the question (offset 12 +
  // "_tarvo" (7) + "_tcp" (5)).
  Bytes compressed = {0x00, 0x01, 0x00, 0x02, 0x1F, 0x40, 0x02, 'm', 'p', 0xC0, 12 + 7 + 5};
  // Priority 1, weight 2 and port 0x1F40 = 8000, but no target name after them.
  Bytes short_rdata = {0x00, 0x01, 0x00, 0x02, 0x1F, 0x40};
  Bytes a_record = {127, 0, 0, 1};
  // The name "a.b" takes five bytes, so the record data is 6 + 5 = 11 bytes long. Dropping the
  // last three leaves 8 while the length field still says 11, and the record runs past the end of
  // the message.
  Bytes cut_short = message(0, {{33, srv_rdata(1, 1, 1, "a.b")}});
  cut_short.resize(cut_short.size() - 3);

  // As in the address table, an empty error means success, and records is compared only then.
  struct Case {
    std::string label;
    Bytes wire;
    std::vector<mpc::SrvRecord> records;
    std::string error;
  };
  // The first row expects priority 20 ahead of 10: the parser keeps wire order and leaves sorting
  // to others.
  const std::vector<Case> cases = {
      {"records out of priority order",
       message(
           0, {{33, srv_rdata(20, 5, 7001, "b.example.com")}, {33, srv_rdata(10, 5, 7000, "a.example.com")}}),
       {{20, 5, 7001, "b.example.com"}, {10, 5, 7000, "a.example.com"}},
       ""},
      {"compressed target", message(0, {{33, compressed}}), {{1, 2, 8000, "mp.example.com"}}, ""},
      {"other types skipped",
       message(0, {{1, a_record}, {33, srv_rdata(0, 0, 1, "x.org")}}),
       {{0, 0, 1, "x.org"}},
       ""},
      {"NXDOMAIN", message(3, {}), {}, "SRV lookup failed: no such name"},
      {"server failure", message(2, {}), {}, "SRV lookup failed: server failure"},
      {"NOERROR without records", message(0, {}), {}, "No SRV records found"},
      {"NOERROR with an address only", message(0, {{1, a_record}}), {}, "No SRV records found"},
      {"SRV data too short", message(0, {{33, short_rdata}}), {}, "SRV lookup failed: malformed SRV record"},
      {"cut short", cut_short, {}, "SRV lookup failed: malformed answer"},
      {"empty", {}, {}, "SRV lookup failed: malformed answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto got = mpc::parse_srv_answer(c.wire);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error().one_line();
      // Compares the full vector, so a lost, extra or reordered record fails too.
      EXPECT_EQ(*got, c.records);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
}
