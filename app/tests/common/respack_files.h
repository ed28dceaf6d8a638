#pragma once
// Small resource packs on disk for the pack and calibration page tests: every file the
// pack loader reads, tiny, with an info.yml of the test's choosing; the calibration
// sounds; and the audio output on the null back end.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "audio/backend/dummy.h"
#include "audio/manager.h"
#include "chart/testing/draw_harness.h"
#include "engine/config.h"
#include "engine/fs.h"
#include "framework/context.h"
#include "support/testing/temp_dir.h"

namespace packtest {

inline void put(const std::filesystem::path& p, const engine::fs::Bytes& b) {
  std::filesystem::create_directories(p.parent_path());
  support::testing::write_file(p, std::string(b.begin(), b.end()));
}

inline std::string info_yml(const std::string& name, const std::optional<std::string>& author = "tests") {
  std::string text = fmt::format("name: {}\n", name);
  if (author) text += fmt::format("author: {}\ndescription: about {}\n", *author, name);
  text += "hitFx: [4, 2]\nholdAtlas: [10, 10]\nholdAtlasMH: [10, 10]\n";
  return text;
}

// A whole pack in `dir`; the click image is `click_w` pixels wide, so tests can tell
// packs apart by it.
inline void write_pack(const std::filesystem::path& dir, const std::string& yml, std::uint16_t click_w = 8) {
  using drawtest::png_of_size;
  put(dir / "click.png", png_of_size(click_w, 4));
  put(dir / "click_mh.png", png_of_size(click_w, 4));
  for (const char* n : {"flick", "drag"}) {
    put(dir / (std::string(n) + ".png"), png_of_size(8, 4));
    put(dir / (std::string(n) + "_mh.png"), png_of_size(8, 4));
  }
  put(dir / "hold.png", png_of_size(8, 30));
  put(dir / "hold_mh.png", png_of_size(8, 30));
  put(dir / "hit_fx.png", drawtest::png(framework::Image::gen_image_color(32, 16, framework::WHITE)));
  put(dir / "info.yml", drawtest::bytes_of(yml));
  const auto sound = drawtest::wav(480);
  for (const char* f : {"click.ogg", "drag.ogg", "flick.ogg", "ending.ogg"}) put(dir / f, sound);
}

// An assets folder with the built-in pack ("Built-in", click 8 px wide) and the two
// calibration sounds; both asset readers point at it while the scope lives. Made after
// the framework context (the framework's reader is part of it).
class AssetsScope {
 public:
  AssetsScope() {
    write_pack(dir.path() / "respack", info_yml("Built-in"));
    put(dir.path() / "cali.ogg", drawtest::wav(48000 * 2));
    put(dir.path() / "cali_hit.ogg", drawtest::wav(480));
    previous_ = engine::fs::assets_folder();
    engine::fs::set_assets_folder(dir.path());
    framework::set_assets_folder(dir.path().string());
  }
  ~AssetsScope() { engine::fs::set_assets_folder(previous_); }
  AssetsScope(const AssetsScope&) = delete;
  AssetsScope& operator=(const AssetsScope&) = delete;

  support::testing::TempDir dir;

 private:
  std::filesystem::path previous_;
};

inline support::Result<audio::AudioManager> dummy_audio(const engine::config::Config&) {
  return audio::AudioManager::create(std::make_unique<audio::DummyBackend>());
}

}  // namespace packtest
