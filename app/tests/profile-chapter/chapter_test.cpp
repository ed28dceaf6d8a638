// The chapter scene over the built songs (or a small fixture of songs), a manual clock
// and the page harness's temporary data root.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/scene/chapter.h"
#include "app/charts/import.h"
#include "app/scene/main.h"
#include "app/testing/page_harness.h"
#include "app/testing/stub_scene.h"
#include "fixture.h"
#include "framework/context.h"
#include "framework/file.h"
#include "support/testing/temp_dir.h"

namespace {

namespace tt = tarvo::testing;
namespace stdfs = std::filesystem;
using pc_test::RecordingSongs;
using tarvo::scene::ChapterScene;
using testing::ElementsAre;
using testing::HasSubstr;

// Drives a chapter scene through real touch and render calls and checks what it opens, writes and
// hands on as the next scene. Each scene test builds its scene with make(), draws it so that the
// buttons have a place, taps a button, then moves the clock and asks next_scene() what follows.
// Time moves when a test assigns `now`, so fades are checked at exact moments without waiting.
// What a tap opened is read from the recording opener, and the chart's details from the
// process-wide builtin_chart_info().
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

framework::Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

void expect_colour(framework::Color got, framework::Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-4);
  EXPECT_NEAR(got.g, want.g, 1e-4);
  EXPECT_NEAR(got.b, want.b, 1e-4);
}

// 3C 23 D7 0A is the float 0.01 and BF 80 00 00 is -1. Fewer than four bytes give 0, and a fifth
// byte is ignored. The explicit lengths matter: without them the string would end at the first
// zero byte of the -1 case.
TEST(ChartOffset, FirstFourBytesBigEndian) {
  struct Case {
    std::string bytes;
    float offset;
  };
  for (const Case& c :
       {Case{std::string("\x3C\x23\xD7\x0A", 4), 0.01f}, Case{"", 0}, Case{std::string("\x3C\x23\xD7", 3), 0},
        Case{std::string("\xBF\x80\x00\x00\x55", 5), -1.0f}}) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_FLOAT_EQ(tarvo::scene::offset_from_bytes(c.bytes), c.offset);
  }
}

class ChapterTest : public testing::Test {
 protected:
  ChapterTest() {
    pc_test::use_english();
    // The chart info outlives a scene, so it is emptied here; otherwise a test could pass on what
    // an earlier one stored.
    tarvo::scene::builtin_chart_info().set({});
  }

  std::unique_ptr<ChapterScene> make(const std::string& id = "c1") {
    // The scene gets no background (nullptr), and textures that are bare ids, so building it needs
    // no GL objects.
    auto task = ChapterScene::create(id, nullptr, pc_test::fake_ranks(), pc_test::fake_texture(9), songs);
    // Loading is a task that advances when polled. The cap of 200 polls keeps a stuck task from
    // looping for ever.
    for (int i = 0; i < 200 && !task.poll(); ++i) {
    }
    auto scene = task.take_result();
    EXPECT_TRUE(scene) << scene.error().one_line();
    if (!scene) return nullptr;
    (*scene)->root = &h.root;
    // The root is set before enter(), so the scene's chart folders land in the harness's temporary
    // data, where chart_folder() looks for them.
    EXPECT_TRUE((*scene)->enter(clock, std::nullopt));
    return std::move(*scene);
  }
  void draw(ChapterScene& scene) {
    auto ui = h.ui();
    ASSERT_TRUE(scene.render(clock, ui));
  }
  // Started and Ended on the button's centre; whether the end was taken.
  bool tap(ChapterScene& scene, const ui::RectButton& button) {
    // centre() dereferences the button's quad, so the scene must have been drawn before a tap.
    const framework::Vec2 p = pc_test::centre(button);
    auto down = scene.touch(clock, framework::Touch{1, framework::TouchPhase::Started, p, 0});
    auto up = scene.touch(clock, framework::Touch{1, framework::TouchPhase::Ended, p, 0});
    // This checks that neither touch returned an error. Whether the button took the tap is the
    // separate bool returned below, so callers must assert on it too.
    EXPECT_TRUE(down && up);
    return up && *up;
  }
  stdfs::path chart_folder(const std::string& name) { return h.root_dir / "data/charts" / name; }

  tt::PageHarness h;
  double now = 0;
  // The clock reads `now` through `this` at each call, so assigning `now` in a test takes effect
  // at once.
  engine::TimeManager clock = engine::TimeManager::manual([this] { return now; });
  std::shared_ptr<RecordingSongs> songs = std::make_shared<RecordingSongs>();
  // Built before the constructor body runs and destroyed before the other members of this class,
  // it puts the previous asset folders back after each test.
  pc_test::AssetsAt assets_at_{TARVO_ASSETS_DIR};
};

// Difficulty starts at 1 and goes 1, 2, 0, 1: three taps pass through each level and wrap round
// once.
TEST_F(ChapterTest, TheSwitchCyclesAndEasesItsColour) {
  auto scene = make();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->difficulty, 1u);
  expect_colour(scene->difficulty_color.now(0), rgb(249, 115, 22));
  draw(*scene);
  struct Step {
    std::size_t difficulty;
    framework::Color colour;
  };
  framework::Color shown = rgb(249, 115, 22);
  for (const Step& s : {Step{2, rgb(220, 38, 38)}, Step{0, rgb(22, 163, 74)}, Step{1, rgb(249, 115, 22)}}) {
    SCOPED_TRACE(s.difficulty);
    // A whole second is longer than the 0.4 s ease, so each tap starts from a settled colour and
    // `shown` is exact.
    now += 1;
    ASSERT_TRUE(tap(*scene, scene->difficulty_button.inner));
    EXPECT_EQ(scene->difficulty, s.difficulty);
    const float t = static_cast<float>(now);
    // From the colour shown at the tap, eased out, to the new one 0.4 s later.
    expect_colour(scene->difficulty_color.now(t), shown);
    // Halfway in time the colour must have left the old one and be nearer to the new one. The
    // exact curve is left open.
    const framework::Color mid = scene->difficulty_color.now(t + 0.2f);
    EXPECT_GT(std::abs(mid.r - shown.r) + std::abs(mid.g - shown.g), 0.01f);
    EXPECT_LT(std::abs(mid.r - s.colour.r) + std::abs(mid.g - s.colour.g),
              std::abs(shown.r - s.colour.r) + std::abs(shown.g - s.colour.g));
    expect_colour(scene->difficulty_color.now(t + 0.4f), s.colour);
    shown = s.colour;
  }
}

// The default difficulty 1 picks levels[1] and the suffix "hd". The path ":welcome:hd" becomes the
// folder "_welcome_hd", with underscores for the colons.
TEST_F(ChapterTest, WelcomeOnHardOpensItsBuiltInChart) {
  auto scene = make();
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->songs.size(), 3u);
  draw(*scene);
  // The folder must be absent first, or the check after the tap would not prove that the tap made
  // it.
  EXPECT_FALSE(stdfs::exists(chart_folder("_welcome_hd")));

  now = 2;
  ASSERT_TRUE(tap(*scene, scene->song_buttons[0].inner));
  EXPECT_TRUE(stdfs::is_directory(chart_folder("_welcome_hd")));
  ASSERT_EQ(songs->opened.size(), 1u);
  const auto& opened = songs->opened[0];
  EXPECT_EQ(opened.path, ":welcome:hd");
  EXPECT_EQ(opened.entry.local_path, ":welcome:hd");
  EXPECT_EQ(opened.entry.source, tarvo::charts_view::ChartSource::Chapter);
  EXPECT_EQ(opened.mods, 0);
  const auto& song = scene->songs[0].info;
  EXPECT_EQ(opened.entry.info.name, song.name);
  EXPECT_EQ(opened.entry.info.level, song.levels[1].level);
  EXPECT_FALSE(opened.entry.info.id);

  // The opener gets the entry, while the chart's full details go through this shared value, so
  // both are checked against the same song.
  const chart::ChartInfo info = tarvo::scene::builtin_chart_info().get();
  EXPECT_EQ(info.name, song.name);
  EXPECT_EQ(info.level, song.levels[1].level);
  EXPECT_EQ(info.charter, song.levels[1].charter);
  EXPECT_EQ(info.intro, song.intro);
  EXPECT_EQ(info.chart, ":chart");
  EXPECT_EQ(info.music, ":music");
  EXPECT_EQ(info.illustration, ":illu");
  EXPECT_FLOAT_EQ(info.offset, 0);
  EXPECT_TRUE(info.hold_partial_cover);
  EXPECT_EQ(info.use_attach_ui_fix, true);
  EXPECT_EQ(info.use_rpe_170_speed, false);

  // The song scene comes after the fade.
  now = 2.3;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
  // The tap was at 2, so the push is still held back after 0.3 s and is due by 0.36 s.
  now = 2.36;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Push>(scene->next_scene(clock)));
}

TEST_F(ChapterTest, TheSavedOffsetIsRead) {
  auto scene = make();
  ASSERT_TRUE(scene);
  draw(*scene);
  scene->difficulty = 0;
  stdfs::create_directories(chart_folder("_neon_ez"));
  // Binary mode matters because the last byte is 0x0A, which a text stream on Windows would write
  // as two bytes, changing the float. The temporary stream closes at the end of the statement,
  // before the tap reads the file.
  std::ofstream(chart_folder("_neon_ez") / "offset", std::ios::binary) << std::string("\x3C\x23\xD7\x0A", 4);
  ASSERT_TRUE(tap(*scene, scene->song_buttons[2].inner));
  ASSERT_EQ(songs->opened.size(), 1u);
  EXPECT_EQ(songs->opened[0].path, ":neon:ez");
  EXPECT_FLOAT_EQ(tarvo::scene::builtin_chart_info().get().offset, 0.01f);
}

// A plain file named "_second_hd" takes the folder's place. The release of the touch must return
// an error, and the opener must not have been called.
TEST_F(ChapterTest, AFileWhereTheFolderGoesIsNotOpened) {
  auto scene = make();
  ASSERT_TRUE(scene);
  draw(*scene);
  stdfs::create_directories(chart_folder(""));
  std::ofstream(chart_folder("_second_hd")) << "x";
  // The touches are sent by hand because tap() expects both to succeed, and here the second one
  // has to fail.
  const framework::Vec2 p = pc_test::centre(scene->song_buttons[1].inner);
  ASSERT_TRUE(scene->touch(clock, framework::Touch{1, framework::TouchPhase::Started, p, 0}));
  auto up = scene->touch(clock, framework::Touch{1, framework::TouchPhase::Ended, p, 0});
  ASSERT_FALSE(up);
  EXPECT_THAT(up.error().one_line(), HasSubstr("not dir"));
  EXPECT_TRUE(songs->opened.empty());
}

TEST_F(ChapterTest, BackDuringTheFadeDropsThePendingSong) {
  auto scene = make();
  ASSERT_TRUE(scene);
  draw(*scene);
  now = 1;
  ASSERT_TRUE(tap(*scene, scene->song_buttons[0].inner));
  ASSERT_TRUE(scene->pending_scene);
  now = 1.1;
  // Only 0.1 s into the fade, back still takes the tap. The pop comes at once, and at 2, well past
  // the fade, no push may follow it.
  ASSERT_TRUE(tap(*scene, scene->back_button));
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Pop>(scene->next_scene(clock)));
  now = 2;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
}

// "c9" loads as a chapter with an empty song list rather than failing, so the layout and both
// buttons must cope without cards.
TEST_F(ChapterTest, AnotherChapterHasNoCardsButItsButtonsWork) {
  auto scene = make("c9");
  ASSERT_TRUE(scene);
  EXPECT_TRUE(scene->songs.empty());
  draw(*scene);
  ASSERT_TRUE(tap(*scene, scene->difficulty_button.inner));
  EXPECT_EQ(scene->difficulty, 2u);
  ASSERT_TRUE(tap(*scene, scene->back_button));
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Pop>(scene->next_scene(clock)));
}

TEST_F(ChapterTest, WithReducedMotionTheTapTurnsTheScreenBlack) {
  auto scene = make();
  ASSERT_TRUE(scene);
  draw(*scene);
  ui::REDUCED_MOTION = true;
  now = 1;
  ASSERT_TRUE(tap(*scene, scene->song_buttons[0].inner));
  // The first draw's quads are dropped, so the last quad below belongs to the frame after the tap.
  h.reset_batch();
  draw(*scene);
  auto drawn = h.batched();
  ASSERT_FALSE(drawn.empty());
  // The last quad drawn covers the screen in opaque black.
  const auto& last = drawn.back();
  EXPECT_EQ(last.color[0], 0);
  EXPECT_EQ(last.color[3], 255);
  now = 1.2;
  // Reduced motion changes the picture but not the timing: nothing at 0.2 s, the push by 0.36 s.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
  now = 1.36;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Push>(scene->next_scene(clock)));
}

// Songs of a fixture folder, one of them with a single level.
class ChapterFixtureSongs : public ChapterTest {
 protected:
  ChapterFixtureSongs() {
    for (const char* folder : {"welcome", "second", "neon"}) {
      const stdfs::path dir = assets_.path() / "res/song" / folder;
      stdfs::create_directories(dir);
      // "second" gets its easy level alone, so index 1, the default difficulty, does not exist for
      // it.
      const bool short_one = std::string(folder) == "second";
      std::ofstream(dir / "info.yml")
          << "name: " << folder << "\nintro: i\ncomposer: c\nillustrator: il\nlevels:\n"
          << "  - {level: E1, charter: a, difficulty: 1}\n"
          << (short_one ? ""
                        : "  - {level: H2, charter: b, difficulty: 2}\n  - {level: X3, charter: c, "
                          "difficulty: 3}\n");
    }
    // The base class has already pointed both readers at the real assets. This moves the
    // framework's reader to the fixture, and the base's AssetsAt restores it at the end.
    framework::set_assets_folder(assets_.path().string());
  }
  support::testing::TempDir assets_;
};

TEST_F(ChapterFixtureSongs, ASongWithoutTheChosenLevelOpensNothing) {
  auto scene = make();
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->songs.size(), 3u);
  draw(*scene);  // the card without a level draws no badge, and does not fail
  // The card still takes the tap although there is no level to open; the result shows in the empty
  // opener and the missing pending scene.
  ASSERT_TRUE(tap(*scene, scene->song_buttons[1].inner));
  EXPECT_TRUE(songs->opened.empty());
  EXPECT_FALSE(scene->pending_scene);
  std::size_t warnings = 0;
  for (const auto& r : h.log.records())
    if (r.level == tarvo_log::Level::Warn && r.message && r.message->find("second") != std::string::npos)
      ++warnings;
  // The count covers the whole log, so drawing the card and tapping it may give one warning
  // between them, not one each.
  EXPECT_EQ(warnings, 1u);
  // The easy level is there.
  scene->difficulty = 0;
  // The refused tap must leave no state behind that blocks the next one: the same card opens as
  // soon as its level exists.
  ASSERT_TRUE(tap(*scene, scene->song_buttons[1].inner));
  ASSERT_EQ(songs->opened.size(), 1u);
  EXPECT_EQ(songs->opened[0].path, ":second:ez");
  EXPECT_EQ(tarvo::scene::builtin_chart_info().get().level, "E1");
}

}  // namespace
