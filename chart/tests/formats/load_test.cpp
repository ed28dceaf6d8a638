// Reading a chart from its folder: the reader each format goes to, the old ".pec" name
// falling back to ".json", and names that leave the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/parse/bin/binary.h"
#include "chart/parse/kvl/kvl.h"
#include "chart/parse/load.h"
#include "chart/parse/pec/pec.h"
#include "chart/parse/rpe/convert.h"
#include "chart/testing/vbk_bytes.h"
#include "engine/fs.h"
#include "engine/testing/memory_fs.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {

using chart::ChartFormat;
using chart::ChartInfo;
using engine::testing::run_frames;
using support::ErrorKind;

engine::fs::Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

const std::string kPec = "0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\nn1 0 1 0 1 0\n";
const std::string kKvl = R"({"formatVersion":3,"offset":0,"judgeLineList":[]})";
const std::string kRpe =
    R"({"META":{"offset":0},"BPMList":[{"bpm":60,"startTime":[0,0,1]}],"judgeLineList":[]})";

// Files by name, each answered as given (bytes or an error); every read is remembered.
class ScriptedFs final : public engine::fs::FileSystem {
 public:
  std::map<std::string, support::Result<engine::fs::Bytes>> answers;
  std::vector<std::string> reads;

  asio::awaitable<support::Result<engine::fs::Bytes>> load_file(std::string path) override {
    reads.push_back(path);
    auto it = answers.find(path);
    if (it == answers.end()) co_return support::fail("no such file", ErrorKind::NotFound);
    co_return it->second;
  }
  asio::awaitable<support::Result<bool>> exists(std::string path) override {
    co_return answers.contains(path);
  }
  support::Result<std::vector<std::string>> list_root() override { return std::vector<std::string>{}; }
  std::unique_ptr<FileSystem> clone_box() const override { return std::make_unique<ScriptedFs>(*this); }
};

class LoadChart : public ::testing::Test {
 protected:
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
};

// The format comes from the bytes when the description names none, and the model is what
// that format's reader makes of them: the four readers set four different line lengths.
TEST_F(LoadChart, EachDetectedFormatGoesToItsReader) {
  struct Case {
    const char* name;
    std::string bytes;
    ChartFormat format;
    float line_length;  // the factor the format's own reader gives
    std::size_t lines;
  };
  // A line length factor no reader picks by itself.
  const std::string vbk = chart::testing::one_line_vbk_chart(2.5f);
  chart::parse::BinaryReader reader(vbk);
  const auto vbk_model = chart::parse::read_binary_chart(reader);
  const auto pec_model = chart::parse::parse_pec(kPec, {});
  const auto kvl_model = chart::parse::parse_kvl(kKvl, {});
  ASSERT_TRUE(vbk_model && pec_model && kvl_model);
  const Case cases[] = {
      {"PEC text", kPec, ChartFormat::Pec, pec_model->settings.line_length_factor, 1},
      {"JSON without META", kKvl, ChartFormat::Kvl, kvl_model->settings.line_length_factor, 0},
      {"JSON with META", kRpe, ChartFormat::Rpe, chart::parse::rpe_chart_settings().line_length_factor, 0},
      {"bytes that are not UTF-8", vbk, ChartFormat::Vbk, vbk_model->settings.line_length_factor, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::MemoryFs fs;
    fs.put("chart.dat", bytes_of(c.bytes));
    ChartInfo info;
    info.chart = "chart.dat";
    info.hold_partial_cover = true;
    auto loaded = run_frames(chart::parse::load_chart(fs, info));
    ASSERT_TRUE(loaded) << loaded.error().one_line();
    EXPECT_EQ(loaded->format, c.format);
    EXPECT_EQ(loaded->chart.settings.line_length_factor, c.line_length);
    EXPECT_EQ(loaded->chart.lines.size(), c.lines);
    EXPECT_TRUE(loaded->chart.settings.hold_partial_cover) << "the description's choice is kept";
    EXPECT_EQ(loaded->chart_bytes, bytes_of(c.bytes)) << "the file exactly as read";
  }
}

// Only a missing ".pec" file is looked for under ".json"; a name that leaves the folder is
// told by its kind, whatever its text, and is never retried.
TEST_F(LoadChart, PecFallsBackToJsonButNotAfterAnEscape) {
  struct Case {
    const char* name;
    std::string chart;
    std::map<std::string, support::Result<engine::fs::Bytes>> answers;
    std::vector<std::string> reads;  // after extra.json
    std::optional<ErrorKind> error;  // else the chart loads from the last read
  };
  const auto pec = bytes_of(kPec);
  const auto escape = support::fail("path traversal", ErrorKind::PathTraversal);
  const std::vector<Case> cases{
      {"the named file", "chart.pec", {{"chart.pec", pec}, {"chart.json", pec}}, {"chart.pec"}, std::nullopt},
      {"missing .pec", "chart.pec", {{"chart.json", pec}}, {"chart.pec", "chart.json"}, std::nullopt},
      {"unreadable .pec",
       "chart.pec",
       {{"chart.pec", support::fail("denied", ErrorKind::PermissionDenied)}, {"chart.json", pec}},
       {"chart.pec", "chart.json"},
       std::nullopt},
      {"the escape's text alone",
       "chart.pec",
       {{"chart.pec", support::fail("path traversal", ErrorKind::NotFound)}, {"chart.json", pec}},
       {"chart.pec", "chart.json"},
       std::nullopt},
      {"an escape",
       "chart.pec",
       {{"chart.pec", escape}, {"chart.json", pec}},
       {"chart.pec"},
       ErrorKind::PathTraversal},
      {"neither", "chart.pec", {}, {"chart.pec", "chart.json"}, ErrorKind::NotFound},
      {"no fallback for other names", "chart.txt", {{"chart.json", pec}}, {"chart.txt"}, ErrorKind::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFs fs;
    fs.answers = c.answers;
    ChartInfo info;
    info.chart = c.chart;
    auto loaded = run_frames(chart::parse::load_chart(fs, info));
    std::vector<std::string> reads{"extra.json"};
    reads.insert(reads.end(), c.reads.begin(), c.reads.end());
    EXPECT_EQ(fs.reads, reads);
    if (c.error) {
      ASSERT_FALSE(loaded);
      EXPECT_EQ(loaded.error().kind(), *c.error) << loaded.error().one_line();
      if (*c.error == ErrorKind::NotFound) {
        const auto views = loaded.error().chain();
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()),
                  (std::vector<std::string>{"Failed to load chart", "Cannot find chart file"}));
      }
      continue;
    }
    ASSERT_TRUE(loaded) << loaded.error().one_line();
    EXPECT_EQ(loaded->format, ChartFormat::Pec);
    EXPECT_EQ(loaded->chart_bytes, pec);
  }
}

// A real folder: a name above it and a link leading out of it are both escapes, and the
// file outside, which would parse, is not read.
TEST_F(LoadChart, NamesLeavingARealFolderFailAsEscapes) {
  support::testing::TempDir dir;
  const auto root = dir.path() / "chart";
  std::filesystem::create_directories(root);
  std::ofstream(dir.path() / "outside.pec") << kPec;
  std::ofstream(dir.path() / "outside.json") << kPec;
  std::filesystem::create_symlink(dir.path() / "outside.pec", root / "link.pec");
  for (const char* name : {"../outside.pec", "link.pec"}) {
    SCOPED_TRACE(name);
    auto fs = engine::fs::DirFileSystem::open(root);
    ASSERT_TRUE(fs) << fs.error().one_line();
    ChartInfo info;
    info.chart = name;
    auto loaded = run_frames(chart::parse::load_chart(*fs, info));
    ASSERT_FALSE(loaded) << "a chart outside its folder was read";
    EXPECT_EQ(loaded.error().kind(), ErrorKind::PathTraversal) << loaded.error().one_line();
    EXPECT_EQ(loaded.error().message(), "path traversal") << "the text players read stays";
  }
}

}  // namespace
