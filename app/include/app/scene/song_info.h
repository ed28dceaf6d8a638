#pragma once
// The built-in chapter songs: the description of a song folder of the assets ("info.yml",
// read strictly: every key required, unknown keys skipped), its cover, the songs of a
// chapter in their order, and the chapter catalog's difficulty labels. Reading happens on
// the window thread (the cover becomes a texture).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ext/shared_texture.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "support/codec/codec.h"
#include "support/record.h"

namespace tarvo::scene {

struct LevelInfo {
  std::string level;
  std::string charter;
  float difficulty = 0;

  bool operator==(const LevelInfo&) const = default;
  static constexpr auto fields() {
    using S = LevelInfo;
    using support::required;
    return support::record("LevelInfo", support::RecordOptions{.positional = false},
                           required("level", &S::level), required("charter", &S::charter),
                           required("difficulty", &S::difficulty));
  }
};

}  // namespace tarvo::scene

// A level given as null is as empty as a level without keys: it misses `level`.
template <>
struct support::codec::Codec<std::vector<tarvo::scene::LevelInfo>> {
  template <class S>
  static bool read(S& s, Cursor& c, std::vector<tarvo::scene::LevelInfo>& out) {
    out.clear();
    return s.read_array(c, "a sequence", [&](Cursor& ec) -> bool {
      bool was_null = false;
      if (!s.take_null(ec, was_null)) return false;
      if (was_null) {
        s.fail("missing field `level`");
        s.locate_in("struct LevelInfo");
        return false;
      }
      return read_as<tarvo::scene::LevelInfo>(s, ec, out.emplace_back());
    });
  }
  static void write(Sink& k, const std::vector<tarvo::scene::LevelInfo>& v) {
    k.begin_array(v.size());
    for (const auto& e : v) Codec<tarvo::scene::LevelInfo>::write(k, e);
    k.end_array();
  }
};

namespace tarvo::scene {

struct SongInfo {
  std::string name;
  std::string intro;
  std::string composer;
  std::string illustrator;
  // In the order of their difficulty labels (difficulty_key).
  std::vector<LevelInfo> levels;

  bool operator==(const SongInfo&) const = default;
  static constexpr auto fields() {
    using S = SongInfo;
    using support::required;
    return support::record("SongInfo", support::RecordOptions{.positional = false},
                           required("name", &S::name), required("intro", &S::intro),
                           required("composer", &S::composer), required("illustrator", &S::illustrator),
                           required("levels", &S::levels));
  }
};

// One YAML document; aliases are followed, a repeated key or a value of the wrong kind
// is refused, and an empty document misses `name`.
support::Result<SongInfo> read_song_info(std::string_view text);

struct ChapterSong {
  std::string folder;  // below "res/song/"
  SongInfo info;
  engine::SharedTexture cover;
};

// "res/song/<folder>/info.yml" of the assets, then its "cover", decoded by its content. A
// cover that cannot be loaded or decoded is the shared 1 × 1 black placeholder, without a
// message; the description's faults are the song's.
support::FrameTask<support::Result<ChapterSong>> read_song(std::string folder);

// The song folders of a chapter: "c1" has "welcome", "second" and "neon"; any other
// chapter none.
std::span<const std::string_view> chapter_song_folders(std::string_view chapter);
// The chapter's songs one after another, in that order; the first that fails ends the
// loading with its error.
support::FrameTask<support::Result<std::vector<ChapterSong>>> read_chapter_songs(std::string chapter);

// The label key of the level at `index` of a song: "diff-easy", "diff-hard", and
// "diff-extreme" for every later one; and its text in the current language.
std::string_view difficulty_key(std::size_t index);
std::string difficulty_label(std::size_t index);

}  // namespace tarvo::scene
