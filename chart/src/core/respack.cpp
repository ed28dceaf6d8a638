#include "chart/core/respack.h"

#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "framework/context.h"
#include "framework/file.h"
#include "framework/image.h"
#include "framework/texture.h"
#include "support/record.h"
#include "support/runtime.h"
#include "support/utf8.h"
#include "support/yaml/read.h"
#include "window/native/gl/gl_functions.h"

namespace quil::core {

namespace {

using support::Error;
using support::fail;

constexpr framework::Color OPAQUE_WHITE{1, 1, 1, 1};

// The largest texture side the GL context takes (the 16-bit image sides when it does not
// say, as the recording table of the tests does not).
std::uint32_t max_texture_side() {
  constexpr window::gl::GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
  window::gl::GLint max = 0;
  window::gl::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  return max > 0 ? static_cast<std::uint32_t>(max) : 65535u;
}

support::Result<void> check_image_size(const framework::Image& image, std::string_view file) {
  const std::uint32_t max = max_texture_side();
  if (image.width == 0 || image.height == 0 || image.width > max || image.height > max)
    return support::failf(support::ErrorKind::InvalidData, "{}: image size {}x{} is outside 1..{}", file,
                          image.width, image.height, max);
  return {};
}

asio::awaitable<support::Result<framework::Image>> decode_image(fs::Bytes bytes) {
  auto decode = [bytes = std::move(bytes)] {
    return framework::Image::from_file_with_format(bytes, std::nullopt);
  };
  co_return co_await support::run_blocking(std::move(decode));
}

asio::awaitable<support::Result<audio::AudioClip>> decode_clip(fs::Bytes bytes) {
  auto decode = [bytes = std::move(bytes)]() mutable { return audio::AudioClip::create(std::move(bytes)); };
  co_return co_await support::run_blocking(std::move(decode));
}

// Reads (and decodes on the blocking pool) one image of the pack, checks its size and
// uploads it; `missing` is the context of a failed read.
support::FrameTask<support::Result<SharedTexture>> pack_texture(fs::FileSystem& source, std::string file,
                                                                std::string missing, bool linear) {
  auto bytes = co_await source.load_file(file);
  if (!bytes) co_return std::unexpected(std::move(bytes.error()).context(std::move(missing)));
  auto image = co_await decode_image(std::move(*bytes));
  const auto& decoded = CO_TRY(image);
  CO_TRY(check_image_size(decoded, file));
  SharedTexture texture = SharedTexture::from_image(decoded);
  if (linear) texture.with_filter(framework::FilterMode::Linear);
  co_return texture;
}

support::FrameTask<support::Result<NoteSkin>> load_skin(fs::FileSystem& source, std::string_view suffix,
                                                        std::array<std::uint16_t, 2> atlas) {
  std::array<SharedTexture, 4> textures;
  const char* names[4] = {"click", "hold", "flick", "drag"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string file = fmt::format("{}{}.png", names[i], suffix);
    auto texture = co_await pack_texture(source, file, "Missing " + file, true);
    textures[i] = CO_TRY(std::move(texture));
  }
  NoteSkin skin{textures[0], textures[1], textures[2], textures[3], std::nullopt, atlas};
  CO_TRY(skin.verify());
  co_return skin;
}

// The first of N.ogg, N.wav, N.mp3 the pack holds, else the asset folder's N.ogg.
support::FrameTask<support::Result<audio::AudioClip>> load_sound(fs::FileSystem& source, std::string name) {
  for (const char* ext : {".ogg", ".wav", ".mp3"}) {
    auto bytes = co_await source.load_file(name + ext);
    if (!bytes) continue;
    auto clip = co_await decode_clip(std::move(*bytes));
    co_return clip;
  }
  auto asset = co_await framework::load_file(name + ".ogg");
  auto bytes = CO_TRY(std::move(asset));
  auto clip = co_await decode_clip(std::move(bytes));
  co_return clip;
}

}  // namespace

framework::Color pack_color(std::uint32_t v) {
  const auto byte = [v](int shift) { return static_cast<float>((v >> shift) & 0xFFu) / 255.0f; };
  return {byte(16), byte(8), byte(0), v < 0x01000000u ? 1.0f : byte(24)};
}

Result<ResPackInfo> ResPackInfo::read(std::string_view text) {
  // A null document ("~") is taken as the empty one, so it too fails on the missing name.
  auto info = TRY(support::yaml::read<std::optional<ResPackInfo>>(text));
  if (!info) return support::yaml::read<ResPackInfo>("");
  return std::move(*info);
}

Result<void> ResPackInfo::verify() const {
  if (name.empty()) return fail("empty name");
  if (name.size() > 100) return fail("name too long");
  if (description.size() > 1000) return fail("description too long");
  const std::uint64_t frames = std::uint64_t{hit_fx[0]} * hit_fx[1];
  if (frames == 0 || frames > 10240) return fail("Invalid hit_fx");
  // A non-finite scale or duration leaves particles that never die and frame indices
  // without meaning; a negative duration likewise.
  if (!std::isfinite(hit_fx_scale)) return fail("Invalid hitFxScale");
  if (!std::isfinite(hit_fx_duration) || hit_fx_duration < 0) return fail("Invalid hitFxDuration");
  return {};
}

framework::Color ResPackInfo::perfect_color() const { return pack_color(color_perfect); }
framework::Color ResPackInfo::good_color() const { return pack_color(color_good); }
framework::Color ResPackInfo::fx_perfect_color() const {
  return hit_fx_tinted ? perfect_color() : OPAQUE_WHITE;
}
framework::Color ResPackInfo::fx_good_color() const { return hit_fx_tinted ? good_color() : OPAQUE_WHITE; }

Result<void> NoteSkin::verify() const {
  const std::uint32_t sum = std::min<std::uint32_t>(std::uint32_t{hold_atlas[0]} + hold_atlas[1], 65535u);
  const std::uint32_t h = std::min<std::uint32_t>(hold.texture().raw.height, 65535u);
  if (sum >= h) return fail("Invalid atlas");
  return {};
}

void NoteSkin::create_hold_body() {
  const window::Texture& raw = hold.texture().raw;
  std::vector<std::uint8_t> pixels(raw.read_pixels_size());
  raw.read_pixels(pixels);
  const std::uint32_t w = std::min<std::uint32_t>(raw.width, 65535u);
  const std::uint32_t h = std::min<std::uint32_t>(raw.height, 65535u);
  const std::uint32_t tail = hold_atlas[0], head = hold_atlas[1];
  const std::uint32_t rows = h - tail - head;  // verify keeps at least one
  const std::size_t row_bytes = std::size_t{w} * 4;
  std::span<const std::uint8_t> body(pixels.data() + tail * row_bytes, rows * row_bytes);
  auto texture =
      framework::Texture2D::from_rgba8(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(rows), body);
  texture.raw.set_wrap(framework::get_quad_context(), window::TextureWrap::Repeat);
  hold_body = SharedTexture::create(texture);
}

support::FrameTask<Result<ResourcePack>> ResourcePack::load(std::unique_ptr<fs::FileSystem> source) {
  fs::FileSystem& fs = *source;
  auto info_bytes = co_await fs.load_file("info.yml");
  if (!info_bytes) co_return std::unexpected(std::move(info_bytes.error()).context("Missing info.yml"));
  const std::string_view text(reinterpret_cast<const char*>(info_bytes->data()), info_bytes->size());
  if (const std::size_t bad = support::invalid_utf8_at(text); bad != std::string_view::npos)
    co_return support::failf(support::ErrorKind::InvalidData, "info.yml: invalid UTF-8 at byte {}", bad);
  auto info = CO_TRY(ResPackInfo::read(text));
  CO_TRY(info.verify());

  auto plain = co_await load_skin(fs, "", info.hold_atlas);
  NoteSkin note_skin = CO_TRY(std::move(plain));
  auto mh = co_await load_skin(fs, "_mh", info.hold_atlas_mh);
  NoteSkin note_skin_mh = CO_TRY(std::move(mh));
  if (info.hold_repeat) {
    note_skin.create_hold_body();
    note_skin_mh.create_hold_body();
  }

  auto fx = co_await pack_texture(fs, "hit_fx.png", "Missing hit_fx.png", false);
  SharedTexture hit_fx = CO_TRY(std::move(fx));

  std::array<std::optional<audio::AudioClip>, 4> clips;
  const char* sounds[4] = {"click", "drag", "flick", "ending"};
  for (std::size_t i = 0; i < 4; ++i) {
    auto clip = co_await load_sound(fs, sounds[i]);
    clips[i] = CO_TRY(std::move(clip));
  }
  co_return ResourcePack{std::move(info),      std::move(note_skin), std::move(note_skin_mh),
                         std::move(*clips[0]), std::move(*clips[1]), std::move(*clips[2]),
                         std::move(*clips[3]), std::move(hit_fx)};
}

support::FrameTask<Result<ResourcePack>> ResourcePack::from_path(std::optional<std::string> path) {
  std::unique_ptr<fs::FileSystem> source;
  if (path) {
    // A zip pack is read whole: off the window thread.
    auto open = [p = *path] { return fs::fs_from_path(p); };
    auto opened = co_await support::run_blocking(std::move(open));
    source = CO_TRY(std::move(opened));
  } else {
    source = fs::fs_from_assets("respack/");
  }
  auto pack = co_await load(std::move(source));
  co_return pack;
}

}  // namespace quil::core
