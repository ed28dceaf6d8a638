// The built-in chapter songs' descriptions and covers, read from the assets.

#include "app/scene/song_info.h"

#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "framework/file.h"
#include "framework/image.h"
#include "l10n/local.h"
#include "support/yaml/read.h"
#include "ui/display.h"

QUIL_L10N_MODULE(tarvo::scene::chapter, app_scene_chapter)

namespace tarvo::scene {

support::Result<SongInfo> read_song_info(std::string_view text) {
  // A null document is as empty as none: it misses the first key.
  auto info = TRY(support::yaml::read<std::optional<SongInfo>>(text));
  if (!info) return support::yaml::read<SongInfo>("");
  return std::move(*info);
}

// info.yml is required, and a failure to load or parse it fails the song. The folder is taken by
// value because the coroutine uses it after its waits, when a caller's string might be gone.
support::FrameTask<support::Result<ChapterSong>> read_song(std::string folder) {
  const std::string prefix = fmt::format("res/song/{}/", folder);
  auto yml = co_await framework::load_file(prefix + "info.yml");
  if (!yml) co_return std::unexpected(std::move(yml).error());
  auto info = read_song_info(std::string_view(reinterpret_cast<const char*>(yml->data()), yml->size()));
  if (!info) co_return std::unexpected(std::move(info).error());

  // A song without a usable cover is still playable: it shows the placeholder.
  engine::SharedTexture cover = ui::placeholder_texture();
  auto bytes = co_await framework::load_file(prefix + "cover");
  if (bytes) {
    // A missing file and an undecodable picture end alike, with the placeholder kept.
    if (auto image = framework::Image::from_file_with_format(*bytes, std::nullopt))
      cover = engine::SharedTexture::from_image(*image);
  }
  co_return ChapterSong{std::move(folder), std::move(*info), std::move(cover)};
}

// The order here is the order of the cards. An unknown chapter yields an empty span, so it loads
// as a chapter without songs and not as an error.
std::span<const std::string_view> chapter_song_folders(std::string_view chapter) {
  static constexpr std::array<std::string_view, 3> kFirst{"welcome", "second", "neon"};
  if (chapter == "c1") return kFirst;
  return {};
}

// Loads the songs one after another, which keeps their order. The first failure drops the whole
// chapter, including songs already read. The folder views may be held across the waits because
// they point at static data.
support::FrameTask<support::Result<std::vector<ChapterSong>>> read_chapter_songs(std::string chapter) {
  std::vector<ChapterSong> songs;
  for (std::string_view folder : chapter_song_folders(chapter)) {
    auto song = co_await read_song(std::string(folder));
    if (!song) co_return std::unexpected(std::move(song).error());
    songs.push_back(std::move(*song));
  }
  co_return songs;
}

// The indices follow those of chapter_difficulties; 2 and anything above give the extreme label.
std::string_view difficulty_key(std::size_t index) {
  switch (index) {
    case 0:
      return "diff-easy";
    case 1:
      return "diff-hard";
    default:
      return "diff-extreme";
  }
}

std::string difficulty_label(std::size_t index) {
  return chapter::module_l10n().format(difficulty_key(index)).str();
}

}  // namespace tarvo::scene
