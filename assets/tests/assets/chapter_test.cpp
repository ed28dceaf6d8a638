// The songs of chapter c1 and the default pack's hit effect, read through the asset file
// system as the game reaches them.
//
// The charts are read with the game's own format detection and RPE reader; the offset
// estimate is the one the play screen's overlay runs, with its parameters.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <chrono>

#include "audio/clip.h"
#include "auto-offset/audio/superflux.h"
#include "auto-offset/estimate.h"
#include "auto-offset/note/weighted_gaussian.h"
#include "chart/core/chart.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "chart/parse/detect.h"
#include "chart/parse/rpe/convert.h"
#include "framework/image.h"
#include "manifest.h"
#include "support/json/read.h"
#include "support/runtime.h"
#include "support/yaml/read.h"

namespace assets_check {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Start-up's own walk finds the built folder, as it will for the game.
class AssetsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { engine::fs::init_assets(); }

  Bytes load(const std::string& prefix, const std::string& name) {
    auto fs = engine::fs::fs_from_assets(prefix);
    auto bytes = asio::co_spawn(runtime_.executor(), fs->load_file(name), asio::use_future).get();
    EXPECT_TRUE(bytes) << prefix << name << ": " << bytes.error().one_line();
    return bytes ? *bytes : Bytes{};
  }

  support::Runtime runtime_;
  // The chart reader awaits its file reads and decoding on the runtime of its thread.
  support::Runtime::EnterGuard entered_ = runtime_.enter();
};

struct ChartNotes {
  std::vector<auto_offset::AnalysisNote> notes;  // ascending time
  double last_end = 0;                           // seconds
  bool lines_move = false;                       // some line moves or turns
};

// Whether the animation, or one layered under it, takes more than one value.
bool varies(const chart::core::AnimFloat& anim) {
  for (const chart::core::AnimFloat* a = &anim; a; a = a->next())
    for (const auto& k : a->keyframes())
      if (k.value != a->keyframes().front().value) return true;
  return false;
}

// Read as the game reads a chart: its format found from the text, then the RPE reader and
// conversion over the song's own folder.
ChartNotes read_chart(const Bytes& bytes, const std::string& prefix, const std::string& what) {
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(chart::parse::detect_format(chart::ChartInfo{}, text), chart::ChartFormat::Rpe) << what;
  auto fs = engine::fs::fs_from_assets(prefix);
  auto task = chart::parse::parse_rpe(std::move(text), *fs, {}, false);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!task.poll() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ChartNotes out;
  if (!task.done()) {
    ADD_FAILURE() << what << ": the chart did not load in time";
    return out;
  }
  auto chart = task.take_result();
  EXPECT_TRUE(chart) << what << ": " << (chart ? "" : chart.error().display());
  if (!chart) return out;
  for (const auto& line : chart->lines) {
    out.lines_move = out.lines_move || varies(line.object.translation_x) ||
                     varies(line.object.translation_y) || varies(line.object.rotation);
    for (const auto& n : line.notes) {
      if (n.fake) continue;
      using chart::core::NoteType;
      auto kind = n.kind.type == NoteType::Hold    ? auto_offset::NoteKind::Hold
                  : n.kind.type == NoteType::Flick ? auto_offset::NoteKind::Flick
                  : n.kind.type == NoteType::Drag  ? auto_offset::NoteKind::Drag
                                                   : auto_offset::NoteKind::Click;
      out.notes.push_back({n.time, kind});
      out.last_end = std::max(out.last_end, n.kind.is_hold() ? n.kind.end_time : n.time);
    }
  }
  std::stable_sort(out.notes.begin(), out.notes.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  return out;
}

TEST_F(AssetsTest, ChapterChartsFollowTheirMusic) {
  for (std::string song : {"welcome", "second", "neon"}) {
    const std::string dir = "res/song/" + song + "/";
    auto clip = audio::AudioClip::create(load(dir, "music"));
    ASSERT_TRUE(clip) << song << ": " << clip.error().one_line();
    std::vector<float> mono;
    mono.reserve(clip->frame_count());
    for (const auto& f : clip->frames()) mono.push_back((f.left + f.right) / 2);
    // The preview plays the first seconds: the music sounds from the start.
    float opening = 0;
    for (std::size_t i = 0; i < 4410 && i < mono.size(); ++i) opening = std::max(opening, std::fabs(mono[i]));
    EXPECT_GT(opening, 0.05f) << song;
    auto onsets = auto_offset::superflux(mono, clip->sample_rate(), 2048, 1024);

    std::vector<std::size_t> counts;
    for (std::string level : {"ez", "hd", "ex"}) {
      const std::string what = dir + level;
      ChartNotes chart = read_chart(load(dir, level), dir, what);
      ASSERT_FALSE(chart.notes.empty()) << what;
      counts.push_back(chart.notes.size());
      EXPECT_GE(chart.notes.front().time, 0.0) << what;
      EXPECT_LT(chart.last_end, clip->duration()) << what << ": the last note lies past the music";
      std::set<auto_offset::NoteKind> kinds;
      for (const auto& n : chart.notes) kinds.insert(n.kind);
      if (level != "ez") {
        EXPECT_EQ(kinds.size(), 4u) << what << " uses every kind of note";
        EXPECT_TRUE(chart.lines_move) << what;
      }

      auto estimate =
          auto_offset::estimate_offset(onsets, auto_offset::weighted_gaussian(chart.notes, 0.02),
                                       mono.size() / double(clip->sample_rate()), {0.3, 0.005, 0.0});
      EXPECT_LE(std::fabs(estimate.best_offset), 0.02) << what << ": notes off the music's onsets";
      if (level != "ez") {
        EXPECT_TRUE(estimate.confident) << what << ": peak " << estimate.peak;
      }
    }
    EXPECT_LT(counts[0], counts[1]) << song;
    EXPECT_LT(counts[1], counts[2]) << song;
  }
}

struct PackGrid {
  std::vector<std::uint32_t> hit_fx;
  static constexpr auto fields() {
    using S = PackGrid;
    return support::record("ResPackInfo", support::required("hitFx", &S::hit_fx));
  }
};

TEST_F(AssetsTest, HitEffectFramesAreSquareCellsOfTheGrid) {
  auto info = load("respack/", "info.yml");
  auto grid = support::yaml::read<PackGrid>(std::string(info.begin(), info.end()));
  ASSERT_TRUE(grid) << grid.error().one_line();
  ASSERT_EQ(grid->hit_fx.size(), 2u);
  auto image = framework::Image::from_file_with_format(load("respack/", "hit_fx.png"), std::nullopt);
  ASSERT_TRUE(image) << image.error().one_line();
  auto [columns, rows] = std::pair(grid->hit_fx[0], grid->hit_fx[1]);
  ASSERT_GT(columns * rows, 0u);
  EXPECT_EQ(image->width % columns, 0u);
  EXPECT_EQ(image->height % rows, 0u);
  EXPECT_EQ(image->width / columns, image->height / rows);
}

}  // namespace
}  // namespace assets_check
