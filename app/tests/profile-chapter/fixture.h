#pragma once
// What the profile, chapter and collections tests share: English texts, textures without
// GL objects, button centres, a picture with one sharp edge, and a song-scene opener that
// records what it was asked.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/charts_view.h"
#include "app/icons.h"
#include "app/scene/main.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "framework/context.h"
#include "framework/file.h"
#include "framework/image.h"
#include "service/testing/fake_service.h"
#include "l10n/global.h"
#include "ui/buttons.h"

namespace pc_test {

// An answer that closes its connection, so that the fake stops at once at the end.
inline tarvo::testing::FakeAnswer closing(int status, std::string body,
                                          std::string type = "application/json") {
  return {status, std::move(body), std::move(type), {{"Connection", "close"}}};
}

// Both asset readers (the frame loop's and the runtime's) on `folder` for the life of
// the scope.
class AssetsAt {
 public:
  explicit AssetsAt(const std::string& folder)
      : frame_(framework::current_assets_folder()), runtime_(engine::fs::assets_folder()) {
    framework::set_assets_folder(folder);
    engine::fs::set_assets_folder(folder);
  }
  ~AssetsAt() {
    framework::set_assets_folder(frame_.value_or(""));
    engine::fs::set_assets_folder(runtime_);
  }
  AssetsAt(const AssetsAt&) = delete;
  AssetsAt& operator=(const AssetsAt&) = delete;

 private:
  std::optional<std::string> frame_;
  std::filesystem::path runtime_;
};

// A 200 × 40 JPEG at `path`, black on its left half and white on its right: a blur shows
// as grey on both sides of the edge.
inline void write_edge_picture(const std::filesystem::path& path) {
  framework::Image image = framework::Image::gen_image_color(200, 40, framework::Color{0, 0, 0, 1});
  for (std::size_t y = 0; y < image.height; ++y)
    for (std::size_t x = image.width / 2; x < image.width; ++x)
      for (std::size_t c = 0; c < 3; ++c) image.bytes[(y * image.width + x) * 4 + c] = 255;
  auto jpeg = framework::encode_jpeg(image, 95);
  ASSERT_TRUE(jpeg) << jpeg.error().one_line();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
}

inline void use_english() { l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US")); }

// A texture handle without a GL object.
inline engine::SharedTexture fake_texture(std::uint32_t id) {
  framework::Texture2D t = framework::Texture2D::empty();
  t.raw.texture = id;
  return engine::SharedTexture::unowned(t);
}

inline std::array<engine::SharedTexture, 8> fake_ranks() {
  std::array<engine::SharedTexture, 8> out;
  for (std::uint32_t i = 0; i < out.size(); ++i) out[i] = fake_texture(200 + i);
  return out;
}

inline tarvo::icons::SharedIcons fake_icons() {
  auto icons = std::make_shared<tarvo::icons::Icons>();
  std::uint32_t n = 100;
  for (auto* t : {&icons->icon, &icons->back, &icons->user}) *t = fake_texture(n++);
  return icons;
}

inline framework::Vec2 centre(const ui::RectButton& b) {
  const auto& q = *b.quad;
  return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
}

// A song scene stand-in that pops itself when asked.
class PoppingScene final : public play::scene::Scene {
 public:
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override {
    if (!pop) return play::scene::next::None{};
    pop = false;
    return play::scene::next::Pop{};
  }
  bool pop = false;
};

class RecordingSongs final : public tarvo::scene::SongSceneOpener {
 public:
  struct Opened {
    tarvo::charts_view::ChartEntry entry;
    std::optional<std::string> path;
    std::int32_t mods = 0;
  };
  std::unique_ptr<play::scene::Scene> open(tarvo::charts_view::ChartEntry entry,
                                           std::optional<std::string> path,
                                           engine::config::Mods mods) override {
    opened.push_back({std::move(entry), std::move(path), mods.bits});
    auto scene = std::make_unique<PoppingScene>();
    last = scene.get();
    return scene;
  }
  std::vector<Opened> opened;
  PoppingScene* last = nullptr;
};

}  // namespace pc_test
