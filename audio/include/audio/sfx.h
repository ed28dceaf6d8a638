#pragma once
// The sound-effect player: any number of overlapping plays of one clip. Sfx::play pushes
// into a lock-free ring of fixed capacity; the renderer plays every instance in it from
// the clip's start to its end at the clip's own speed.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/clip.h"
#include "audio/renderer.h"
#include "support/error.h"

namespace audio {

inline constexpr std::size_t kDefaultSfxCapacity = 64;

struct PlaySfxParams {
  float amplifier = 1.0f;
};

struct SfxInstance {
  float position = 0.0f;  // clip seconds played
  float amplifier = 1.0f;
};

// The ring: exactly `capacity` instances. Each index has one writer: the handle writes
// `tail`, the renderer `head`.
struct SfxRing {
  explicit SfxRing(std::size_t capacity) : slots(capacity) {}
  std::vector<SfxInstance> slots;
  alignas(64) std::atomic<std::size_t> head{0};
  alignas(64) std::atomic<std::size_t> tail{0};
};

class Sfx {
 public:
  Sfx(std::shared_ptr<SfxRing> ring, std::shared_ptr<int> token)
      : ring_(std::move(ring)), token_(std::move(token)) {}

  // Never blocks. A full ring fails with "buffer is full" under "play sfx".
  support::Result<void> play(PlaySfxParams params);

 private:
  std::shared_ptr<SfxRing> ring_;
  std::size_t cached_head_ = 0;
  // Counted only: the renderer stays while the handle lives or sounds remain.
  std::shared_ptr<int> token_;
};

class SfxRenderer final : public Renderer {
 public:
  SfxRenderer(AudioClip clip, std::weak_ptr<int> token, std::shared_ptr<SfxRing> ring)
      : clip_(std::move(clip)), token_(std::move(token)), ring_(std::move(ring)) {}

  bool alive() override;
  void render_mono(std::uint32_t rate, std::span<float> block) override;
  void render_stereo(std::uint32_t rate, std::span<float> block) override;

 private:
  template <bool Stereo>
  void render(std::uint32_t rate, std::span<float> block);
  AudioClip clip_;
  std::weak_ptr<int> token_;
  std::shared_ptr<SfxRing> ring_;
};

// capacity: 64 when absent; 0 is a programming error.
std::pair<std::unique_ptr<SfxRenderer>, Sfx> new_sfx_renderer(AudioClip clip,
                                                              std::optional<std::size_t> capacity);

}  // namespace audio
