// Chart files made by hand as an attacker would make them: each reader ends quickly, with
// memory in proportion to what the file really holds.

#include <gtest/gtest.h>

#include <string>

#include "chart/parse/bin/binary.h"
#include "chart/parse/kvl/kvl.h"
#include "chart/parse/pec/pec.h"
#include "chart/testing/vbk_bytes.h"
#include "support/testing/cost.h"

namespace {

using chart::testing::VbkBytes;

// Reduces a result to one string, "ok" or the innermost error text, so rows need not repeat the
// location layers wrapped around it.
template <class T>
std::string outcome(const support::Result<T>& r) {
  return r ? "ok" : r.error().root_cause();
}

// A plain function with the signature of Row::read; the reader is built anew for each input.
std::string vbk(const std::string& data) {
  chart::parse::BinaryReader r(data);
  return outcome(chart::parse::read_binary_lines(r));
}

TEST(HostileChartReaders, EndQuicklyInProportionToTheirInput) {
  constexpr std::uint64_t MiB = 1 << 20;
  struct Row {
    const char* name;
    std::string input;
    std::string (*read)(const std::string&);
    const char* outcome;    // empty: any error
    std::uint64_t decoded;  // what the input really holds, in bytes of the model
  };
  // These lambdas capture nothing, which is what lets them convert to the function pointer in Row.
  auto pec = [](const std::string& s) { return outcome(chart::parse::read_pec_chart(s)); };
  auto kvl = [](const std::string& s) { return outcome(chart::parse::read_kvl_chart_lines(s)); };

  // The declared keyframe count is 2^60 - 1, while the loop below supplies 100,000 keyframes of 6
  // bytes. The reader has to run out of data instead of reserving by the count.
  std::string keyframes =
      VbkBytes().f32(0).uleb(1).raw({1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 2}).uleb(~0ull >> 4).bytes;
  for (int i = 0; i < 100000; ++i) keyframes += VbkBytes().uleb(1).f32(1.0f).byte(2).bytes;
  std::string chain = VbkBytes().f32(0).uleb(1).bytes + std::string(4 * MiB, '\x01');
  // U+3000 takes 3 bytes in UTF-8, so the command comes after 3 MB of white space on a single
  // line.
  std::string spaces = "0\nbp 0 60\n";
  for (int i = 0; i < 1000000; ++i) spaces += "\u3000";
  spaces += "ca 0 0 1";
  std::string overlaps = "0\nbp 0 60\nca 0 0 0\n";
  for (int i = 0; i < 20000; ++i) overlaps += "cf 0 0 100 1\n";

  const Row rows[] = {
      {"vbk line count 2^63", VbkBytes().f32(0).uleb(~0ull >> 1).bytes, vbk, "failed to fill whole buffer",
       0},
      {"vbk note count 2^60",
       VbkBytes().f32(0).uleb(1).empty_object().byte(0).anim({{0, 0.0f}}).uleb(1ull << 60).bytes, vbk,
       "failed to fill whole buffer", 0},
      {"vbk keyframe count 2^60 over 100,000 keyframes", keyframes, vbk, "failed to fill whole buffer",
       100000 * 32},
      {"vbk text of 2^62 bytes", VbkBytes().f32(0).uleb(1).empty_object().byte(1).uleb(1ull << 62).bytes, vbk,
       "failed to fill whole buffer", 0},
      {"vbk 4 MiB of chained anims", chain, vbk, "anim chain longer than 1024", 1024 * 64},
      {"PEC line 9999 named", "0\nbp 0 60\nca 9999 0 1\n", pec, "ok", 10000 * 2048},
      {"PEC line of a million ideographic spaces", spaces, pec, "ok", spaces.size()},
      {"PEC 20,000 overlapping fades", overlaps, pec, "ok", overlaps.size() * 8},
      {"kvl 1 MiB of open brackets", std::string(MiB, '['), kvl, "", 0},
  };
  for (const Row& row : rows) {
    auto cost = support::testing::measure_in_child([&] { return row.read(row.input); });
    ASSERT_TRUE(cost.finished) << row.name;
    // Where the expected text is empty, the wording is left open and just success is ruled out.
    if (*row.outcome)
      EXPECT_EQ(cost.outcome, row.outcome) << row.name;
    else
      EXPECT_NE(cost.outcome, "ok") << row.name;
    // CPU time is compared, not elapsed time, so a busy machine does not fail the row.
    EXPECT_LT(cost.cpu_seconds, 2.0) << row.name;
    EXPECT_LT(cost.peak_bytes, support::testing::peak_bound(row.decoded)) << row.name;
  }
}

}  // namespace
