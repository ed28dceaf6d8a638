// Settings and chart descriptions made by hand as an attacker would make them: a NUL byte
// in a text that names a host or a file is refused at reading, naming the key.

#include <gtest/gtest.h>

#include <string>

#include "engine/config.h"
#include "chart/info.h"

namespace {

std::string outcome(const support::Result<engine::config::Config>& r) {
  return r ? "ok" : r.error().message();
}
std::string outcome(const support::Result<chart::ChartInfo>& r) { return r ? "ok" : r.error().message(); }

}  // namespace

TEST(HostileSettings, ANulByteInAHostOrFileNameIsRefusedNamingTheKey) {
  struct Row {
    const char* name;
    std::string outcome;
    const char* key;  // named in the message
  };
  using chart::parse_info_csv;
  using chart::parse_info_txt;
  using chart::read_chart_info;
  using engine::config::read_config;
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
