// The upload payload the game scene hands to the results scene: which plays give one, and
// its bytes for a fixed result.

#include <gtest/gtest.h>

#include <string>

#include "play/scene/game.h"

namespace {

using engine::config::Mods;
using play::scene::GameMode;

TEST(UploadPayload, OnlyCountedPlaysOfServiceChartsGiveOne) {
  play::judge::PlayResult result;
  // Ten notes in all: eight in the first grade and two in the second. Those two are split below
  // into one early and one late.
  result.counts = {8, 2, 0, 0};
  result.early = {0, 1, 0, 0};
  result.late = {0, 1, 0, 0};
  result.num_of_notes = 10;
  result.max_combo = 10;
  const std::string chart = "chart bytes";
  // The span only views the string, which must stay alive and unchanged while payloads are made.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(chart.data()),
                                            chart.size());

  struct Row {
    const char* what;
    GameMode mode;
    std::int32_t mods;
    float speed;
    std::optional<std::int32_t> id;
    bool gives;
  };
  // Each refused row breaks one condition of a counted play. Flipping is allowed, and 0.998 shows
  // that a speed close to 1 is not rounded up to it.
  const Row rows[] = {
      {"counted, with an id", GameMode::Normal, Mods::FLIP_X, 1.0f, 12, true},
      {"a room play", GameMode::SingleAttempt, 0, 1.0f, 12, true},
      {"counted, no id", GameMode::Normal, 0, 1.0f, std::nullopt, false},
      {"autoplay", GameMode::Normal, Mods::AUTOPLAY, 1.0f, 12, false},
      {"no shader", GameMode::Normal, Mods::NO_SHADER, 1.0f, 12, false},
      {"slowed down", GameMode::Normal, 0, 0.9f, 12, false},
      {"just under full speed", GameMode::Normal, 0, 0.998f, 12, false},
      {"watching", GameMode::Watch, 0, 1.0f, 12, false},
  };
  for (const auto& r : rows) {
    engine::config::Config config;
    config.mods.bits = r.mods;
    config.speed = r.speed;
    chart::ChartInfo info;
    info.id = r.id;
    const auto payload = play::scene::upload_payload(r.mode, config, info, result, bytes);
    EXPECT_EQ(payload.has_value(), r.gives) << r.what;
  }

  engine::config::Config config;
  config.mods.bits = Mods::FLIP_X;
  chart::ChartInfo info;
  info.id = 12;
  // The text is compared byte for byte, so key order and number format count. The two second-grade
  // notes weigh 0.65: (8 + 2 * 0.65) / 10 = 0.93. The score is 900000 * 0.93 = 837000 plus 100000
  // for the full combo, 937000. A missing payload shows up as "none".
  EXPECT_EQ(
      play::scene::upload_payload(GameMode::Normal, config, info, result, bytes).value_or("none"),
      std::string(R"({"score":937000,"accuracy":0.93,"fullCombo":true,"counts":[8,2,0,0],"early":[0,1,0,0],)"
                  R"("late":[0,1,0,0],"maxCombo":10,"mods":2,"speed":1.0,)"
                  R"("chartSha256":"0d732dd072483129a9a4f00e43e1f9b3f17d31ae12ceca4fdd8d9fd74e839a67"})"));
}

}  // namespace
