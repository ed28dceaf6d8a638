/*
 * Exercises the reading of song descriptions, from bare YAML text up to whole chapters of song
 * folders. The text cases go straight to the parser and check either the fields or a fragment of
 * the one-line error. The folder cases write files under a temporary assets folder, point the
 * framework at it, then poll the returned task by hand until it has a result. The assets folder is
 * shared by the whole process, so the fixture saves it before a test body runs and restores it
 * afterwards.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/scene/song_info.h"
#include "app/testing/ui_fixture.h"
#include "common/temp_dir.h"
#include "framework/context.h"
#include "framework/image.h"
#include "l10n/global.h"
#include "ui/display.h"

namespace stdfs = std::filesystem;
using app_test::TempDir;
using app_test::write_file;
using tarvo::scene::ChapterSong;
using tarvo::scene::LevelInfo;
using tarvo::scene::SongInfo;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Ends in a newline with no open indentation, so a case can append a top-level key such as `bpm:
// 120` and still have valid YAML.
constexpr const char* kSong =
    "name: Song\nintro: In\ncomposer: Co\nillustrator: Il\n"
    "levels:\n  - {level: Lv.1, charter: A, difficulty: 1.5}\n  - {level: Lv.2, charter: B, difficulty: 2}\n";

TEST(SongInfoRead, AWholeDescriptionReads) {
  struct Case {
    const char* what;
    std::string yml;
    std::size_t levels;
  };
  const std::vector<Case> cases = {
      {"every key", kSong, 2},
      {"unknown keys skipped", std::string(kSong) + "bpm: 120\n", 2},
      {"unknown keys in a level",
       "name: Song\nintro: In\ncomposer: Co\nillustrator: Il\nlevels:\n  - {level: L, charter: C, "
       "difficulty: 3, "
       "notes: 400}\n",
       1},
      {"no levels", "name: Song\nintro: In\ncomposer: Co\nillustrator: Il\nlevels: []\n", 0},
      {"an alias", "name: &n Song\nintro: *n\ncomposer: Co\nillustrator: Il\nlevels: []\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto info = tarvo::scene::read_song_info(c.yml);
    ASSERT_TRUE(info) << info.error().one_line();
    EXPECT_EQ(info->name, "Song");
    EXPECT_EQ(info->levels.size(), c.levels);
  }
  // Relies on the alias row staying last in the table. There `&n` anchors the text "Song" and `*n`
  // repeats it, so the intro must equal the name.
  auto aliased = tarvo::scene::read_song_info(cases.back().yml);
  EXPECT_EQ(aliased->intro, "Song");
  auto full = tarvo::scene::read_song_info(kSong);
  // 1.5 and 2 are exact in binary floating point, so comparing for equality is sound here. The
  // second level also shows that a difficulty written as an integer is accepted.
  EXPECT_THAT(full->levels, ElementsAre(LevelInfo{"Lv.1", "A", 1.5f}, LevelInfo{"Lv.2", "B", 2.0f}));
}

TEST(SongInfoRead, ABadDescriptionNamesItsFault) {
  struct Case {
    const char* what;
    std::string yml;
    std::string error;
  };
  // Empty and null inputs count as mappings without keys, so they report the first required field:
  // `name` for the document, `level` for a level. A value of the wrong shape reports an invalid
  // type instead.
  const std::vector<Case> cases = {
      {"an empty document", "", "missing field `name`"},
      {"a null", "~\n", "missing field `name`"},
      {"no levels key", "name: S\nintro: I\ncomposer: C\nillustrator: I\n", "missing field `levels`"},
      {"a level without difficulty",
       "name: S\nintro: I\ncomposer: C\nillustrator: I\nlevels:\n  - {level: L, charter: C}\n",
       "missing field `difficulty`"},
      {"an empty level", "name: S\nintro: I\ncomposer: C\nillustrator: I\nlevels:\n  - {}\n",
       "missing field `level`"},
      {"a null level", "name: S\nintro: I\ncomposer: C\nillustrator: I\nlevels:\n  - ~\n",
       "missing field `level`"},
      {"a key twice", "name: S\nname: T\nintro: I\ncomposer: C\nillustrator: I\nlevels: []\n",
       "duplicate field `name`"},
      {"a mapping for text", "name: {a: 1}\nintro: I\ncomposer: C\nillustrator: I\nlevels: []\n",
       "invalid type"},
      {"a difficulty that is no number",
       "name: S\nintro: I\ncomposer: C\nillustrator: I\nlevels:\n  - {level: L, charter: C, difficulty: "
       "hard}\n",
       "invalid type"},
      {"a scalar for levels", "name: S\nintro: I\ncomposer: C\nillustrator: I\nlevels: 3\n", "invalid type"},
      {"a sequence for the document", "- a\n- b\n", "invalid type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto info = tarvo::scene::read_song_info(c.yml);
    ASSERT_FALSE(info);
    EXPECT_THAT(info.error().one_line(), HasSubstr(c.error));
  }
}

TEST(ChapterCatalog, LabelsFollowTheLevelsPosition) {
  // The labels are compared as English text, so the locale has to be fixed before they are looked
  // up.
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  std::vector<std::string> keys, labels;
  // Index 3 is one past the last distinct difficulty: positions 0, 1 and 2 give easy, hard and
  // extreme, and 3 gives extreme again.
  for (std::size_t i = 0; i < 4; ++i) {
    keys.emplace_back(tarvo::scene::difficulty_key(i));
    labels.push_back(tarvo::scene::difficulty_label(i));
  }
  EXPECT_THAT(keys, ElementsAre("diff-easy", "diff-hard", "diff-extreme", "diff-extreme"));
  EXPECT_THAT(labels, ElementsAre("EZ", "HD", "EX", "EX"));
}

// Song folders read through the assets, on a headless frame context (covers become
// textures).
class ChapterSongs : public testing::Test {
 protected:
  ChapterSongs() : previous_(framework::current_assets_folder()) {}
  ~ChapterSongs() override { framework::set_assets_folder(previous_.value_or("")); }

  support::Result<ChapterSong> read(const std::string& folder) {
    // The loop stops polling as soon as the task reports that it is done. The bound of 100 polls
    // keeps a task that never finishes from hanging the test.
    auto task = tarvo::scene::read_song(folder);
    for (int i = 0; i < 100 && !task.poll(); ++i) {
    }
    return task.take_result();
  }
  // Without a cover no file is written at all, which is a different case from a cover whose bytes
  // are not an image.
  void song(const std::string& folder, const std::string& yml, std::optional<std::string> cover) {
    const auto dir = assets_ / "res/song" / folder;
    stdfs::create_directories(dir);
    write_file(dir / "info.yml", yml);
    if (cover) write_file(dir / "cover", *cover);
  }

  tarvo::testing::HeadlessUi ui_;
  std::optional<std::string> previous_;
  TempDir assets_;
};

// The export needs a path, so the image goes through a temporary file and comes back as bytes.
// Unequal sides make a swap of width and height visible.
std::string png_2x3() {
  TempDir dir;
  const auto path = (dir / "c.png").string();
  support::must(framework::Image::gen_image_color(2, 3, {1, 0, 0, 1}).export_png(path), "png");
  return app_test::read_file(path);
}

TEST_F(ChapterSongs, ACoverThatWillNotDecodeIsThePlaceholder) {
  framework::set_assets_folder(assets_.path().string());
  song("pic", kSong, png_2x3());
  song("none", kSong, std::nullopt);
  song("text", kSong, "not a picture");
  struct Case {
    const char* folder;
    float width, height;
  };
  // A missing cover and an undecodable one both still give a successful read, with a 1x1 texture
  // in place of the picture.
  for (const Case& c : {Case{"pic", 2, 3}, Case{"none", 1, 1}, Case{"text", 1, 1}}) {
    SCOPED_TRACE(c.folder);
    auto got = read(c.folder);
    ASSERT_TRUE(got) << got.error().one_line();
    EXPECT_EQ(got->folder, c.folder);
    EXPECT_EQ(got->info.name, "Song");
    EXPECT_EQ(got->cover.texture().width(), c.width);
    EXPECT_EQ(got->cover.texture().height(), c.height);
  }
  // The size alone could belong to another 1x1 texture, so this compares the texture itself with
  // the placeholder.
  EXPECT_EQ(read("none")->cover.texture(), ui::placeholder_texture().texture());
}

TEST_F(ChapterSongs, OneBadSongFailsTheChapter) {
  framework::set_assets_folder(assets_.path().string());
  song("welcome", kSong, std::nullopt);
  // Has a name and nothing else, so `intro` is the first field found missing. The valid songs on
  // either side must not turn the chapter into a partial success.
  song("second", "name: Half\n", std::nullopt);
  song("neon", kSong, std::nullopt);
  auto task = tarvo::scene::read_chapter_songs("c1");
  for (int i = 0; i < 100 && !task.poll(); ++i) {
  }
  auto songs = task.take_result();
  ASSERT_FALSE(songs);
  EXPECT_THAT(songs.error().one_line(), HasSubstr("missing field `intro`"));

  // With its folder gone, the same song fails the chapter again, this time because there is
  // nothing to read rather than because of bad content.
  stdfs::remove_all(assets_ / "res/song/second");
  auto missing = tarvo::scene::read_chapter_songs("c1");
  for (int i = 0; i < 100 && !missing.poll(); ++i) {
  }
  EXPECT_FALSE(missing.take_result());
  EXPECT_TRUE(tarvo::scene::chapter_song_folders("c2").empty());
}

// The game's own reader over the songs the build ships.
TEST_F(ChapterSongs, TheBuiltSongsRead) {
  framework::set_assets_folder(TARVO_ASSETS_DIR);
  auto task = tarvo::scene::read_chapter_songs("c1");
  for (int i = 0; i < 100 && !task.poll(); ++i) {
  }
  auto songs = task.take_result();
  ASSERT_TRUE(songs) << songs.error().one_line();
  std::vector<std::string> folders;
  for (const ChapterSong& s : *songs) {
    folders.push_back(s.folder);
    EXPECT_FALSE(s.info.name.empty());
    EXPECT_EQ(s.info.levels.size(), 3u) << s.folder;
    // The placeholder is one pixel wide, so a greater width shows that a real cover was decoded.
    EXPECT_GT(s.cover.texture().width(), 1) << s.folder << ": its cover decodes";
  }
  // The order matters as well as the names: the songs must come back in the chapter's own
  // sequence.
  EXPECT_THAT(folders, ElementsAre("welcome", "second", "neon"));
}

}  // namespace
