// Steps of the onset signal that tests reach directly: their effect on the final flux is
// too indirect to pin down the grid and the window they work with.
#pragma once

#include <cstddef>
#include <vector>

namespace auto_offset::detail {

// The band frequencies: a grid of `ratio` steps referenced to 440 Hz, from the first value
// below `lowest` to the first above `upper`, ascending.
std::vector<float> band_frequencies(float ratio, float lowest, float upper);

// Each band minus its mean over the frames within ⌊frame rate⌋ / 2 of every frame,
// floored at -120.
void remove_local_mean(std::vector<std::vector<float>>& frames, std::size_t bands, float frame_rate);

}  // namespace auto_offset::detail
