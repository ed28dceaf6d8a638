// RPE charts made by hand as an attacker would make them: each is refused with a clear
// error (or read, where nothing is wrong), quickly and with memory in proportion to what it
// really holds. Every row runs in a child process of its own.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "rpe/rpe_harness.h"
#include "support/testing/cost.h"
#include "support/testing/plain_text.h"

using namespace engine;
using namespace chart;
using namespace rpetest;

namespace {

// A PNG whose header claims `w` x `h` pixels, with no picture behind it.
engine::fs::Bytes png_header(std::uint32_t w, std::uint32_t h) {
  engine::fs::Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  engine::fs::Bytes chunk = {'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(std::uint8_t(v >> s));
  for (std::uint8_t v : {8, 6, 0, 0, 0}) chunk.push_back(v);
  const auto crc = std::uint32_t(crc32(0, chunk.data(), uInt(chunk.size())));
  b.insert(b.end(), chunk.begin(), chunk.end());
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(crc >> s));
  return b;
}

// A gif of one 1 x 1 frame on a logical screen of `w` x `h`.
engine::fs::Bytes gif_screen(std::uint16_t w, std::uint16_t h) {
  engine::fs::Bytes b = gif(1);
  b[6] = std::uint8_t(w);
  b[7] = std::uint8_t(w >> 8);
  b[8] = std::uint8_t(h);
  b[9] = std::uint8_t(h >> 8);
  return b;
}

// The conversion in a fresh runtime, over a folder holding `files`: "ok" or the chain.
std::string convert_alone(const std::string& text, const std::map<std::string, engine::fs::Bytes>& files) {
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  support::Runtime runtime;
  auto guard = runtime.enter();
  MemoryFs fs;
  for (const auto& [name, bytes] : files) fs.put(name, bytes);
  FakeMedia media;
  return chain(
      run_frames(chart::parse::parse_rpe(text, fs, chart::core::ChartExtra(), false, media.media())));
}

TEST(RpeHostile, ChartsEndQuicklyInProportionToTheirInput) {
  constexpr std::uint64_t MiB = 1 << 20;
  struct Row {
    const char* name;
    std::string text;
    std::map<std::string, engine::fs::Bytes> files;
    std::string outcome;    // a part of the chain
    std::uint64_t decoded;  // what the input really holds, in bytes of the model
  };
  const std::string deep = std::string(MiB, '[');
  std::string cycle;
  for (int i = 0; i < 10000; ++i)
    cycle += (i ? "," : "") + line(R"(,"father":)" + std::to_string((i + 1) % 10000));
  std::string layers = "{}";
  for (int i = 0; i < 100000; ++i) layers += ",{}";
  const std::string far_gif = R"(,"extended":{"gifEvents":[{"start":0,"end":1,"startTime":[2000000000,0,1],)"
                              R"("endTime":[2000000001,0,1]}]})";
  const std::string fast = R"(,"eventLayers":[{"speedEvents":[)" + event(0, 1000000, "3e38", "3e38") +
                           R"(]},{"speedEvents":[)" + event(0, 1000000, "3e38", "3e38") + "]}]";

  const Row rows[] = {
      {"a megabyte of open brackets under an unknown key",
       chart_text("", R"({"offset":0,"x":)" + deep + "}"),
       {},
       "recursion limit exceeded",
       0},
      {"a version nested 200 deep",
       chart_text("", R"({"offset":0,"RPEVersion":)" + std::string(200, '[') + std::string(200, ']') + "}"),
       {},
       "recursion limit exceeded",
       0},
      {"a number beyond every float",
       chart_text(line(R"(,"zOrder":1e999999)")),
       {},
       "number out of range",
       0},
      {"a note beyond the float range",
       chart_text(line(R"(,"notes":[)" + note(1, 1, R"(,"size":4e38)") + "]")),
       {},
       "number out of range",
       0},
      {"text cut inside a string", chart_text(line()).substr(0, 30), {}, "EOF", 0},
      {"a tempo no time can be built from",
       chart_text(line(), R"({"offset":0})", R"([{"bpm":-1,"startTime":[0,0,1]}])"),
       {},
       "The bpm must be a finite number above 0.",
       0},
      {"a tempo so slow that times overflow",
       chart_text(line(R"(,"notes":[)" + note(1000000) + "]"), R"({"offset":0})",
                  R"([{"bpm":1e-306,"startTime":[0,0,1]}])"),
       {},
       "In judge line #0 (l).",
       0},
      {"an infinite beat",
       chart_text(line(R"(,"notes":[)" + note(1, 1, R"(,"startTime":[1,1,0])") + "]")),
       {},
       "has a denominator of 0",
       0},
      {"10,000 lines whose parents go round",
       chart_text(cycle),
       {},
       "found infinite recursive parent relations",
       10000 * 4096},
      {"100,001 event layers",
       chart_text(line(R"(,"eventLayers":[)" + layers + "]")),
       {},
       "A judge line has 100001 event layers; at most 1024 are read.",
       100001 * 256},
      {"speeds whose floor position overflows",
       chart_text(line(fast)),
       {},
       "In judge line #0 (l). | Failed to parse speed events.",
       0},
      {"a texture above the chart's folder",
       chart_text(line("", "l", "../../etc/passwd")),
       {},
       "path traversal",
       0},
      {"a picture claiming 20,000 x 20,000 pixels",
       chart_text(line("", "l", "big.png")),
       {{"big.png", png_header(20000, 20000)}},
       "In judge line #0 (l).",
       0},
      {"a gif screen of 60,000 x 60,000 pixels",
       chart_text(line(R"(,"extended":{"gifEvents":[]})", "l", "big.gif")),
       {{"big.gif", gif_screen(60000, 60000)}},
       "In judge line #0 (l).",
       0},
      {"a gif event sixty years in",
       chart_text(line(far_gif, "l", "g.gif")),
       {{"g.gif", gif(2, 1)}},
       "ok",
       200000 * 64},
      {"a gif looped at 10 ms to its end",
       chart_text(line(R"(,"extended":{"gifEvents":[]})", "l", "g.gif")),
       {{"g.gif", gif(1, 1)}},
       "ok",
       400000 * 64},
  };
  for (const Row& row : rows) {
    auto cost = support::testing::measure_in_child([&] { return convert_alone(row.text, row.files); });
    ASSERT_TRUE(cost.finished) << row.name;
    EXPECT_NE(cost.outcome.find(row.outcome), std::string::npos) << row.name << ": " << cost.outcome;
    if (row.outcome != "ok") {
      EXPECT_NE(cost.outcome, "ok") << row.name;
    }
    EXPECT_LT(cost.cpu_seconds, 2.0) << row.name;
    EXPECT_LT(cost.peak_bytes, support::testing::peak_bound(row.decoded + row.text.size())) << row.name;
  }
}

// A line's name and the files a chart names are outside text: the errors that quote them
// escape control characters, so an escape sequence in a chart reaches no log or dialog.
TEST(RpeHostile, ErrorsQuoteNamesFromTheChartEscaped) {
  struct Row {
    const char* name;
    std::string text;
    std::string quoted;  // a part of the chain
  };
  const Row rows[] = {
      {"a line named with an escape sequence and a NUL",
       chart_text(line(R"(,"notes":[)" + note(1000000) + "]", R"(\u001b[2J\u0000)"), R"({"offset":0})",
                  R"([{"bpm":1e-306,"startTime":[0,0,1]}])"),
       "In judge line #0 (\\x1B[2J\\x00)."},
      {"a picture named with a bell and a line break", chart_text(line("", "l", R"(p\u0007\n.png)")),
       "p\\x07\\x0A.png"},
  };
  for (const Row& row : rows) {
    const std::string outcome = convert_alone(row.text, {});
    EXPECT_NE(outcome.find(row.quoted), std::string::npos) << row.name << ": " << outcome;
    EXPECT_TRUE(support::testing::is_plain_text(outcome)) << row.name;
  }
}

}  // namespace
