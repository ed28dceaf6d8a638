/*
 * Turns a chart into a short looping piece of music. load_preview_clip loads the clip: a local
 * chart gives its full music cut to a range from its info, an online chart the separate preview
 * file of its record. The clip then goes to create_preview_player, which makes a player that is
 * not started, or to create_preview_music, which also starts it. Each failure on the way comes
 * back as an error in the Result.
 */
#include "app/scene/song/preview.h"

#include <vector>

#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/client/remote_file.h"
#include "service/data/data.h"
#include "app/charts/import.h"
#include "app/scene/song/download.h"
#include "chart/info.h"
#include "engine/audio.h"
#include "ui/sound.h"

namespace tarvo::scene {

namespace {

asio::awaitable<support::Result<audio::AudioClip>> local_preview(std::string local_path) {
  auto fs = CO_TRY(chart_fs(local_path));
  auto info = co_await chart::load_info(*fs);
  if (!info) co_return std::unexpected(std::move(info).error());
  auto bytes = co_await fs->load_file(info->music);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  auto clip = CO_TRY(audio::AudioClip::create(std::move(*bytes)));
  const double start = info->preview_start;
  // Without an end in the info the range is 15 seconds long: a start of 40 gives 40 to 55.
  co_return make_preview_clip(
      clip, PreviewRange{start, info->preview_end ? double(*info->preview_end) : start + 15.0});
}

asio::awaitable<support::Result<audio::AudioClip>> online_preview(std::int32_t id) {
  auto chart = co_await client::load<client::Chart>(id);
  if (!chart) co_return std::unexpected(std::move(chart).error());
  auto bytes = co_await (*chart)->preview.fetch();
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  const std::string& file = **bytes;
  auto clip = CO_TRY(audio::AudioClip::create(std::vector<std::uint8_t>(file.begin(), file.end())));
  // No range is passed, unlike for a local chart, whose file is the whole song.
  co_return make_preview_clip(clip, std::nullopt);
}

}  // namespace

// The local path wins when both are given, so the service is asked only for charts without one.
asio::awaitable<support::Result<audio::AudioClip>> load_preview_clip(std::optional<std::string> local_path,
                                                                     std::optional<std::int32_t> id) {
  if (local_path) co_return co_await local_preview(std::move(*local_path));
  if (!id) co_return support::fail("preview of a chart with neither local path nor id");
  co_return co_await online_preview(*id);
}

audio::MusicParams preview_music_params() {
  return engine::music_params(data::get_data()->config, engine::MusicRepeat::Loop, 1.0, 0.7f);
}

support::Result<audio::Music> create_preview_player(audio::AudioClip clip, audio::AudioManager& manager) {
  return manager.create_music(std::move(clip), preview_music_params());
}

support::Result<audio::Music> create_preview_player(audio::AudioClip clip) {
  return create_preview_player(std::move(clip), ui::ui_audio().get_mut());
}

support::Result<audio::Music> create_preview_music(audio::AudioClip clip) {
  audio::Music music = TRY(create_preview_player(std::move(clip)));
  // If play() fails, the player is dropped here and the caller gets only the error.
  TRY(music.play());
  return music;
}

}  // namespace tarvo::scene
