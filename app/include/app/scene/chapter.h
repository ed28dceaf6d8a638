#pragma once
// The chapter scene: one built-in chapter of the assets, with its title and story, a
// difficulty switch (easy, hard, extreme) and a vertical list of song cards. A tapped
// card opens the song scene on that song's built-in chart of the chosen difficulty
// (":<folder>:<ez|hd|ex>"), behind a short fade to black. Built by load_chapter, which
// the collections page polls. Window thread only.

#include <filesystem>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/icons.h"
#include "app/kit/openers.h"
#include "service/paths.h"
#include "app/scene/song_info.h"
#include "chart/core/tween.h"
#include "chart/info.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "framework/color.h"
#include "play/scene/scene.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

namespace tarvo::scene {

// A colour easing from one value to another between two times of the scene clock.
struct ColorTween {
  chart::core::Tween curve = chart::core::static_tween(10);
  framework::Color from;
  framework::Color to;
  float start = -std::numeric_limits<float>::infinity();
  float end = 0.001f;

  // From the colour shown at t towards `target`, over `duration`.
  void set(framework::Color target, float t, float duration);
  framework::Color now(float t) const;
};

struct ChapterDifficulty {
  std::string_view short_name;  // of the chart file: "ez", "hd", "ex"
  framework::Color color;
};
// Easy, hard, extreme; the switch goes through them in a cycle.
std::span<const ChapterDifficulty, 3> chapter_difficulties();

// The title and the story of a chapter, from the resource catalog ("chap-<id>" and
// "chap-<id>-intro").
// Song card i of the list, in the list's own units; at rest the list's origin lies at
// kSongListOrigin of the screen.
framework::Rect song_card_rect(std::size_t i);
inline constexpr framework::Vec2 kSongListOrigin{0.5f, 0};
// The difficulty switch on the screen.
inline constexpr framework::Rect kDifficultySwitch{-0.83f, 0.3f, 0.24f, 0.1f};

std::string chapter_title(std::string_view id);
std::string chapter_intro(std::string_view id);

// The folder of a built-in chart's offset below "data/charts": its local path with every
// ":" made "_" (":welcome:hd" is "_welcome_hd"), made with its parents when missing; "not
// dir" when something else is there.
support::Result<engine::fs::Dir> chart_offset_folder(std::string_view local_path,
                                                     const DataRoot& root = data_root());
// The same folder as a path, for writing into it.
support::Result<std::filesystem::path> chart_offset_path(std::string_view local_path,
                                                         const DataRoot& root = data_root());

// The player's offset of a built-in chart: the first four bytes as a big-endian 32-bit
// float, 0 when there are fewer.
float offset_from_bytes(std::string_view bytes);
// The folder's "offset" file, whole (it is never more than a few bytes; a larger one is
// refused).
support::Result<std::string> read_chart_offset(const engine::fs::Dir& dir);

// The description a built-in chart plays with: the song's texts, the level's, the
// offset, and the built-in source's file names.
chart::ChartInfo chapter_chart_info(const SongInfo& song, const LevelInfo& level, float offset);

class ChapterScene final : public play::scene::Scene {
 public:
  // Reads the chapter's songs (a song whose description fails fails the scene).
  static support::FrameTask<support::Result<std::unique_ptr<ChapterScene>>> create(
      std::string id, icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
      engine::SharedTexture background, std::shared_ptr<SongSceneOpener> songs = nullptr);
  ChapterScene(std::string id, std::vector<ChapterSong> songs, icons::SharedIcons icons,
               std::array<engine::SharedTexture, 8> rank_icons, engine::SharedTexture background,
               std::shared_ptr<SongSceneOpener> songs_opener);

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager&) override { return {}; }
  support::Result<void> resume(engine::TimeManager&) override { return {}; }
  support::Result<void> on_result(engine::TimeManager&, std::any) override { return {}; }
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  play::scene::NextScene next_scene(engine::TimeManager& clock) override;

  // Opens the song of card `index` on the chosen difficulty; nothing (and one warning)
  // when the song has no level there.
  support::Result<void> open_song(std::size_t index, float t);

  ui::RectButton back_button;
  ui::ShadowButton difficulty_button;
  std::size_t difficulty = 1;
  std::optional<play::scene::NextScene> next;
  std::unique_ptr<play::scene::Scene> pending_scene;
  float pending_since = std::numeric_limits<float>::quiet_NaN();
  std::string id;
  ui::Scroll song_list;
  std::vector<ChapterSong> songs;
  std::vector<ui::ShadowButton> song_buttons;
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;
  engine::SharedTexture background;
  ColorTween difficulty_color;
  bool first_enter = true;
  // Where the charts' offset folders live (the process's root by default).
  const DataRoot* root = &data_root();

 private:
  void render_song_card(ui::Ui& ui, framework::Rect r, const ui::Path& path, const ChapterSong& song);

  std::shared_ptr<SongSceneOpener> songs_opener_;
  std::optional<framework::RenderTarget> target_;
};

}  // namespace tarvo::scene
