// Settings made by hand as an attacker would make them: oversized texts are refused before
// parsing.

#include <gtest/gtest.h>

#include <string>

#include "engine/config.h"
#include "support/testing/cost.h"

namespace {

constexpr std::uint64_t MiB = 1 << 20;

std::string outcome(const support::Result<engine::config::Config>& r) {
  return r ? "ok" : r.error().message();
}

}  // namespace

TEST(HostileSettings, OversizedSettingsAreRefusedBeforeParsing) {
  // One long text value: well-formed, so only the size refuses it.
  const std::string big = R"({"mpAddress":")" + std::string(17 * MiB, 'a') + R"("})";
  auto cost = support::testing::measure_in_child([&] { return outcome(engine::config::read_config(big)); });
  ASSERT_TRUE(cost.finished);
  EXPECT_EQ(cost.outcome.substr(0, 15), "file too large:");
  EXPECT_LT(cost.cpu_seconds, 1.0);
  EXPECT_LT(cost.peak_bytes, support::testing::peak_bound(0));

  const std::string at_limit =
      R"({"mpAddress":")" + std::string(engine::config::kMaxSettingsBytes - 16, 'a') + R"("})";
  ASSERT_EQ(at_limit.size(), engine::config::kMaxSettingsBytes);
  EXPECT_EQ(outcome(engine::config::read_config(at_limit)), "ok");
}
