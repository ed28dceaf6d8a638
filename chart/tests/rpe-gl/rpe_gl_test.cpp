// The fixture chart folder through parse_extra and parse_rpe with the real uploads, the
// preset effect's shader and a real video, inside a frame of a hidden window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "framework/testing/gl_window.h"
#include "chart/core/effect.h"
#include "chart/core/video.h"
#include "chart/parse/extra.h"
#include "rpe/rpe_fixture.h"

using namespace engine;
using namespace chart;
using namespace rpetest;

namespace {

// Returns no bytes when the file cannot be opened; the test checks for this before the bytes are
// moved into the file system.
engine::fs::Bytes video_fixture() {
  // The video library's fixtures sit beside it.
  const auto root = std::filesystem::path(TARVO_TEST_DATA).parent_path().parent_path().parent_path();
  std::ifstream in(root / "video/tests/data/odd.mkv", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RpeGl, FolderLoadsWithTexturesEffectAndVideo) {
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  framework::testing::in_first_frame([] {
    support::Runtime runtime;
    auto guard = runtime.enter();
    MemoryFs fs;
    auto video = video_fixture();
    ASSERT_FALSE(video.empty());
    put_fixture_files(fs, std::move(video));

    // The extras are parsed first because parse_rpe takes them over. They are moved into the
    // model, so later checks go through model->extra.
    auto extra = run_frames(chart::parse::parse_extra(fixture_extra(), fs));
    ASSERT_TRUE(extra) << chain(extra);
    ASSERT_EQ(extra->effects.size(), 1u);
    ASSERT_EQ(extra->videos.size(), 1u);
    ASSERT_TRUE(extra->videos[0].video);

    auto model = run_frames(chart::parse::parse_rpe(fixture_chart(), fs, std::move(*extra), false));
    ASSERT_TRUE(model) << chain(model);
    const auto& a = std::get<chart::core::TextureLine>(model->lines[0].kind);
    const auto& b = std::get<chart::core::TextureLine>(model->lines[1].kind);
    // GL never gives the name 0 to a texture, so another id means a real upload. Equal ids on the
    // first two lines mean that they share one texture, which agrees with the single read of t.png
    // checked below.
    EXPECT_NE(a.texture.id(), 0u);
    EXPECT_EQ(a.texture.id(), b.texture.id());
    EXPECT_EQ(a.texture.width(), 8.0f);
    EXPECT_EQ(a.texture.height(), 4.0f);
    const auto& g = std::get<chart::core::GifLine>(model->lines[2].kind);
    ASSERT_EQ(g.frames.frames.size(), 3u);
    // Each gif frame has a texture that is not the one of the image lines.
    for (const auto& [ms, texture] : g.frames.frames) {
      EXPECT_NE(texture.id(), 0u);
      EXPECT_NE(texture.id(), a.texture.id());
    }
    EXPECT_EQ(model->extra.effects.size(), 1u);
    EXPECT_EQ(model->extra.videos[0].attach->line, 1u);
    EXPECT_EQ(fs.reads_of("t.png"), 1u);
    // Hitsounds are keyed by file name, and a frame count above 0 shows that the sound was decoded
    // and not merely listed.
    ASSERT_EQ(model->hitsounds.count("boom.wav"), 1u);
    EXPECT_GT(model->hitsounds.at("boom.wav").frame_count(), 0u);
  });
}

}  // namespace
