/*
 * Plays a video in step with chart time. The encoded bytes go to a temporary file that the decoder
 * reads, and update copies the newest decoded picture into three textures, one for each YUV plane,
 * which the fragment shader turns into RGB. Creation has two stages: open writes the file and
 * starts the decoder without touching graphics, and finish creates the material and textures. The
 * decoder's output is shared with its thread and is read under its lock. Teardown must end the
 * decoder before the file is removed.
 */
#include "chart/core/video.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "log/log.h"
#include "framework/atlas.h"
#include "framework/context.h"
#include "framework/quad_gl.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/saturate.h"

namespace chart::core {

namespace {

// Halves away from zero, saturating.
std::int64_t nearest(double v) { return support::saturating_cast<std::int64_t>(std::round(v)); }

}  // namespace

// Samples are read from the alpha channel because finish creates the planes as Alpha textures.
// inside is 0 when uv leaves the 0 to 1 square, so the clamped edge pixels are not smeared beyond
// the picture.
const std::string_view VIDEO_FRAGMENT_SHADER =
    "#version 100\n"
    "precision lowp float;\n"
    "varying lowp vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform sampler2D tex_y;\n"
    "uniform sampler2D tex_u;\n"
    "uniform sampler2D tex_v;\n"
    "void main() {\n"
    "    float inside = step(0.0, uv.x) * step(uv.x, 1.0) * step(0.0, uv.y) * step(uv.y, 1.0);\n"
    "    float y = 1.1643 * (texture2D(tex_y, uv).a - 0.0625);\n"
    "    float u = texture2D(tex_u, uv).a - 0.5;\n"
    "    float v = texture2D(tex_v, uv).a - 0.5;\n"
    "    vec3 rgb = vec3(y + 1.402 * v, y - 0.344 * u - 0.714 * v, y + 1.772 * u);\n"
    "    gl_FragColor = vec4(rgb, 1.0) * color * inside;\n"
    "}\n";

support::Result<TempFile> TempFile::write(std::span<const std::uint8_t> bytes) {
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkstemp overwrites the X characters in tmpl, so
  // the string is the real path only after that call.
  std::string tmpl = (std::filesystem::path(dir && *dir ? dir : "/tmp") / "tarvo-video-XXXXXX").string();
  // mkstemp makes the file with mode 0600.
  ::platform::UniqueFd fd(mkstemp(tmpl.data()));
  if (!fd) return std::unexpected(::platform::os_error("create temporary file", errno));
  // Takes ownership of the path before anything is written, so an early return from the steps
  // below also deletes the file.
  TempFile file{std::filesystem::path(tmpl)};
  TRY(support::with_context(
      ::platform::write_all(fd.get(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()}),
      "write temporary file"));
  // Closed explicitly because a write error may be reported only on close.
  TRY(support::with_context(fd.close(), "write temporary file"));
  return file;
}

// An empty path means that there is nothing to delete. The source is emptied by std::exchange,
// since a plain move does not promise an empty path.
TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempFile::~TempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

// Seconds for one picture: 30000/1001 gives 1001/30000, about 0.0334. A rate without positive
// terms counts as 30 per second.
double frame_interval_of(AVRational frame_rate) {
  // A zero denominator would freeze the video on its first picture.
  if (frame_rate.num < 1 || frame_rate.den < 1) return 1.0 / 30.0;
  return static_cast<double>(frame_rate.den) / static_cast<double>(frame_rate.num);
}

support::Result<Video::Opened> Video::open(std::span<const std::uint8_t> bytes, int max_side) {
  // The file must be complete before the decoder opens it by path, and both are handed on together
  // because the decoder depends on the file.
  TempFile file = TRY(TempFile::write(bytes));
  auto decoder =
      TRY(video::VideoDecoder::create(file.path().string(), AV_PIX_FMT_YUV420P,
                                      {.max_side = max_side, .on_error = [](const video::AVError& e) {
                                         QUIL_ERROR("quil::core::video", "decode error: {}", e.display());
                                       }}));
  return Opened{std::move(file), std::move(decoder)};
}

support::Result<Video> Video::finish(Opened opened, double start, engine::ScaleType scale, AnimFloat alpha,
                                     AnimFloat dim) {
  framework::MaterialParams params;
  params.pipeline_params.color_blend = framework::ALPHA_BLEND;
  params.textures = {"tex_y", "tex_u", "tex_v"};
  // Loaded before the textures are created, so a failure here leaves no texture behind.
  framework::Material material = TRY(
      framework::load_material(framework::DEFAULT_VERTEX_SHADER, VIDEO_FRAGMENT_SHADER, std::move(params)));
  const std::uint32_t w = opened.decoder->width();
  const std::uint32_t h = opened.decoder->height();
  std::array<framework::Texture2D, 3> textures;
  window::GraphicsContext& ctx = framework::get_quad_context();
  for (std::size_t i = 0; i < 3; ++i) {
    // The chroma planes are the size Frame::copy_half_plane gives.
    const std::uint32_t tw = i == 0 ? w : (w + 1) / 2;
    // Odd sizes round up: a 1279 by 719 video has chroma planes of 640 by 360. The sizes must fit
    // what update uploads.
    const std::uint32_t th = i == 0 ? h : (h + 1) / 2;
    textures[i].raw = window::Texture::create(
        ctx, std::nullopt,
        window::TextureParams{window::TextureFormat::Alpha, window::TextureWrap::Clamp,
                              window::FilterMode::Linear, tw, th});
  }
  material.set_texture("tex_y", textures[0]);
  material.set_texture("tex_u", textures[1]);
  material.set_texture("tex_v", textures[2]);

  Video v(std::move(opened), material, textures);
  v.start_time_ = start;
  v.scale_ = scale;
  v.alpha_ = std::move(alpha);
  v.dim_ = std::move(dim);
  const AVRational tb = v.decoder_->time_base();
  v.frame_interval_ = frame_interval_of(v.decoder_->frame_rate());
  // The decoder's duration counts time-base units: 900000 units of 1/90000 are 10 seconds.
  v.duration_ = static_cast<double>(v.decoder_->duration()) * tb.num / tb.den;
  return v;
}

support::Result<Video> Video::create(std::span<const std::uint8_t> bytes, double start,
                                     engine::ScaleType scale, AnimFloat alpha, AnimFloat dim) {
  Opened opened = TRY(open(bytes, static_cast<int>(framework::atlas_side_limit())));
  return finish(std::move(opened), start, scale, std::move(alpha), std::move(dim));
}

Video::Video(Opened opened, framework::Material material, std::array<framework::Texture2D, 3> textures)
    : file_(std::move(opened.file)),
      decoder_(std::move(opened.decoder)),
      material_(material),
      tex_(textures),
      owns_gl_(true) {}

// Material and textures are copied as plain handles; owns_gl_ alone decides which object destroys
// them, so it must be cleared in the source.
Video::Video(Video&& other) noexcept
    : file_(std::move(other.file_)),
      decoder_(std::move(other.decoder_)),
      material_(other.material_),
      tex_(other.tex_),
      owns_gl_(std::exchange(other.owns_gl_, false)),
      start_time_(other.start_time_),
      duration_(other.duration_),
      frame_interval_(other.frame_interval_),
      last_frame_index_(other.last_frame_index_),
      last_pts_(other.last_pts_),
      alpha_(std::move(other.alpha_)),
      dim_(std::move(other.dim_)),
      scale_(other.scale_),
      uploads_(other.uploads_) {}

Video& Video::operator=(Video&& other) noexcept {
  if (this != &other) {
    // Frees the old decoder, textures and file first, while their handles are still held.
    release();
    file_ = std::move(other.file_);
    decoder_ = std::move(other.decoder_);
    material_ = other.material_;
    tex_ = other.tex_;
    owns_gl_ = std::exchange(other.owns_gl_, false);
    start_time_ = other.start_time_;
    duration_ = other.duration_;
    frame_interval_ = other.frame_interval_;
    last_frame_index_ = other.last_frame_index_;
    last_pts_ = other.last_pts_;
    alpha_ = std::move(other.alpha_);
    dim_ = std::move(other.dim_);
    scale_ = other.scale_;
    uploads_ = other.uploads_;
  }
  return *this;
}

void Video::release() noexcept {
  // The thread first: it is the only other user of the file.
  decoder_.reset();
  if (owns_gl_) {
    for (const auto& t : tex_) t.raw.destroy(framework::get_quad_context());
    material_.destroy();
    owns_gl_ = false;
  }
  // Moving the file into a local deletes it at the end of the scope and leaves file_ empty, so a
  // second release does nothing.
  TempFile gone = std::move(file_);
}

Video::~Video() { release(); }

support::Result<void> Video::update(double t) {
  const double d = t - start_time_;
  // Written as a positive range test so that a NaN time is rejected too. Outside the range neither
  // the anims nor the picture change.
  if (!(d >= 0.0 && d < duration_)) return {};
  alpha_.set_time(t);
  dim_.set_time(t);
  const std::int64_t index = nearest(d / frame_interval_);
  // The decoder gets a new target only when the nearest picture changes: at 30 per second, d =
  // 0.04 is index 1.
  if (index != last_frame_index_) {
    last_frame_index_ = index;
    const AVRational tb = decoder_->time_base();
    // Seconds to time-base units: 0.5 s at 1/90000 is 45000.
    decoder_->set_target(nearest(d * tb.den / tb.num));
  }
  // Kept per thread and reused: steady-state uploads allocate nothing.
  thread_local std::vector<std::uint8_t> planes[3];
  video::VideoOutput& out = decoder_->output();
  std::lock_guard lock(out.lock);
  // Uploads only when the decoder has put out a different picture. A pts of -1 is remembered but
  // uploads nothing, so the textures keep their content.
  if (out.pts != last_pts_) {
    last_pts_ = out.pts;
    if (out.pts != -1) {
      out.frame.copy_plane(0, planes[0]);
      out.frame.copy_half_plane(1, planes[1]);
      out.frame.copy_half_plane(2, planes[2]);
      window::GraphicsContext& ctx = framework::get_quad_context();
      for (std::size_t i = 0; i < 3; ++i) tex_[i].raw.update(ctx, planes[i]);
      ++uploads_;
    }
  }
  return {};
}

// Sets both markers to a value no ordinary index or pts has, so the next update in range sends a
// target and uploads the picture even if it equals the last one shown.
void Video::rewind() {
  last_frame_index_ = std::numeric_limits<std::int64_t>::max();
  last_pts_ = std::numeric_limits<std::int64_t>::max();
  decoder_->set_target(0);
}

}  // namespace chart::core
