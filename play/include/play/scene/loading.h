#pragma once
// The screen shown while a chart is prepared for play: a card with the illustration and the
// chart's names over a blurred copy of it, a tip and a spinner, while the game scene is
// built one poll per frame. Window thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "play/scene/game.h"
#include "play/scene/scene.h"
#include "framework/image.h"
#include "support/frame_task.h"

namespace play::scene {

// The work of load_illustration that needs no GL: decoded picture, blurred copy (RGBA,
// alpha 255) and dominant colour.
struct IllustrationPixels {
  framework::Image image;
  framework::Image blurred;
  std::array<float, 4> color{1, 1, 1, 1};
};

// The built-in list of loading tips, each a line of its own.
const std::vector<std::string>& loading_tips();

// "[!:123:Name]" references to a user show as the name alone.
std::string strip_charter_markup(std::string_view charter);

// Whether text over this colour reads better in black.
bool is_light_color(const std::array<float, 4>& color);

// Median-cut palette of at most `max_colors` colours over every `step`-th pixel of packed
// RGB, the most populous colour first. Empty for a picture without pixels.
std::vector<std::array<std::uint8_t, 3>> median_cut_palette(std::span<const std::uint8_t> rgb,
                                                            std::size_t max_colors, std::size_t step);

// Approximate Gaussian blur of packed RGB in place: three box blurs in each direction, each
// pass shared out on at most `workers` threads (the same bytes for any number).
void blur_rgb(std::vector<std::uint8_t>& rgb, std::size_t width, std::size_t height, std::size_t radius,
              std::size_t workers = 1);

// Decodes the picture, takes its dominant colour and blurs it (radius 50). Heavy: run it
// on a worker.
support::Result<IllustrationPixels> prepare_illustration(std::span<const std::uint8_t> bytes);

// Reads `path` through the chart's file system, prepares it on the blocking pool and
// uploads both textures in the poll that finds it done.
support::FrameTask<support::Result<Illustration>> load_illustration(engine::fs::FileSystem& fs,
                                                                    std::string path);

// The picture shown when a chart's own cannot be loaded. The application installs the
// built-in one at start-up; until then a plain placeholder stands in.
void set_default_illustration(engine::SharedTexture texture);
engine::SharedTexture default_illustration();

// What the loading scene polls: the construction of the scene that plays the chart.
using PlaySceneTask = support::FrameTask<support::Result<std::unique_ptr<Scene>>>;
// Starts that construction from the play's request (its chart description with the tip
// filled in) and the illustration's textures.
using PlaySceneFactory = std::function<PlaySceneTask(PlayRequest request, engine::SharedTexture background,
                                                     engine::SharedTexture illustration)>;

// The factory that builds the game scene (`GameScene::create`).
play::scene::PlaySceneFactory game_scene_factory();

class LoadingScene final : public Scene {
 public:
  // Never fails: an illustration that cannot be loaded is replaced by the default one. The
  // request goes on to the factory, by default the game scene's.
  static support::FrameTask<std::unique_ptr<LoadingScene>> create(
      PlayRequest request, play::scene::PlaySceneFactory factory = play::scene::game_scene_factory());

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager& clock) override;
  support::Result<void> resume(engine::TimeManager& clock) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  NextScene next_scene(engine::TimeManager& clock) override;

  const chart::ChartInfo& info() const { return info_; }
  const std::string& charter() const { return charter_; }
  bool light() const { return light_; }
  float finish_time() const { return finish_time_; }

 private:
  LoadingScene() = default;

  std::optional<NextScene> next_;
  chart::ChartInfo info_;
  std::string charter_;
  std::optional<framework::RenderTarget> target_;
  engine::SharedTexture background_;
  engine::SharedTexture illustration_;
  std::optional<PlaySceneTask> future_;
  std::array<float, 4> color_{1, 1, 1, 1};
  float finish_time_ = 0;
  bool light_ = false;
};

}  // namespace play::scene
