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
#include "support/started_job.h"
#include "support/utf8.h"
#include "support/yaml/read.h"
#include "window/native/gl/gl_functions.h"

namespace chart::core {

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

asio::awaitable<support::Result<framework::Image>> decode_image(engine::fs::Bytes bytes) {
  auto decode = [bytes = std::move(bytes)] {
    return framework::Image::from_file_with_format(bytes, std::nullopt);
  };
  co_return co_await support::run_blocking(std::move(decode));
}

asio::awaitable<support::Result<audio::AudioClip>> decode_clip(engine::fs::Bytes bytes) {
  auto decode = [bytes = std::move(bytes)]() mutable { return audio::AudioClip::create(std::move(bytes)); };
  co_return co_await support::run_blocking(std::move(decode));
}

asio::awaitable<Result<ResPackInfo>> read_info(std::shared_ptr<engine::fs::FileSystem> source) {
  auto info_bytes = co_await source->load_file("info.yml");
  if (!info_bytes) co_return std::unexpected(std::move(info_bytes.error()).context("Missing info.yml"));
  const std::string_view text(reinterpret_cast<const char*>(info_bytes->data()), info_bytes->size());
  if (const std::size_t bad = support::invalid_utf8_at(text); bad != std::string_view::npos)
    co_return support::failf(support::ErrorKind::InvalidData, "info.yml: invalid UTF-8 at byte {}", bad);
  auto info = CO_TRY(ResPackInfo::read(text));
  CO_TRY(info.verify());
  co_return info;
}

// Reads and decodes one image of the pack; a failed read is "Missing <file>".
asio::awaitable<Result<framework::Image>> read_image(std::shared_ptr<engine::fs::FileSystem> source,
                                                     std::string file) {
  auto bytes = co_await source->load_file(file);
  if (!bytes) co_return std::unexpected(std::move(bytes.error()).context("Missing " + file));
  co_return co_await decode_image(std::move(*bytes));
}

// The first of N.ogg, N.wav, N.mp3 the pack holds, else the asset folder's N.ogg.
asio::awaitable<Result<audio::AudioClip>> read_sound(std::shared_ptr<engine::fs::FileSystem> source,
                                                     std::string name) {
  for (const char* ext : {".ogg", ".wav", ".mp3"}) {
    auto bytes = co_await source->load_file(name + ext);
    if (!bytes) continue;
    co_return co_await decode_clip(std::move(*bytes));
  }
  // The asset read completes at once; it needs no frame to poll it.
  auto asset = framework::load_file(name + ".ogg").poll();
  auto bytes = CO_TRY(std::move(*asset));
  co_return co_await decode_clip(std::move(bytes));
}

constexpr std::array<const char*, 4> kSkinNames{"click", "hold", "flick", "drag"};
constexpr std::array<const char*, 4> kSounds{"click", "drag", "flick", "ending"};
constexpr std::string_view kHitFx = "hit_fx.png";

std::string skin_file(std::size_t i) {
  return fmt::format("{}{}.png", kSkinNames[i % 4], i < 4 ? "" : "_mh");
}

// Checks and uploads one decoded image of the pack. Window thread.
Result<engine::SharedTexture> upload_image(Result<framework::Image> image, std::string_view file,
                                           bool linear) {
  const auto& decoded = TRY(image);
  TRY(check_image_size(decoded, file));
  engine::SharedTexture texture = engine::SharedTexture::from_image(decoded);
  if (linear) texture.with_filter(framework::FilterMode::Linear);
  return texture;
}

// Where the decoded files of a pack come from while it is put together: read one by one
// as they are needed (`files` null), so that nothing past the first failure is read, or
// taken from reads started all at once.
struct PackParts {
  std::shared_ptr<engine::fs::FileSystem> source;
  ResourcePack::Files* files = nullptr;
};

std::string image_file(std::size_t i) { return i < 8 ? skin_file(i) : std::string(kHitFx); }

support::FrameTask<Result<framework::Image>> pack_image(PackParts& parts, std::size_t i) {
  if (parts.files) co_return std::move(parts.files->images[i]);
  auto job = read_image(parts.source, image_file(i));
  co_return co_await std::move(job);
}

support::FrameTask<Result<audio::AudioClip>> pack_sound(PackParts& parts, std::size_t i) {
  if (parts.files) co_return std::move(parts.files->sounds[i]);
  auto job = read_sound(parts.source, kSounds[i]);
  co_return co_await std::move(job);
}

support::FrameTask<Result<NoteSkin>> pack_skin(PackParts& parts, std::size_t first,
                                               std::array<std::uint16_t, 2> atlas) {
  std::array<engine::SharedTexture, 4> textures;
  for (std::size_t i = 0; i < 4; ++i) {
    auto image = co_await pack_image(parts, first + i);
    auto texture = upload_image(std::move(image), skin_file(first + i), true);
    textures[i] = CO_TRY(std::move(texture));
  }
  NoteSkin skin{textures[0], textures[1], textures[2], textures[3], std::nullopt, atlas};
  CO_TRY(skin.verify());
  co_return skin;
}

// The failures come in the order of the pack's parts: info, the two skins, the hit effect,
// the sounds.
support::FrameTask<Result<ResourcePack>> assemble(PackParts parts) {
  Result<ResPackInfo> read;
  if (parts.files) {
    read = std::move(parts.files->info);
  } else {
    // Named first: g++ 12 destroys the temporaries of a co_await expression twice when
    // the routine is dropped while it waits (a pack load the page gave up on).
    auto job = read_info(parts.source);
    read = co_await std::move(job);
  }
  ResPackInfo info = CO_TRY(std::move(read));
  auto plain = co_await pack_skin(parts, 0, info.hold_atlas);
  NoteSkin note_skin = CO_TRY(std::move(plain));
  auto mh = co_await pack_skin(parts, 4, info.hold_atlas_mh);
  NoteSkin note_skin_mh = CO_TRY(std::move(mh));
  if (info.hold_repeat) {
    note_skin.create_hold_body();
    note_skin_mh.create_hold_body();
  }
  auto fx_image = co_await pack_image(parts, 8);
  auto fx = upload_image(std::move(fx_image), kHitFx, false);
  engine::SharedTexture hit_fx = CO_TRY(std::move(fx));
  std::array<std::optional<audio::AudioClip>, 4> clips;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    auto clip = co_await pack_sound(parts, i);
    clips[i] = CO_TRY(std::move(clip));
  }
  co_return ResourcePack{std::move(info),      std::move(note_skin), std::move(note_skin_mh),
                         std::move(*clips[0]), std::move(*clips[1]), std::move(*clips[2]),
                         std::move(*clips[3]), std::move(hit_fx)};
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
  hold_body = engine::SharedTexture::create(texture);
}

asio::awaitable<ResourcePack::Files> ResourcePack::read_files(
    std::shared_ptr<engine::fs::FileSystem> source) {
  // Every read and decode starts at once; each is waited for in turn.
  auto info = support::start_on_workers(read_info(source));
  std::vector<support::StartedJob<Result<framework::Image>>> images;
  images.reserve(9);
  for (std::size_t i = 0; i < 8; ++i)
    images.push_back(support::start_on_workers(read_image(source, skin_file(i))));
  images.push_back(support::start_on_workers(read_image(source, std::string(kHitFx))));
  std::vector<support::StartedJob<Result<audio::AudioClip>>> sounds;
  sounds.reserve(kSounds.size());
  for (const char* name : kSounds) sounds.push_back(support::start_on_workers(read_sound(source, name)));

  Files files;
  files.info = co_await std::move(info).wait();
  files.images.reserve(images.size());
  for (auto& job : images) files.images.push_back(co_await std::move(job).wait());
  files.sounds.reserve(sounds.size());
  for (auto& job : sounds) files.sounds.push_back(co_await std::move(job).wait());
  co_return files;
}

asio::awaitable<Result<ResourcePack::Files>> ResourcePack::read_files_at(std::optional<std::string> path) {
  std::shared_ptr<engine::fs::FileSystem> source;
  if (path) {
    // A zip pack is read whole: off the workers.
    auto open = [p = *path] { return engine::fs::fs_from_path(p); };
    auto opened = co_await support::run_blocking(std::move(open));
    source = CO_TRY(std::move(opened));
  } else {
    source = engine::fs::fs_from_assets("respack/");
  }
  co_return co_await read_files(std::move(source));
}

support::FrameTask<Result<ResourcePack>> ResourcePack::finish(Files files) {
  co_return co_await assemble(PackParts{nullptr, &files});
}

support::FrameTask<Result<ResourcePack>> ResourcePack::load(std::unique_ptr<engine::fs::FileSystem> source) {
  auto job = assemble(PackParts{std::shared_ptr<engine::fs::FileSystem>(std::move(source)), nullptr});
  co_return co_await std::move(job);
}

support::FrameTask<Result<ResourcePack>> ResourcePack::from_path(std::optional<std::string> path) {
  std::unique_ptr<engine::fs::FileSystem> source;
  if (path) {
    // A zip pack is read whole: off the window thread.
    auto open = [p = *path] { return engine::fs::fs_from_path(p); };
    auto opened = co_await support::run_blocking(std::move(open));
    source = CO_TRY(std::move(opened));
  } else {
    source = engine::fs::fs_from_assets("respack/");
  }
  auto job = load(std::move(source));
  auto pack = co_await std::move(job);
  co_return pack;
}

}  // namespace chart::core
