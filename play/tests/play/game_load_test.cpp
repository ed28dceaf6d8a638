// Loading a chart folder into a play: extras, the chart file and its fallback, the readers,
// texture lines, and names that try to leave the folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chart/core/effect.h"
#include "chart/parse/load.h"
#include "chart/testing/vbk_bytes.h"
#include "game_harness.h"
#include "support/testing/temp_dir.h"

namespace {

using namespace playtest;
using chart::ChartFormat;
using chart::ChartInfo;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A pass-through fragment shader: it copies the screen texture, which is enough for an effect to
// be built from it.
constexpr std::string_view kShader =
    "#version 100\nprecision mediump float;\nvarying lowp vec2 uv;\nuniform sampler2D screenTexture;\n"
    "void main() { gl_FragColor = texture2D(screenTexture, uv); }\n";
// Two effects that differ only in `global`, so one lands in each list. Both name the same shader,
// which is why the cases below expect fx.glsl to be read twice.
constexpr std::string_view kExtra =
    R"({"bpm":120,"effects":[{"start":[0,0,1],"end":[4,0,1],"shader":"/fx.glsl"},)"
    R"({"start":[0,0,1],"end":[4,0,1],"shader":"/fx.glsl","global":true}]})";

class GameLoad : public HeadlessTest {
 protected:
  // The task holds `fs` by reference, which is fine here because it is run to its end before this
  // returns.
  support::Result<chart::parse::ChartLoad> load(MemoryFs& fs, const ChartInfo& info) {
    return run_frames(chart::parse::load_chart(fs, info));
  }
};

TEST_F(GameLoad, ExtrasChartFileAndFormat) {
  // One row serves both outcomes. A non-empty `error` means the load must fail, and then the
  // format and the effect counts are not looked at.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string chart_key;
    // Expected: an error chain (outermost first), or the format, effect counts and reads.
    std::vector<std::string> error;
    ChartFormat format = ChartFormat::Pec;
    std::size_t effects = 0, global = 0;
    // Failed attempts are logged too, so a file that is absent still appears here. On an error row
    // an empty list means the reads are not checked.
    std::vector<std::string> reads;
  };
  const std::string pec = pec_chart(1);
  // The seven bytes of {"bpm": come before the bad one, hence "at byte 7". Only the .pec name gets
  // a second try as .json; chart.txt fails at once. The binary chart still has its extras and
  // shaders read first, although the effects are then dropped.
  const std::vector<Case> cases{
      {"no extras",
       {{"chart.pec", pec}},
       "chart.pec",
       {},
       ChartFormat::Pec,
       0,
       0,
       {"extra.json", "chart.pec"}},
      {"extras",
       {{"chart.pec", pec}, {"extra.json", std::string(kExtra)}, {"fx.glsl", std::string(kShader)}},
       "chart.pec",
       {},
       ChartFormat::Pec,
       1,
       1,
       {"extra.json", "fx.glsl", "fx.glsl", "chart.pec"}},
      {"extras not UTF-8",
       {{"chart.pec", pec}, {"extra.json", "{\"bpm\":\xff}"}},
       "chart.pec",
       {"invalid utf-8 sequence at byte 7"},
       ChartFormat::Pec,
       0,
       0,
       {}},
      {"extras not a document",
       {{"chart.pec", pec}, {"extra.json", "{\"bpm\":[1,2]"}},
       "chart.pec",
       {"Failed to parse extra"},
       ChartFormat::Pec,
       0,
       0,
       {}},
      {".pec falls back to .json",
       {{"chart.json", pec}},
       "chart.pec",
       {},
       ChartFormat::Pec,
       0,
       0,
       {"extra.json", "chart.pec", "chart.json"}},
      {"missing chart",
       {{"chart.pec", pec}},
       "chart.txt",
       {"Failed to load chart", "Cannot find chart file"},
       ChartFormat::Pec,
       0,
       0,
       {"extra.json", "chart.txt"}},
      {"binary chart drops its extras",
       {{"chart.bin", chart::testing::one_line_vbk_chart()},
        {"extra.json", std::string(kExtra)},
        {"fx.glsl", std::string(kShader)}},
       "chart.bin",
       {},
       ChartFormat::Vbk,
       0,
       0,
       {"extra.json", "fx.glsl", "fx.glsl", "chart.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto shared = std::make_shared<MemoryFs::Shared>();
    for (const auto& [name, text] : c.files) shared->files[name] = bytes_of(text);
    MemoryFs fs(shared);
    ChartInfo info;
    info.chart = c.chart_key;
    // Only the binary row states its format up front. The other rows leave the default, so the
    // format they check is the one the load reports.
    if (c.format == ChartFormat::Vbk) info.format = ChartFormat::Vbk;
    auto loaded = load(fs, info);
    if (!c.error.empty()) {
      ASSERT_FALSE(loaded);
      const auto views = loaded.error().chain();
      const std::vector<std::string> chain(views.begin(), views.end());
      // A single expected entry is looked for inside the outermost message, which may hold more
      // text; two or more entries must equal the whole chain.
      if (c.error.size() == 1) {
        EXPECT_THAT(chain.front(), HasSubstr(c.error[0]));
      } else {
        EXPECT_EQ(chain, c.error);
      }
      if (!c.reads.empty()) {
        EXPECT_EQ(shared->reads, c.reads);
      }
      continue;
    }
    ASSERT_TRUE(loaded) << loaded.error().one_line();
    EXPECT_EQ(loaded->format, c.format);
    EXPECT_EQ(loaded->chart.extra.effects.size(), c.effects);
    EXPECT_EQ(loaded->chart.extra.global_effects.size(), c.global);
    EXPECT_EQ(shared->reads, c.reads);
    // The chart is the last file read, so the last name in the log is the one whose bytes must be
    // kept. After the fallback that is chart.json, not the name in `info`.
    EXPECT_EQ(loaded->chart_bytes, bytes_of(c.files.at(shared->reads.back())));
  }
}

TEST_F(GameLoad, NonUtf8ExtrasFailAloneAndHoldCoverIsCopied) {
  auto shared = std::make_shared<MemoryFs::Shared>();
  shared->files["chart.json"] = bytes_of(pec_chart(1));
  MemoryFs fs(shared);
  ChartInfo info;
  // The content is PEC text under a .json name, so this load also depends on the name not deciding
  // the reader.
  info.chart = "chart.json";
  info.hold_partial_cover = true;
  auto loaded = load(fs, info);
  ASSERT_TRUE(loaded) << loaded.error().one_line();
  EXPECT_TRUE(loaded->chart.settings.hold_partial_cover);

  // The file system looks into `shared` at each read, so this file is seen by the next load
  // without making a new `fs`. The byte 0xc3 opens a two-byte sequence that the brace after it
  // cannot complete.
  shared->files["extra.json"] = bytes_of("{\"bpm\":\xc3}");
  auto bad = load(fs, info);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().depth(), 1u);  // the decoding error alone, no context added
}

// The targets really exist outside the root and hold valid content, so a load that followed the
// names would succeed. A failure can then not be put down to a missing or broken file.
TEST_F(GameLoad, NamesLeavingTheFolderAreRefused) {
  support::testing::TempDir dir;
  const auto root = dir.path() / "chart";
  std::filesystem::create_directories(root);
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // anything reads it.
  auto write = [](const std::filesystem::path& p, std::string_view text) { std::ofstream(p) << text; };
  write(dir.path() / "outside.txt", pec_chart(1));
  write(dir.path() / "outside.glsl", kShader);
  write(root / "chart.txt", pec_chart(1));

  // An empty `extra` or `chart_text` means that no such file is written for the row. For
  // "../outside.txt" this matters, as writing it would replace the file outside the root.
  struct Case {
    const char* name;
    std::string chart_key;
    std::string extra;
    std::string chart_text;
  };
  const std::string rpe =
      R"({"META":{"offset":0},"BPMList":[{"bpm":60,"startTime":[0,0,1]}],"judgeLineList":[)"
      R"({"Name":"l","Texture":"../outside.txt","isCover":1,"eventLayers":[]}]})";
  const std::vector<Case> cases{
      {"chart", "../outside.txt", "", ""},
      {"texture", "rpe.json", "", rpe},
      {"effect", "chart.txt",
       R"({"bpm":120,"effects":[{"start":[0,0,1],"end":[4,0,1],"shader":"/../outside.glsl"}]})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one folder, so extras left by one row would otherwise be loaded by the next.
    // Removing a file that is not there is no error.
    std::filesystem::remove(root / "extra.json");
    if (!c.extra.empty()) write(root / "extra.json", c.extra);
    if (!c.chart_text.empty()) write(root / c.chart_key, c.chart_text);
    auto fs = engine::fs::DirFileSystem::open(root);
    ASSERT_TRUE(fs) << fs.error().one_line();
    ChartInfo info;
    info.chart = c.chart_key;
    auto loaded = run_frames(chart::parse::load_chart(*fs, info));
    ASSERT_FALSE(loaded) << "a name outside the chart folder was read";
    // The text is checked as well, since a load that failed for another reason, such as a parse
    // error, would not show that the name was refused.
    EXPECT_THAT(loaded.error().one_line(), HasSubstr("path traversal"));
  }
}

}  // namespace
