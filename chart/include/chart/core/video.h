#pragma once
// A chart video: its decoder thread, the Y, U and V textures of the newest picture, and
// the material that turns them into colour. The chart update calls `update` with the chart
// time every frame; the chart renderer draws the current picture.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "chart/core/anim.h"
#include "engine/ext/texture_fill.h"
#include "framework/material.h"
#include "framework/texture.h"
#include "support/error.h"
#include "video/decoder.h"

namespace chart::core {

// A file of the system's temporary folder, readable by its owner only, removed on drop.
class TempFile {
 public:
  // Creates the file and writes all of `bytes`; the error names what failed.
  static support::Result<TempFile> write(std::span<const std::uint8_t> bytes);
  TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// The seconds between pictures: 1/30 s when the stream gives no usable rate.
double frame_interval_of(AVRational frame_rate);

// The video's yuv-to-rgb fragment shader; its vertex shader is the batcher's default.
extern const std::string_view VIDEO_FRAGMENT_SHADER;

class Video {
 public:
  // The part of making a video that reads and decodes files: no GL, so it runs off the
  // window thread.
  struct Opened {
    TempFile file;
    std::unique_ptr<video::VideoDecoder> decoder;
  };
  // `max_side` is the largest picture side the GPU takes (at most 4096).
  static support::Result<Opened> open(std::span<const std::uint8_t> bytes, int max_side);
  // The GL part, on the window thread.
  static support::Result<Video> finish(Opened opened, double start, engine::ScaleType scale, AnimFloat alpha,
                                       AnimFloat dim);
  // Both in turn, on the window thread.
  static support::Result<Video> create(std::span<const std::uint8_t> bytes, double start,
                                       engine::ScaleType scale, AnimFloat alpha, AnimFloat dim);

  Video(Video&& other) noexcept;
  Video& operator=(Video&& other) noexcept;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  // Stops the decoder, frees the textures and the material, removes the file.
  ~Video();

  // t is the chart time in seconds. Steers the decoder and uploads a newly published
  // picture.
  support::Result<void> update(double t);
  // Back to the start of a play: the next update sets the target again and uploads the
  // next published picture.
  void rewind();

  double start_time() const noexcept { return start_time_; }
  double duration() const noexcept { return duration_; }
  double frame_interval() const noexcept { return frame_interval_; }
  std::int64_t last_frame_index() const noexcept { return last_frame_index_; }
  std::int64_t last_pts() const noexcept { return last_pts_; }
  // A picture is in the textures.
  bool has_picture() const noexcept { return last_pts_ != -1; }
  std::uint32_t width() const noexcept { return decoder_->width(); }
  std::uint32_t height() const noexcept { return decoder_->height(); }
  engine::ScaleType scale() const noexcept { return scale_; }
  const AnimFloat& alpha() const noexcept { return alpha_; }
  const AnimFloat& dim() const noexcept { return dim_; }
  const framework::Material& material() const noexcept { return material_; }
  framework::Texture2D tex_y() const noexcept { return tex_[0]; }
  framework::Texture2D tex_u() const noexcept { return tex_[1]; }
  framework::Texture2D tex_v() const noexcept { return tex_[2]; }
  // The temporary file holding the video's bytes (the unlock scene decodes its sound).
  const std::filesystem::path& path() const noexcept { return file_.path(); }
  video::VideoDecoder& decoder() noexcept { return *decoder_; }
  std::uint64_t uploads() const noexcept { return uploads_; }

 private:
  Video(Opened opened, framework::Material material, std::array<framework::Texture2D, 3> textures);
  void release() noexcept;

  TempFile file_;
  std::unique_ptr<video::VideoDecoder> decoder_;
  framework::Material material_{};
  std::array<framework::Texture2D, 3> tex_{};
  bool owns_gl_ = false;
  double start_time_ = 0.0;
  double duration_ = 0.0;
  double frame_interval_ = 1.0 / 30.0;
  std::int64_t last_frame_index_ = -1;
  std::int64_t last_pts_ = -1;
  AnimFloat alpha_;
  AnimFloat dim_;
  engine::ScaleType scale_ = engine::ScaleType::CropCenter;
  std::uint64_t uploads_ = 0;
};

}  // namespace chart::core
