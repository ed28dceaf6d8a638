#pragma once
// A stand-in song scene that starts the play routine and pushes what it yields, and the
// road harness's chart written below the charts folder as a downloaded online chart.

#include <filesystem>
#include <optional>
#include <string>

#include "service/paths.h"
#include "app/scene/song/play.h"
#include "play/testing/road.h"
#include "support/testing/temp_dir.h"

namespace songtest {

// What the song scene would be: it starts the play routine and pushes what it yields.
class PlayStandIn final : public play::scene::Scene {
 public:
  explicit PlayStandIn(tarvo::scene::PlayFuture future) : future_(std::move(future)) {}
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override {
    if (future_.valid() && !future_.done() && future_.poll()) {
      auto next = future_.take_result();
      if (!next) return std::unexpected(std::move(next).error());
      next_ = play::scene::NextScene{play::scene::next::Push{std::move(*next)}};
    }
    return {};
  }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override {
    if (!next_) return play::scene::next::None{};
    auto out = std::move(*next_);
    next_.reset();
    return out;
  }

 private:
  tarvo::scene::PlayFuture future_;
  std::optional<play::scene::NextScene> next_;
};

// The road's chart in "data/charts/`local_path`" with an "info.yml" carrying the service's
// id; returns the chart file's bytes.
inline std::string write_road_chart(const std::string& local_path, int id) {
  chart::ChartInfo info;
  auto files = roadtest::chart_folder(info);
  const auto dir = std::filesystem::path(*tarvo::charts_dir()) / local_path;
  std::filesystem::create_directories(dir);
  for (const auto& [name, bytes] : files->files)
    support::testing::write_file(dir / name, std::string(bytes.begin(), bytes.end()));
  support::testing::write_file(dir / "info.yml", "id: " + std::to_string(id) +
                                                     "\nname: Road\nlevel: IN Lv.3\nchart: chart.pec\n"
                                                     "music: song.wav\nillustration: bg.png\ntip: road\n");
  const auto& chart = files->files.at("chart.pec");
  return std::string(chart.begin(), chart.end());
}

}  // namespace songtest
