// NOT DONE: stub bodies so the song scene links against the headers.
#include "app/scene/song/preview.h"

namespace tarvo::scene {

asio::awaitable<support::Result<audio::AudioClip>> load_preview_clip(std::optional<std::string>,
                                                                     std::optional<std::int32_t>) {
  co_return support::fail("load_preview_clip not done");
}

audio::MusicParams preview_music_params() { return {}; }

support::Result<audio::Music> create_preview_player(audio::AudioClip) {
  return support::fail("create_preview_player not done");
}
support::Result<audio::Music> create_preview_player(audio::AudioClip, audio::AudioManager&) {
  return support::fail("create_preview_player not done");
}
support::Result<audio::Music> create_preview_music(audio::AudioClip) {
  return support::fail("create_preview_music not done");
}

}  // namespace tarvo::scene
