#pragma once
// The song scene's preview music: the job that makes the excerpt (cut from a local chart's
// music, or the service's preview file of an online chart) and the looping player made
// from it on the UI audio manager. When the preview starts, stops and restarts is the
// scene's.

#include <cstdint>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "audio/clip.h"
#include "audio/manager.h"
#include "audio/music.h"
#include "support/error.h"

namespace tarvo::scene {

// With a local path: the chart's music between previewStart and previewEnd (or + 15 s).
// Without one: the online chart `id`'s preview file, whole, faded in and out.
asio::awaitable<support::Result<audio::AudioClip>> load_preview_clip(std::optional<std::string> local_path,
                                                                     std::optional<std::int32_t> id);

// Looping with no cross-fade, at normal rate, at the music volume setting × 0.7 (read now).
audio::MusicParams preview_music_params();

// A player of `clip` on `manager` (the calling thread's UI audio manager when absent).
support::Result<audio::Music> create_preview_player(audio::AudioClip clip);
support::Result<audio::Music> create_preview_player(audio::AudioClip clip, audio::AudioManager& manager);
// The player, already playing.
support::Result<audio::Music> create_preview_music(audio::AudioClip clip);

}  // namespace tarvo::scene
