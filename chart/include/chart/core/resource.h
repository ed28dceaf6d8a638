#pragma once
// What the play of a chart needs besides the chart: copies of the settings and of the chart
// description, the resource pack, icons, the audio of the play, the hit-effect emitters, the
// chart camera with its render target, the model-matrix stack notes are drawn through and
// the batch of note quads.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/backend/host.h"
#include "audio/clip.h"
#include "audio/manager.h"
#include "audio/music.h"
#include "audio/sfx.h"
#include "engine/config.h"
#include "chart/core/matrix.h"
#include "chart/core/particle.h"
#include "chart/core/respack.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "framework/camera.h"
#include "framework/quad_gl.h"
#include "framework/texture.h"
#include "support/frame_task.h"
#include "support/started_job.h"

namespace chart::core {

// The render target the chart is drawn into: a multisampled colour renderbuffer with its
// framebuffer, and two output slots of the viewport's size. The picture of the chart is
// always the current slot; screen effects draw into the spare one and swap.
class MSRenderTarget {
 public:
  // samples of 2 or more draw into the multisampled framebuffer and resolve by `blit`;
  // fewer draw into the current slot directly. Window thread only.
  static MSRenderTarget create(std::uint32_t width, std::uint32_t height, std::uint32_t samples);

  MSRenderTarget(MSRenderTarget&& o) noexcept;
  MSRenderTarget& operator=(MSRenderTarget&& o) noexcept;
  MSRenderTarget(const MSRenderTarget&) = delete;
  MSRenderTarget& operator=(const MSRenderTarget&) = delete;
  ~MSRenderTarget();

  // Where the chart is drawn: the multisample pass, else the current slot's pass.
  window::RenderPass input() const { return ms_pass ? *ms_pass : target.render_pass; }
  // Resolves the multisampled picture into the current slot (nothing without one).
  void blit() const;
  // Exchanges the current and the spare slot. The first time, the picture is copied into
  // the new current slot as well, so an effect that draws only part of it finds the rest.
  void swap();

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  framework::RenderTarget target;  // the current slot
  framework::RenderTarget copy;    // the spare slot
  std::optional<window::RenderPass> ms_pass;
  window::gl::GLuint fbo = 0;
  window::gl::GLuint rbo = 0;

 private:
  MSRenderTarget() = default;
  void destroy();
  std::uint32_t width_ = 0, height_ = 0;
  bool live_ = false;
  bool swapped_ = false;
};

// The storage of one side of a quad batch: room for N elements, allocated once when the
// batch is made and kept while it lives, of which the first size() are the batch's. Like a
// vector reserved to N, except that appending within the room checks nothing: the batch
// closes before it is full, and every visible note appends to one each frame.
template <class T, std::size_t N>
class BatchStorage {
 public:
  BatchStorage() : data_(std::make_unique_for_overwrite<T[]>(N)) {}

  std::size_t size() const { return size_; }
  const T* data() const { return data_.get(); }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  void clear() { size_ = 0; }
  // The next n elements, for the caller to fill; they must fit in the room.
  T* append(std::size_t n) {
    T* p = data_.get() + size_;
    size_ += n;
    return p;
  }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

// A batch of note quads: at most 256 vertices, so 16-bit indices suffice.
struct QuadBatch {
  // A quad goes into a batch while fewer than this many vertices are in it (at most 252,
  // so its four always fit).
  static constexpr std::size_t OPEN_BELOW = 253;

  BatchStorage<framework::QuadVertex, 256> vertices;
  BatchStorage<std::uint16_t, 384> indices;
};

// Note quads collected while the chart is drawn, by (z, texture id), flushed once a frame in
// key order. The batches' storage is kept from frame to frame.
class NoteBuffer {
 public:
  using Key = std::pair<std::int8_t, std::uint32_t>;
  struct Entry {
    std::vector<QuadBatch> batches;
    std::size_t used = 0;  // batches of this frame; the rest are kept empty for reuse
  };

  NoteBuffer() = default;
  NoteBuffer(NoteBuffer&& o) noexcept
      : entries_(std::move(o.entries_)), last_key_(o.last_key_), last_(std::exchange(o.last_, nullptr)) {}
  NoteBuffer& operator=(NoteBuffer&& o) noexcept {
    entries_ = std::move(o.entries_);
    last_key_ = o.last_key_;
    last_ = std::exchange(o.last_, nullptr);
    return *this;
  }
  NoteBuffer(const NoteBuffer&) = delete;
  NoteBuffer& operator=(const NoteBuffer&) = delete;

  // Inline: every visible note pushes its quads here each frame, nearly always into the
  // batch the quad before it went to.
  void push(std::int8_t z, std::uint32_t texture, const std::array<framework::QuadVertex, 4>& quad) {
    QuadBatch& b = last_ && last_key_ == Key{z, texture} && last_->vertices.size() < QuadBatch::OPEN_BELOW
                       ? *last_
                       : open(z, texture);
    // The batch has at most 252 vertices, so the quad fits.
    const auto base = static_cast<std::uint16_t>(b.vertices.size());
    framework::QuadVertex* v = b.vertices.append(4);
    v[0] = quad[0];
    v[1] = quad[1];
    v[2] = quad[2];
    v[3] = quad[3];
    std::uint16_t* i = b.indices.append(6);
    i[0] = base;
    i[1] = static_cast<std::uint16_t>(base + 1);
    i[2] = static_cast<std::uint16_t>(base + 2);
    i[3] = base;
    i[4] = static_cast<std::uint16_t>(base + 2);
    i[5] = static_cast<std::uint16_t>(base + 3);
  }
  // Calls f(key, batch) for every batch of this frame in key order.
  template <class F>
  void for_each(F&& f) const {
    for (const auto& [key, entry] : entries_)
      for (std::size_t i = 0; i < entry.used; ++i) f(key, entry.batches[i]);
  }
  // Empties every batch, keeping the storage.
  void clear();
  bool empty() const;
  const std::map<Key, Entry>& entries() const { return entries_; }

 private:
  // The batch of (z, texture) with room for a quad, opened when there is none; it becomes
  // the last batch.
  QuadBatch& open(std::int8_t z, std::uint32_t texture);

  std::map<Key, Entry> entries_;
  // Quads of one key mostly come in runs, so the batch the last quad went to is kept (map
  // nodes never move; a batch moves only when its key opens another).
  Key last_key_{};
  QuadBatch* last_ = nullptr;
};

// The reads and decodes of a play that make no GL object, started together on the
// workers and the blocking pool so that they run while the chart is read and parsed: the
// music, every file of the resource pack and the asset icons. Resource::create waits for
// each where it needs it; dropping them cancels what has not begun.
struct ResourceDecodes {
  support::StartedJob<Result<ResourcePack::Files>> pack;
  support::StartedJob<Result<audio::AudioClip>> music;
  // RANK_ICON_FILES, MOD_ICON_FILES, the four HUD icons, then "player.jpg" when asked for.
  std::vector<support::StartedJob<Result<framework::Image>>> icons;

  // `fs` is the chart's file system; the music job shares it, so `fs` is replaced by a
  // handle of the same files that the caller goes on using. `player` asks for the default
  // player picture too.
  static ResourceDecodes start(const engine::config::Config& config, const ChartInfo& info,
                               std::unique_ptr<engine::fs::FileSystem>& fs, bool player);
};

// What Resource::create loads, and the first members of every Resource; the headless
// test resource fills it with stand-ins.
struct ResourceParts {
  engine::config::Config config;
  ChartInfo info;
  engine::SharedTexture background;
  engine::SharedTexture illustration;
  std::array<engine::SharedTexture, 8> rank_icons;
  std::array<engine::SharedTexture, 7> mod_icons;
  ResourcePack res_pack;
  engine::SharedTexture player;
  engine::SharedTexture icon_back;
  engine::SharedTexture icon_retry;
  engine::SharedTexture icon_resume;
  engine::SharedTexture icon_proceed;
  ParticleEmitter emitter;
  audio::AudioManager audio;
  audio::AudioClip music;
  audio::Sfx sfx_click;
  audio::Sfx sfx_drag;
  audio::Sfx sfx_flick;
  // Asked for by the caller; the Resource adds the setting `disableEffect` to it.
  bool no_effect = false;
};

class Resource : public ResourceParts {
 public:
  using Parts = ResourceParts;

  // Loads everything; polled on the window thread. `fs` is the chart's file system, read
  // once for the music. The audio opens the default output of `host` (PortAudio when null;
  // tests hand in a fake).
  static support::FrameTask<support::Result<Resource>> create(
      engine::config::Config config, ChartInfo info, std::unique_ptr<engine::fs::FileSystem> fs,
      std::optional<engine::SharedTexture> player, engine::SharedTexture background,
      engine::SharedTexture illustration, bool no_effect, std::shared_ptr<audio::Host> host = nullptr);

  // The same from decodes started earlier; `player` is used when the decodes were started
  // without the default picture.
  static support::FrameTask<support::Result<Resource>> create(
      ResourceDecodes decodes, engine::config::Config config, ChartInfo info,
      std::optional<engine::SharedTexture> player, engine::SharedTexture background,
      engine::SharedTexture illustration, bool no_effect, std::shared_ptr<audio::Host> host = nullptr);

  // Takes loaded parts and derives the rest (camera, ratios, note width, line colour, the
  // DPI copy). Makes no GPU object.
  explicit Resource(Parts parts);

  Resource(Resource&&) noexcept = default;
  Resource& operator=(Resource&&) noexcept = default;

  // Refits the chart area to the viewport (x, y, w, h); true when it changed. A side of 0
  // changes nothing and gives false.
  bool update_size(std::array<std::int32_t, 4> vp);

  // Runs f(*this) with top × m on the model stack.
  template <class F>
  decltype(auto) with_model(const Matrix& m, F&& f) {
    model_stack.push_back(model_stack.back() * m);
    struct Pop {
      std::vector<Matrix>& s;
      ~Pop() { s.pop_back(); }
    } pop{model_stack};
    return std::forward<F>(f)(*this);
  }

  framework::Vec2 world_to_screen(framework::Vec2 p) const { return model_stack.back().transform_point(p); }
  std::array<framework::Vec2, 4> model_quad(const std::array<framework::Vec2, 4>& q) const {
    return map_quad(model_stack.back(), q);
  }
  // The corners through m. The chart's transforms are affine (w is 1 everywhere): dividing
  // by 1 changes nothing, so it is left out for them.
  static std::array<framework::Vec2, 4> map_quad(const Matrix& m, const std::array<framework::Vec2, 4>& q) {
    if (m.m[2] == 0.0f && m.m[5] == 0.0f && m.m[8] == 1.0f) {
      auto affine = [&m](framework::Vec2 p) {
        return framework::Vec2{m.m[0] * p.x + m.m[3] * p.y + m.m[6], m.m[1] * p.x + m.m[4] * p.y + m.m[7]};
      };
      return {affine(q[0]), affine(q[1]), affine(q[2]), affine(q[3])};
    }
    return {m.transform_point(q[0]), m.transform_point(q[1]), m.transform_point(q[2]),
            m.transform_point(q[3])};
  }
  // Through the inverse of the top matrix; NaN when it is singular.
  framework::Vec2 screen_to_world(framework::Vec2 p) const;

  // One hit effect at the origin of the top matrix; rotation in degrees.
  void emit_hit_effect(float rotation, framework::Color color);

  support::Result<audio::Sfx> create_sfx(audio::AudioClip clip);
  support::Result<audio::Music> create_music();

  void push_note_quad(std::int8_t z, std::uint32_t texture,
                      const std::array<framework::QuadVertex, 4>& quad) {
    note_buffer.push(z, texture, quad);
  }

  std::unordered_map<std::string, audio::Sfx> extra_sfx;
  std::optional<MSRenderTarget> chart_target;
  NoteBuffer note_buffer;
  std::vector<Matrix> model_stack{Matrix::identity()};
  framework::Camera2D camera;
  std::array<std::int32_t, 4> last_vp{0, 0, 0, 0};

  double time = 0;
  framework::Color judge_line_color;
  double track_length = 0;
  float aspect_ratio = 0;
  float note_width = 0;
  float alpha = 1.0f;
};

// The eight result-rank icons of the asset folder, F to AP, one after the other.
support::FrameTask<support::Result<std::array<engine::SharedTexture, 8>>> load_rank_icons();

// The names of the icon assets, in field order.
inline constexpr std::array<const char*, 8> RANK_ICON_FILES{"rank/F.png",  "rank/C.png", "rank/B.png",
                                                            "rank/A.png",  "rank/S.png", "rank/V.png",
                                                            "rank/FC.png", "rank/AP.png"};
inline constexpr std::array<const char*, 7> MOD_ICON_FILES{
    "mod/flip_x.png",  "mod/fade_out.png", "mod/fade_in.png",  "mod/nightcore.png",
    "mod/rainbow.png", "mod/autoplay.png", "mod/no-shader.png"};

}  // namespace chart::core
