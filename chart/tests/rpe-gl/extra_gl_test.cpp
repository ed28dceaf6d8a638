/*
 * Parses extras from an in-memory file system inside the first frame of a GL window, so that
 * effects and videos are really built. One document is followed from its JSON to the split into
 * line and global effects, the times in seconds and the video's link to a judge line. A second
 * document holds a broken video and shows how its error is wrapped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/testing/gl_window.h"
#include "chart/core/chart.h"
#include "chart/core/effect.h"
#include "chart/core/video.h"
#include "chart/parse/extra.h"
#include "rpe/extra_harness.h"
#include "support/runtime.h"

using namespace engine;
using namespace chart;

namespace {

// A file that cannot be opened gives an empty vector and no error, so the caller checks for that
// before parsing.
std::vector<std::uint8_t> video_fixture(const char* name) {
  // The decoder's fixtures, beside the video library.
  const auto root = std::filesystem::path(TARVO_TEST_DATA).parent_path().parent_path().parent_path();
  std::ifstream in(root / "video/tests/data" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// With the real builder the extras become a compiled effect and a decoding video, timed
// by the extras' tempo and attached as written.
TEST(ExtraGl, PresetEffectAndAttachedVideo) {
  // A failed ASSERT inside the lambda leaves only the lambda.
  framework::testing::in_first_frame([] {
    support::Runtime runtime;
    auto guard = runtime.enter();
    extra_test::MemoryFs fs;
    fs.shared->files["bg.mkv"] = video_fixture("tiny30.mkv");
    ASSERT_FALSE(fs.shared->files["bg.mkv"].empty());
    const std::string text = R"({"bpm": 120,
      "effects": [{"start": [1, 0, 1], "end": [3, 0, 1], "shader": "vignette", "vars": {"extend": 0.5}},
                  {"start": [0, 0, 1], "end": [1, 0, 1], "shader": "grayscale", "global": true}],
      "videos": [{"path": "bg.mkv", "time": [1, 0, 1], "scale": "fit", "attach": {"line": 0}}]})";
    auto extra = extra_test::run_frames(chart::parse::parse_extra(text, fs));
    ASSERT_TRUE(extra) << extra.error().one_line();
    ASSERT_EQ(extra->effects.size(), 1u);
    ASSERT_EQ(extra->global_effects.size(), 1u);
    // At 120 bpm a beat lasts 0.5 s, so beats 1 and 3 become 0.5 s and 1.5 s.
    EXPECT_EQ(extra->effects[0].start, 0.5);
    EXPECT_EQ(extra->effects[0].end, 1.5);
    ASSERT_EQ(extra->effects[0].variables.size(), 1u);
    EXPECT_EQ(extra->effects[0].variables[0]->name(), "extend");
    ASSERT_EQ(extra->videos.size(), 1u);
    const auto& v = extra->videos[0];
    ASSERT_TRUE(v.video);
    EXPECT_EQ(v.video->start_time(), 0.5);
    EXPECT_EQ(v.video->scale(), ScaleType::Fit);
    EXPECT_EQ(v.path, "bg.mkv");
    ASSERT_TRUE(v.attach);
    EXPECT_EQ(v.attach->line, 0u);
    std::vector<chart::core::JudgeLine> lines(1);
    EXPECT_TRUE(chart::core::check_chart_links(lines, *extra));

    // Bytes that are no video are the video's error, under the file's name.
    fs.put_text("bad.mkv", "not a video");
    auto bad = extra_test::run_frames(
        chart::parse::parse_extra(R"({"bpm": 120, "videos": [{"path": "bad.mkv"}]})", fs));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().chain()[0], "Failed to read video from bad.mkv.");
    // At least two layers: the one naming the file and the cause beneath it.
    EXPECT_GE(bad.error().depth(), 2u);
  });
}
