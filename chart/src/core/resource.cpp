/*
 * Loads and keeps what playing a chart needs: textures, sounds, the particle emitter, the render
 * targets and the buffer the note quads wait in. ResourceDecodes::start sets the reading and
 * decoding going as jobs, and Resource::create awaits them in a fixed order, makes the textures
 * and hands everything to the constructor. update_size must then see a usable viewport before
 * chart_target exists. During a frame NoteBuffer groups quads by layer and texture, while
 * MSRenderTarget resolves multisampled drawing and trades its two textures so that one can be read
 * while the other is drawn to.
 */
#include "chart/core/resource.h"

#include <cmath>
#include <limits>

#include "engine/audio.h"
#include "framework/context.h"
#include "framework/file.h"
#include "support/saturate.h"
#include "window/native/gl/gl_functions.h"

namespace chart::core {

namespace {

using namespace window::gl;
using framework::Vec2;
using support::Result;

constexpr GLenum GL_RGB8_FORMAT = 0x8051;

// A ratio set in the configuration wins over the chart's own.
float config_or_info_ratio(const engine::config::Config& config, const ChartInfo& info) {
  return config.aspect_ratio.value_or(info.aspect_ratio);
}

// R: rounds half away from zero, then converts saturating (NaN gives 0).
std::int32_t round_i32(float v) { return support::saturating_cast<std::int32_t>(std::round(v)); }

// An asset picture as a texture with linear filtering and clamped edges.
support::FrameTask<Result<engine::SharedTexture>> asset_texture(std::string path) {
  auto image = co_await framework::load_image(std::move(path));
  const auto& decoded = CO_TRY(image);
  co_return engine::SharedTexture::from_image(decoded);
}

// The order is relied on in Resource::create, which hands the four on by index and gives mipmaps
// to 1 and 3, the retry and proceed pictures.
constexpr std::array<const char*, 4> kHudIcons{"back.png", "retry.png", "resume.png", "proceed.png"};

// An asset picture read and decoded on the blocking pool.
support::StartedJob<Result<framework::Image>> start_asset_image(std::string path) {
  // The closure owns the path, because the job can still be running after this function has
  // returned.
  auto read = [path = std::move(path)]() -> Result<framework::Image> {
    // An asset read completes at once; it needs no frame to poll it.
    auto bytes = framework::load_file(path).poll();
    if (!*bytes) return std::unexpected(std::move(*bytes).error());
    return framework::Image::from_file_with_format(**bytes, std::nullopt);
  };
  return support::start_blocking(std::move(read));
}

// Only the decoding goes to the blocking pool; the read is awaited here. fs is taken by value, so
// the coroutine itself keeps the file system alive. The decode step moves the bytes out and can
// therefore run only once.
asio::awaitable<Result<audio::AudioClip>> read_music(std::shared_ptr<engine::fs::FileSystem> fs,
                                                     std::string path) {
  auto music_bytes = co_await fs->load_file(std::move(path));
  auto bytes = CO_TRY(std::move(music_bytes));
  auto decode = [bytes = std::move(bytes)]() mutable { return audio::AudioClip::create(std::move(bytes)); };
  co_return co_await support::run_blocking(std::move(decode));
}

// A file system shared with jobs that may outlive the routine that started them.
class SharedSource final : public engine::fs::FileSystem {
 public:
  explicit SharedSource(std::shared_ptr<engine::fs::FileSystem> inner) : inner_(std::move(inner)) {}
  asio::awaitable<Result<engine::fs::Bytes>> load_file(std::string path) override {
    // Copied into the coroutine's frame: the wrapper may be destroyed while the read is suspended,
    // and inner_ would go with it.
    auto inner = inner_;
    co_return co_await inner->load_file(std::move(path));
  }
  asio::awaitable<Result<bool>> exists(std::string path) override {
    auto inner = inner_;
    co_return co_await inner->exists(std::move(path));
  }
  Result<std::vector<std::string>> list_root() override { return inner_->list_root(); }
  std::unique_ptr<engine::fs::FileSystem> clone_box() const override {
    // The clone shares the same inner file system instead of cloning it.
    return std::make_unique<SharedSource>(inner_);
  }

 private:
  std::shared_ptr<engine::fs::FileSystem> inner_;
};

}  // namespace

// ---- MSRenderTarget ----------------------------------------------------------------------

MSRenderTarget MSRenderTarget::create(std::uint32_t width, std::uint32_t height, std::uint32_t samples) {
  // Makes two textures of equal size and, from 2 samples up, a multisampled framebuffer to draw
  // into first. With fewer samples ms_pass stays unset and blit does nothing.
  auto& ctx = framework::get_quad_context();
  MSRenderTarget t;
  t.width_ = width;
  t.height_ = height;
  t.target = framework::render_target(width, height);
  t.copy = framework::render_target(width, height);
  if (samples >= 2) {
    // The framebuffer bound on entry is put back below, so that the caller's drawing does not end
    // up in the new one.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &t.rbo);
    glBindRenderbuffer(GL_RENDERBUFFER, t.rbo);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), GL_RGB8_FORMAT,
                                     static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.rbo);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The pass only names the framebuffer; its size comes from the slot's texture.
    t.ms_pass = window::RenderPass::from_framebuffer(ctx, t.fbo, t.target.texture.raw);
  }
  // Marks the object as owner of the GL handles. Until it is set, the destructor frees nothing.
  t.live_ = true;
  return t;
}

// The handles are copied as they are, and ownership passes with live_: the source is left with
// false, so its destructor does not delete what this object now uses.
MSRenderTarget::MSRenderTarget(MSRenderTarget&& o) noexcept
    : target(o.target),
      copy(o.copy),
      ms_pass(o.ms_pass),
      fbo(o.fbo),
      rbo(o.rbo),
      width_(o.width_),
      height_(o.height_),
      live_(std::exchange(o.live_, false)) {}

MSRenderTarget& MSRenderTarget::operator=(MSRenderTarget&& o) noexcept {
  // On self-assignment destroy would free the very handles about to be copied. Otherwise the old
  // ones are freed first, since they are overwritten next.
  if (this != &o) {
    destroy();
    target = o.target;
    copy = o.copy;
    ms_pass = o.ms_pass;
    fbo = o.fbo;
    rbo = o.rbo;
    width_ = o.width_;
    height_ = o.height_;
    live_ = std::exchange(o.live_, false);
    swapped_ = o.swapped_;
  }
  return *this;
}

MSRenderTarget::~MSRenderTarget() { destroy(); }

// Clearing live_ on the way in makes a second call do nothing. A framebuffer and renderbuffer of 0
// mean the target was made without multisampling. The GL context must still be there when this
// runs.
void MSRenderTarget::destroy() {
  if (!std::exchange(live_, false)) return;
  if (fbo != 0) glDeleteFramebuffers(1, &fbo);
  if (rbo != 0) glDeleteRenderbuffers(1, &rbo);
  target.destroy();
  copy.destroy();
}

// Resolves the multisampled picture into whichever texture is `target` at the moment. Both
// rectangles are the same size, which GL requires when the source is multisampled. Drawing still
// queued in the batcher has to be flushed before the call.
void MSRenderTarget::blit() const {
  if (!ms_pass) return;
  auto& ctx = framework::get_quad_context();
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.render_pass.framebuffer(ctx));
  const auto w = static_cast<GLint>(width_), h = static_cast<GLint>(height_);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Afterwards `copy` holds the picture so far and `target` is the one to draw into.
void MSRenderTarget::swap() {
  std::swap(target, copy);
  // On the first swap the new target has not held a picture yet, so it is filled from the copy.
  // Later swaps only trade the two, and what the target then holds is the older picture.
  if (std::exchange(swapped_, true)) return;
  auto& ctx = framework::get_quad_context();
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, copy.render_pass.framebuffer(ctx));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.render_pass.framebuffer(ctx));
  const auto w = static_cast<GLint>(width_), h = static_cast<GLint>(height_);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// ---- NoteBuffer --------------------------------------------------------------------------

QuadBatch& NoteBuffer::open(std::int8_t z, std::uint32_t texture) {
  // Gives the batch that the next quad of this layer and texture goes into. `used` counts the
  // batches filled this frame; those beyond it are left from earlier frames. With 3 batches and
  // the first one full, `used` goes from 1 to 2 and nothing is allocated.
  Entry& e = entries_[Key{z, texture}];
  if (e.used == 0 || e.batches[e.used - 1].vertices.size() >= QuadBatch::OPEN_BELOW) {
    if (e.used == e.batches.size()) e.batches.emplace_back();
    ++e.used;
  }
  last_key_ = Key{z, texture};
  // Taken after emplace_back, which may move the batches. The pointer holds only until the next
  // open for the same key grows the list, or until clear.
  last_ = &e.batches[e.used - 1];
  return *last_;
}

// Empties the batches but keeps them and their memory for the next frame. last_ must be dropped,
// since it would point at a batch that no longer counts as used.
void NoteBuffer::clear() {
  for (auto& [key, e] : entries_) {
    for (std::size_t i = 0; i < e.used; ++i) {
      e.batches[i].vertices.clear();
      e.batches[i].indices.clear();
    }
    e.used = 0;
  }
  last_ = nullptr;
}

bool NoteBuffer::empty() const {
  // Keys stay in the map after clear, so the counts have to be looked at, not the map's size.
  for (const auto& [key, e] : entries_)
    if (e.used != 0) return false;
  return true;
}

// ---- Resource ----------------------------------------------------------------------------

Resource::Resource(Parts p) : ResourceParts(std::move(p)) {
  // A first ratio, taken before any window size is known; update_size may narrow it.
  const float a = config_or_info_ratio(config, info);
  camera.zoom = {1, -a};
  aspect_ratio = a;
  note_width = config.note_scale * 0.13175017f;
  judge_line_color = res_pack.info.fx_perfect_color();
  // Length in seconds: 441000 frames at 44100 per second are 10.
  track_length = static_cast<double>(music.frame_count()) / static_cast<double>(music.sample_rate());
  no_effect = config.disable_effect || no_effect;
}

// True only when the viewport changed and was usable, so calling it every frame costs one
// comparison. A minimised window is not recorded in last_vp, so coming back at the old size
// rebuilds nothing.
bool Resource::update_size(std::array<std::int32_t, 4> vp) {
  if (vp == last_vp) return false;
  // A minimised window reports a side of 0: no 0 × 0 target and no ratio of 0 / 0.
  if (vp[2] <= 0 || vp[3] <= 0) return false;
  last_vp = vp;
  // The off-screen target is left out only when there are neither effects nor multisampling to
  // need it.
  if (!(no_effect && config.sample_count == 1)) {
    // The old target is freed before the new one is made. With emplace alone both would exist for
    // a moment, as its argument is built first.
    chart_target.reset();
    chart_target.emplace(MSRenderTarget::create(static_cast<std::uint32_t>(vp[2]),
                                                static_cast<std::uint32_t>(vp[3]), config.sample_count));
  }
  float a = config_or_info_ratio(config, info);
  const float w = static_cast<float>(vp[2]), h = static_cast<float>(vp[3]);
  if (!info.force_aspect_ratio) {
    // The chart never becomes wider than the window: 1600 × 1200 with a ratio of 1.778 gives 1.333
    // and fills it. A ratio of NaN means taking the window's.
    a = std::isnan(a) ? w / h : std::min(w / h, a);
    camera.zoom.y = -a;
  }
  // The largest rectangle of ratio a that fits, centred in the viewport. 2000 × 1000 at 1.5 gives
  // 1500 × 1000 with 250 free on each side. A forced ratio of 2 in 1600 × 1200 gives 1600 × 800,
  // with 200 above and below.
  const float fw = w < a * h ? w : a * h;
  const float fh = w < a * h ? w / a : h;
  aspect_ratio = a;
  camera.viewport_rect = framework::IRect{
      vp[0] + round_i32((w - fw) * 0.5f), vp[1] + round_i32((h - fh) * 0.5f),
      support::saturating_cast<std::int32_t>(fw), support::saturating_cast<std::int32_t>(fh)};
  return true;
}

// Uses the top of the model stack, so the answer depends on the with_model scope it is called in.
Vec2 Resource::screen_to_world(Vec2 p) const { return model_stack.back().inverse().transform_point(p); }

void Resource::emit_hit_effect(float rotation, framework::Color color) {
  if (!config.particle) return;
  // The effect appears at the origin of the current model. The model stack does not contain the
  // flips that ChartModel::render puts on the batcher, so the mirror in x and the turn of y are
  // applied by hand.
  Vec2 pt = world_to_screen({0, 0});
  if (config.mods.contains(engine::config::Mods::FLIP_X)) pt.x = -pt.x;
  pt.y = -pt.y;
  const float radians = res_pack.info.hit_fx_rotate ? rotation * 0.017453292f : 0.0f;
  emitter.emit_at(pt.x, pt.y, radians, color);
}

Result<audio::Sfx> Resource::create_sfx(audio::AudioClip clip) {
  return audio.create_sfx(std::move(clip), 1024);
}

Result<audio::Music> Resource::create_music() {
  return audio.create_music(
      music, engine::music_params(config, engine::MusicRepeat::Once, static_cast<double>(config.speed)));
}

support::FrameTask<Result<std::array<engine::SharedTexture, 8>>> load_rank_icons() {
  std::array<engine::SharedTexture, 8> icons;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    auto texture = co_await asset_texture(RANK_ICON_FILES[i]);
    icons[i] = CO_TRY(std::move(texture));
  }
  co_return icons;
}

ResourceDecodes ResourceDecodes::start(const engine::config::Config& config, const ChartInfo& info,
                                       std::unique_ptr<engine::fs::FileSystem>& fs, bool player) {
  // The caller's file system moves into shared ownership and the caller gets a wrapper over it in
  // return. It can go on reading or drop the wrapper while the music job still runs.
  std::shared_ptr<engine::fs::FileSystem> shared(std::move(fs));
  fs = std::make_unique<SharedSource>(shared);
  ResourceDecodes out{support::start_on_workers(ResourcePack::read_files_at(config.res_pack_path)),
                      support::start_on_workers(read_music(std::move(shared), info.music)),
                      {}};
  // The list has a fixed order: rank icons, mod icons, the player picture if asked for, then the
  // HUD icons. Resource::create takes them by position, so both places must change together.
  out.icons.reserve(RANK_ICON_FILES.size() + MOD_ICON_FILES.size() + 5);
  for (const char* file : RANK_ICON_FILES) out.icons.push_back(start_asset_image(file));
  for (const char* file : MOD_ICON_FILES) out.icons.push_back(start_asset_image(file));
  if (player) out.icons.push_back(start_asset_image("player.jpg"));
  for (const char* file : kHudIcons) out.icons.push_back(start_asset_image(file));
  return out;
}

support::FrameTask<Result<Resource>> Resource::create(engine::config::Config config, ChartInfo info,
                                                      std::unique_ptr<engine::fs::FileSystem> fs,
                                                      std::optional<engine::SharedTexture> player,
                                                      engine::SharedTexture background,
                                                      engine::SharedTexture illustration, bool no_effect,
                                                      std::shared_ptr<audio::Host> host) {
  // Must come before the moves below, as it reads config and info. The player picture is requested
  // only when none was passed in.
  auto decodes = ResourceDecodes::start(config, info, fs, !player.has_value());
  // The music job holds its own reference, so the file system lives until that is done.
  fs.reset();
  co_return co_await create(std::move(decodes), std::move(config), std::move(info), std::move(player),
                            std::move(background), std::move(illustration), no_effect, std::move(host));
}

support::FrameTask<Result<Resource>> Resource::create(ResourceDecodes decodes, engine::config::Config config,
                                                      ChartInfo info,
                                                      std::optional<engine::SharedTexture> player,
                                                      engine::SharedTexture background,
                                                      engine::SharedTexture illustration, bool no_effect,
                                                      std::shared_ptr<audio::Host> host) {
  // Waited for in the order the parts were loaded in one after another, so a failure is
  // the one that order meets first.
  auto pack_files = co_await std::move(decodes.pack);
  if (!pack_files)
    co_return std::unexpected(std::move(pack_files.error()).context("Failed to load resource pack"));
  auto pack_result = co_await ResourcePack::finish(std::move(*pack_files));
  if (!pack_result)
    co_return std::unexpected(std::move(pack_result.error()).context("Failed to load resource pack"));
  ResourcePack pack = std::move(*pack_result);

  auto audio_result = engine::create_audio_manager(config, std::move(host));
  audio::AudioManager audio = CO_TRY(std::move(audio_result));

  auto decoded = co_await std::move(decodes.music);
  audio::AudioClip music = CO_TRY(std::move(decoded));

  auto click = audio.create_sfx(pack.sfx_click, 1024);
  audio::Sfx sfx_click = CO_TRY(std::move(click));
  auto drag = audio.create_sfx(pack.sfx_drag, 1024);
  audio::Sfx sfx_drag = CO_TRY(std::move(drag));
  auto flick = audio.create_sfx(pack.sfx_flick, 1024);
  audio::Sfx sfx_flick = CO_TRY(std::move(flick));

  auto emitter_result = ParticleEmitter::create(pack, config.note_scale, pack.info.hide_particles);
  ParticleEmitter emitter = CO_TRY(std::move(emitter_result));

  framework::set_drawcall_capacity(256, 384);

  std::size_t next_icon = 0;
  // Each call takes the next job in the list. The coroutine reaches next_icon and decodes through
  // this lambda's captures, so every call is awaited before the next one starts.
  auto icon = [&]() -> support::FrameTask<Result<engine::SharedTexture>> {
    auto image = co_await std::move(decodes.icons[next_icon++]);
    const auto& decoded_image = CO_TRY(image);
    co_return engine::SharedTexture::from_image(decoded_image);
  };
  std::array<engine::SharedTexture, 8> rank_icons;
  for (auto& slot : rank_icons) {
    auto texture = co_await icon();
    slot = CO_TRY(std::move(texture));
  }
  std::array<engine::SharedTexture, 7> mod_icons;
  for (auto& slot : mod_icons) {
    auto texture = co_await icon();
    slot = CO_TRY(std::move(texture));
  }
  // Tells from the count whether a player picture was started. After 15 icons, a list of 20
  // exceeds 15 + 4 and has one, a list of 19 does not.
  const bool player_started = decodes.icons.size() > next_icon + kHudIcons.size();
  engine::SharedTexture player_texture;
  if (player_started) {
    // Awaited even when a picture was passed in, because skipping it would shift the HUD icons by
    // one. The passed picture still wins.
    auto texture = co_await icon();
    player_texture = CO_TRY(std::move(texture));
    if (player) player_texture = std::move(*player);
  } else if (player) {
    player_texture = std::move(*player);
  } else {
    auto texture = co_await asset_texture("player.jpg");
    player_texture = CO_TRY(std::move(texture));
  }
  std::array<engine::SharedTexture, 4> icons;
  for (auto& slot : icons) {
    auto texture = co_await icon();
    slot = CO_TRY(std::move(texture));
  }
  icons[1].with_mipmap();
  icons[3].with_mipmap();

  // Everything is moved out only here, after the emitter and the sounds have been made from the
  // pack and the configuration.
  Parts parts{std::move(config),
              std::move(info),
              std::move(background),
              std::move(illustration),
              std::move(rank_icons),
              std::move(mod_icons),
              std::move(pack),
              std::move(player_texture),
              icons[0],
              icons[1],
              icons[2],
              icons[3],
              std::move(emitter),
              std::move(audio),
              std::move(music),
              std::move(sfx_click),
              std::move(sfx_drag),
              std::move(sfx_flick),
              no_effect};
  co_return Resource(std::move(parts));
}

}  // namespace chart::core
