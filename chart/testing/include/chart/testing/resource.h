#pragma once
// A play-time resource without GL objects or a sound device, for tests of the chart model and
// its drawing: textures are bare ids and sizes, the emitters are their simulations alone and
// the audio runs on the null back end. Textures named here are never deleted.

#include <cstdint>
#include <memory>
#include <optional>

#include "audio/mixer.h"
#include "engine/config.h"
#include "chart/core/resource.h"
#include "chart/core/respack.h"
#include "chart/info.h"

namespace chart::testing {

// A texture handle that only names an id and a size; dropping it deletes nothing.
engine::SharedTexture fake_texture(std::uint32_t id, std::uint32_t width, std::uint32_t height);

// The description of the test pack: "test pack" by "tests", a 4 × 2 hit-effect grid, hold
// atlas [10, 10] for both skins, other keys at their defaults.
core::ResPackInfo test_pack_info();

// A pack with fake textures: click 101, hold 102, flick 103, drag 104 (the multiple-hint
// skin 111..114), hit_fx 120; note images 256 × 64 (hold 256 × 512); short silent clips.
core::ResourcePack test_pack(core::ResPackInfo info = test_pack_info());

// A whole resource from the settings, the chart description and the pack; the music is one
// second of silence at 48 kHz. The audio runs on `backend`, the null back end when none.
core::Resource test_resource(engine::config::Config config = {}, ChartInfo info = {},
                             std::optional<core::ResourcePack> pack = std::nullopt,
                             std::unique_ptr<audio::Backend> backend = nullptr);

}  // namespace chart::testing
