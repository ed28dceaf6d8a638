// Settings and chart descriptions made by hand as an attacker would make them: oversized
// texts are refused before parsing, and a NUL byte in a text that names a host or a file
// is refused at reading, naming the key.

#include <gtest/gtest.h>

#include <string>

#include "engine/config.h"
#include "chart/info.h"
#include "support/testing/cost.h"

namespace {

constexpr std::uint64_t MiB = 1 << 20;

std::string outcome(const support::Result<quil::config::Config>& r) { return r ? "ok" : r.error().message(); }
std::string outcome(const support::Result<quil::ChartInfo>& r) { return r ? "ok" : r.error().message(); }

}  // namespace

TEST(HostileSettings, OversizedSettingsAreRefusedBeforeParsing) {
  // One long text value: well-formed, so only the size refuses it.
  const std::string big = R"({"mpAddress":")" + std::string(17 * MiB, 'a') + R"("})";
  auto cost = support::testing::measure_in_child([&] { return outcome(quil::config::read_config(big)); });
  ASSERT_TRUE(cost.finished);
  EXPECT_EQ(cost.outcome.substr(0, 15), "file too large:");
  EXPECT_LT(cost.cpu_seconds, 1.0);
  EXPECT_LT(cost.peak_bytes, support::testing::peak_bound(0));

  const std::string at_limit =
      R"({"mpAddress":")" + std::string(quil::config::kMaxSettingsBytes - 16, 'a') + R"("})";
  ASSERT_EQ(at_limit.size(), quil::config::kMaxSettingsBytes);
  EXPECT_EQ(outcome(quil::config::read_config(at_limit)), "ok");
}

TEST(HostileSettings, ANulByteInAHostOrFileNameIsRefusedNamingTheKey) {
  struct Row {
    const char* name;
    std::string outcome;
    const char* key;  // named in the message
  };
  using quil::parse_info_csv;
  using quil::parse_info_txt;
  using quil::read_chart_info;
  using quil::config::read_config;
  const Row rows[] = {
      {"settings mpAddress", outcome(read_config(R"({"mpAddress":"localhost\u0000.example:1"})")),
       "`mpAddress`"},
      {"info.yml chart", outcome(read_chart_info("chart: \"chart\\0.json\"\n")), "`chart`"},
      {"info.yml music", outcome(read_chart_info("music: \"a\\0b.ogg\"\n")), "`music`"},
      {"info.yml illustration", outcome(read_chart_info("illustration: \"\\0\"\n")), "`illustration`"},
      {"info.yml unlockVideo", outcome(read_chart_info("unlockVideo: \"v\\0.mp4\"\n")), "`unlockVideo`"},
      {"info.txt Chart", outcome(parse_info_txt(std::string("#\nChart: a\0b.json\n", 18))), "`Chart`"},
      {"info.csv Song", outcome(parse_info_csv(std::string("Song\nx\0y.ogg\n", 13))), "`Song`"},
  };
  for (const Row& row : rows)
    EXPECT_NE(row.outcome.find(row.key), std::string::npos) << row.name << ": " << row.outcome;

  // The same texts without the NUL byte read, and a NUL in a text that names nothing stays.
  EXPECT_EQ(outcome(read_config(R"({"mpAddress":"localhost.example:1"})")), "ok");
  EXPECT_EQ(outcome(read_chart_info("chart: \"chart.json\"\nname: \"a\\0b\"\n")), "ok");
}
