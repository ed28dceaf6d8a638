#pragma once
// Resource packs: the note images, the hit-effect atlas, the note sounds and the results
// music, with the description file "info.yml" that names the pack and sets how hit effects
// and holds are drawn.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "audio/clip.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "framework/color.h"
#include "framework/image.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "support/record.h"

namespace chart::core {

using support::Result;

// The description of a pack, as "info.yml" gives it.
struct ResPackInfo {
  std::string name;
  std::string author;
  std::array<std::uint32_t, 2> hit_fx{};  // columns, rows of "hit_fx.png"
  float hit_fx_duration = 0.5f;
  float hit_fx_scale = 1.0f;
  bool hit_fx_rotate = false;
  bool hide_particles = false;
  bool hit_fx_tinted = true;
  std::array<std::uint16_t, 2> hold_atlas{};     // tail rows at the top, head rows at the bottom
  std::array<std::uint16_t, 2> hold_atlas_mh{};  // the same for "hold_mh.png"
  bool hold_keep_head = false;
  bool hold_repeat = false;
  bool hold_compact = false;
  std::uint32_t color_perfect = 0xE1FFEC9F;  // 0xAARRGGBB
  std::uint32_t color_good = 0xEBB4E1FF;
  std::string description;

  // Reads "info.yml". An empty document is an empty mapping, so it fails on `name`.
  static Result<ResPackInfo> read(std::string_view text);

  // The limits of names, descriptions, the frame grid and the hit-effect numbers.
  Result<void> verify() const;

  framework::Color perfect_color() const;
  framework::Color good_color() const;
  // The tints of hit effects: the colours above, or opaque white when tinting is off.
  framework::Color fx_perfect_color() const;
  framework::Color fx_good_color() const;

  bool operator==(const ResPackInfo&) const = default;

  // The keys of "info.yml" in declaration order; required keys are reported missing in
  // this order.
  static constexpr auto fields() {
    using S = ResPackInfo;
    using support::defaulted;
    using support::required;
    return support::record(
        "ResPackInfo", support::RecordOptions{.positional = false}, required("name", &S::name),
        required("author", &S::author), required("hitFx", &S::hit_fx),
        defaulted("hitFxDuration", &S::hit_fx_duration), defaulted("hitFxScale", &S::hit_fx_scale),
        defaulted("hitFxRotate", &S::hit_fx_rotate), defaulted("hideParticles", &S::hide_particles),
        defaulted("hitFxTinted", &S::hit_fx_tinted), required("holdAtlas", &S::hold_atlas),
        required("holdAtlasMH", &S::hold_atlas_mh), defaulted("holdKeepHead", &S::hold_keep_head),
        defaulted("holdRepeat", &S::hold_repeat), defaulted("holdCompact", &S::hold_compact),
        defaulted("colorPerfect", &S::color_perfect), defaulted("colorGood", &S::color_good),
        defaulted("description", &S::description));
  }
};

// A colour value 0xAARRGGBB as four floats; an alpha byte of 0 is opaque.
framework::Color pack_color(std::uint32_t value);

// The textures of one variant of the note images.
struct NoteSkin {
  engine::SharedTexture click;
  engine::SharedTexture hold;
  engine::SharedTexture flick;
  engine::SharedTexture drag;
  std::optional<engine::SharedTexture> hold_body;  // the body rows alone, repeating; with `holdRepeat`
  std::array<std::uint16_t, 2> hold_atlas{};

  // "Invalid atlas" unless the hold image keeps at least one body row.
  Result<void> verify() const;
  // Cuts the body rows out of the hold texture (read back from the GPU) into a texture of
  // their own that repeats on both axes. Window thread only.
  void create_hold_body();
};

struct ResourcePack {
  ResPackInfo info;
  NoteSkin note_skin;
  NoteSkin note_skin_mh;
  audio::AudioClip sfx_click;
  audio::AudioClip sfx_drag;
  audio::AudioClip sfx_flick;
  audio::AudioClip ending;
  engine::SharedTexture hit_fx;

  // The pack at `path` (a folder or a zip archive), or the built-in one under the assets'
  // "respack/". Polled on the window thread.
  static support::FrameTask<Result<ResourcePack>> from_path(std::optional<std::string> path);
  // Reads the pack from its source, one file after another, reading nothing past the first
  // failure. Reads and decoding run on the blocking pool; uploads and the read-back of hold
  // bodies on the window thread, which polls the routine.
  static support::FrameTask<Result<ResourcePack>> load(std::unique_ptr<engine::fs::FileSystem> source);

  // The pack's files read and decoded, each failure kept for its turn: the skins' eight
  // images ("click", "hold", "flick", "drag", then the same with "_mh") and "hit_fx.png",
  // and the four sounds.
  struct Files {
    Result<ResPackInfo> info;
    std::vector<Result<framework::Image>> images;
    std::vector<Result<audio::AudioClip>> sounds;
  };
  // Reads and decodes every file of the pack at once, on the workers and the blocking pool;
  // no GL object is made. What comes of it is what load gives, only read whole.
  static asio::awaitable<Files> read_files(std::shared_ptr<engine::fs::FileSystem> source);
  // The same for the pack at `path`, or the built-in one; a pack that cannot be opened fails.
  static asio::awaitable<Result<Files>> read_files_at(std::optional<std::string> path);
  // Checks and uploads what read_files gave, failing with the first failure in the order
  // the pack's parts are listed. Window thread.
  static support::FrameTask<Result<ResourcePack>> finish(Files files);
};

}  // namespace chart::core
