#pragma once
// The event pages' collection grid over the chart grid: a ChartsView whose taps open song
// scenes through `opener`, with its card transition as the top layer.

#include <memory>

#include "app/kit/openers.h"
#include "app/uml/elements.h"

namespace tarvo::uml {

GridMaker chart_grid(std::shared_ptr<scene::SongSceneOpener> opener);

}  // namespace tarvo::uml
