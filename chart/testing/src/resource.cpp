/*
 * Builds a core::Resource for tests out of bare texture handles, silent clips and a headless
 * emitter. test_resource fills in a pack and a null audio back end where the caller gives none,
 * makes the sounds and the emitter from the pack, then moves everything into one Parts value.
 */
#include "chart/testing/resource.h"

#include "audio/backend/dummy.h"
#include "support/error.h"

namespace chart::testing {

namespace {
audio::AudioClip silence(std::size_t frames) {
  // At 48000 frames a second, 480 frames last 10 ms, 4800 last 100 ms and 48000 last one second.
  return audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(frames), 48000);
}
}  // namespace

engine::SharedTexture fake_texture(std::uint32_t id, std::uint32_t width, std::uint32_t height) {
  return engine::SharedTexture::unowned(
      framework::Texture2D{window::Texture{id, width, height, window::TextureFormat::RGBA8}});
}

core::ResPackInfo test_pack_info() {
  core::ResPackInfo info;
  info.name = "test pack";
  info.author = "tests";
  info.hit_fx = {4, 2};
  info.hold_atlas = {10, 10};
  info.hold_atlas_mh = {10, 10};
  return info;
}

core::ResourcePack test_pack(core::ResPackInfo info) {
  // Texture ids count up from the base, so bases 100 and 110 give the two skins separate ids and a
  // test can tell which one was drawn.
  auto skin = [](std::uint32_t base, std::array<std::uint16_t, 2> atlas) {
    return core::NoteSkin{chart::testing::fake_texture(base + 1, 256, 64),
                          fake_texture(base + 2, 256, 512),
                          fake_texture(base + 3, 256, 64),
                          fake_texture(base + 4, 256, 64),
                          std::nullopt,
                          atlas};
  };
  // Both skins read their atlas from info, so they must be built before info is moved into the
  // pack below.
  core::NoteSkin plain = skin(100, info.hold_atlas);
  core::NoteSkin mh = skin(110, info.hold_atlas_mh);
  return core::ResourcePack{
      std::move(info), std::move(plain), std::move(mh), silence(480),
      silence(480),    silence(480),     silence(4800), chart::testing::fake_texture(120, 1024, 512)};
}

core::Resource test_resource(engine::config::Config config, ChartInfo info,
                             std::optional<core::ResourcePack> pack,
                             std::unique_ptr<audio::Backend> backend) {
  core::ResourcePack p = pack ? std::move(*pack) : test_pack();
  if (!backend) backend = std::make_unique<audio::DummyBackend>();
  auto manager = support::must(audio::AudioManager::create(std::move(backend)), "audio back end");
  audio::AudioClip music = silence(48000);
  // The sounds and the emitter are made while p and config are still whole; both are moved into
  // parts further down.
  auto click = support::must(manager.create_sfx(p.sfx_click, 1024), "click sound");
  auto drag = support::must(manager.create_sfx(p.sfx_drag, 1024), "drag sound");
  auto flick = support::must(manager.create_sfx(p.sfx_flick, 1024), "flick sound");
  core::ParticleEmitter emitter =
      core::ParticleEmitter::headless(p, config.note_scale, p.info.hide_particles);
  std::array<engine::SharedTexture, 8> ranks;
  // Ranks take ids 200 to 207 and mods 210 to 216. More than ten ranks would run into the ids of
  // the mods.
  for (std::uint32_t i = 0; i < ranks.size(); ++i) ranks[i] = chart::testing::fake_texture(200 + i, 64, 64);
  std::array<engine::SharedTexture, 7> mods;
  for (std::uint32_t i = 0; i < mods.size(); ++i) mods[i] = chart::testing::fake_texture(210 + i, 64, 64);
  // The values are given by position, so their order must follow the fields of Parts. Several
  // neighbours share a type, and swapping two of those would still compile.
  core::Resource::Parts parts{std::move(config),
                              std::move(info),
                              chart::testing::fake_texture(301, 1920, 1080),
                              fake_texture(302, 1920, 1080),
                              std::move(ranks),
                              std::move(mods),
                              std::move(p),
                              fake_texture(303, 128, 128),
                              fake_texture(304, 64, 64),
                              fake_texture(305, 64, 64),
                              fake_texture(306, 64, 64),
                              fake_texture(307, 64, 64),
                              std::move(emitter),
                              std::move(manager),
                              std::move(music),
                              std::move(click),
                              std::move(drag),
                              std::move(flick),
                              false};
  return core::Resource(std::move(parts));
}

}  // namespace chart::testing
