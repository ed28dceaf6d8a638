#pragma once
// The song scene's tools over the chart grid's pieces: deleting a local chart, the save
// dialog's export targets, the tags dialog and the rating dialog. The game installs them
// with set_song_scene_tools at start-up.

#include <memory>

#include "app/scene/song/scene.h"

namespace tarvo::scene {

std::shared_ptr<SongSceneTools> chart_grid_song_tools();

}  // namespace tarvo::scene
