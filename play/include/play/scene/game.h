#pragma once
// The play screen: a chart with its resources, judge and music, driven from the intro through
// the lead-in and the play to the outro, after which the results scene is handed over.
// Built by a frame-polled routine that the loading scene polls; window thread only.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "audio/backend/host.h"
#include "audio/clip.h"
#include "audio/music.h"
#include "engine/config.h"
#include "chart/core/chart.h"
#include "chart/core/effect.h"
#include "chart/core/note.h"
#include "chart/core/resource.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "play/judge/judge.h"
#include "play/scene/ending.h"
#include "play/scene/offset_overlay.h"
#include "play/scene/scene.h"
#include "ui/buttons.h"
#include "support/error.h"
#include "support/frame_task.h"

namespace play::scene {

enum class GameMode : std::uint8_t {
  Normal = 0,
  TweakOffset = 1,
  Exercise = 2,
  SingleAttempt = 3,
  Watch = 4
};
enum class GameState : std::uint8_t { Starting = 0, BeforeMusic = 1, Playing = 2, Ending = 3 };

// What the record callback receives and what leaving a counted play hands back.
struct PlayRecord {
  std::uint32_t score = 0;
  float accuracy = 0.0f;
  bool full_combo = false;
  bool operator==(const PlayRecord&) const = default;
};

// The signed-in player.
struct PlayerInfo {
  std::optional<engine::SharedTexture> avatar;
  std::int32_t id = 0;
  float rks = 0.0f;
  std::uint32_t best_score = 0;
};

using RecordFn = std::function<support::Result<void>(const PlayRecord&)>;
using UpdateFn = std::function<void(double chart_time, chart::core::Resource&, judge::Judge&)>;
// The upload starter of the song scene, handed on to the results scene (empty: none).
using UploadFn = UploadStarter;
// Builds the results scene; by default `EndingScene::create`.
using EndingFactory = std::function<support::Result<std::unique_ptr<Scene>>(EndingInputs)>;

// What the game scene needs beyond its arguments; tests swap the parts that reach the
// machine (the audio output, the input poller, the results scene).
struct GameEnv {
  std::shared_ptr<audio::Host> audio_host;
  bool judge_poller = true;
  EndingFactory make_ending;
};

// The textures and dominant colour of a chart's illustration.
struct Illustration {
  engine::SharedTexture illustration;
  engine::SharedTexture background;
  std::array<float, 4> color{1, 1, 1, 1};
};

// Everything a play starts from, filled by whoever starts it (the song scene, the
// multiplayer hand-off, tests) and handed unchanged through the loading scene to the game
// scene.
struct PlayRequest {
  std::optional<PlayerInfo> player{};
  chart::ChartInfo info{};
  engine::config::Config config{};
  std::unique_ptr<engine::fs::FileSystem> fs{};  // the chart's folder
  GameMode mode = GameMode::Normal;
  UploadFn upload_fn{};
  UpdateFn update_fn{};
  RecordFn record_fn{};
  // The illustration the caller already has; the loading scene loads it from `fs` otherwise.
  std::optional<Illustration> preloaded{};
  GameEnv env{};
  // The music, pack and icon decodes, when the loading scene started them while it read the
  // illustration; the game scene starts them itself otherwise.
  std::optional<chart::core::ResourceDecodes> decodes{};
};

// The built-in screen effects, GLSL ES 1.00 fragments.
extern const std::string_view FXAA_SHADER;
extern const std::string_view RAINBOW_SHADER;

// The play modifiers on a loaded chart, in their order: no shader, global effects taken
// out (returned), FXAA, the speed-up, the rainbow. The settings copy takes the speed-up.
std::vector<chart::core::Effect> apply_mods(chart::core::ChartModel& chart, engine::config::Config& config);

// Whether a play of this mode under these settings is counted: recorded as a best and
// uploaded. Not Watch, no unrated mod (autoplay among them), speed 0.999 or more.
bool counted_play(GameMode mode, const engine::config::Config& config);

// The upload payload of a finished play: our play-record bytes for a counted play (not
// Watch, no unrated mod, full speed) of a chart the service knows (`info.id`); none for
// every other play.
std::optional<std::string> upload_payload(GameMode mode, const engine::config::Config& config,
                                          const chart::ChartInfo& info, const judge::PlayResult& result,
                                          std::span<const std::uint8_t> chart_bytes);

// The play score of a judge's counts: 1000000 when every note is Perfect.
PlayRecord play_record(const judge::PlayResult& result);

class GameScene final : public Scene {
 public:
  // The request's illustration is not read: the two textures are what the loading scene
  // made of it.
  static support::FrameTask<support::Result<std::unique_ptr<GameScene>>> create(
      PlayRequest request, engine::SharedTexture background, engine::SharedTexture illustration);

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager& clock) override;
  support::Result<void> resume(engine::TimeManager& clock) override;
  support::Result<void> on_result(engine::TimeManager& clock, std::any result) override;
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  NextScene next_scene(engine::TimeManager& clock) override;

  support::Result<void> reset(engine::TimeManager& clock);
  // Where the chart's time 0 lies on the music's: the chart's own offset, the setting's and
  // the description's, as one f32 sum in that order. Every place that needs it (the notes,
  // the exercise range's start, the timeline) calls this, so all agree to the bit.
  float offset() const;

  // The record; fields named as the play's own parts.
  chart::core::ChartModel chart;
  std::optional<PlayerInfo> player;
  ui::RectButton exercise_start_button;
  ui::RectButton exercise_end_button;
  std::optional<double> resume_countdown;
  chart::core::Resource res;
  audio::Music music;
  std::optional<NextScene> pending_next;
  judge::Judge judge;
  engine::fs::Bytes chart_bytes;
  std::vector<chart::core::Effect> effects;
  std::vector<chart::core::BadNote> bad_notes;
  std::vector<std::pair<float, float>> touch_points;
  double exercise_start = 0.0;
  double exercise_end = 0.0;
  double last_update_time = 0.0;
  UploadFn upload_fn;
  UpdateFn update_fn;
  RecordFn record_fn;
  double frame_time_sum = 0.0;
  double last_frame_time = 0.0;
  std::optional<PlayRecord> best_result;
  float info_offset = 0.0f;
  float last_pause_tap = -std::numeric_limits<float>::infinity();
  std::uint32_t frame_count = 0;
  bool should_exit = false;
  bool pause_first_time = false;
  bool game_over = false;
  // The results of this play were counted (or, for a play that is not counted, passed
  // over): the record callback runs once per play, however often the hand-over is tried.
  bool recorded = false;
  // The hand-over failed once: it is not tried again and the scene leaves as Q does.
  bool ending_failed = false;
  chart::ChartFormat format = chart::ChartFormat::Rpe;
  GameState state = GameState::Starting;
  GameMode mode = GameMode::Normal;
  EndingFactory make_ending;
  std::shared_ptr<audio::Host> audio_host;

  // Pause menu and exercise controls: the timeline marker being dragged (-1 range start,
  // 1 range end, 0 current time) and the id of the touch dragging it.
  std::optional<std::pair<std::int8_t, std::uint64_t>> exercise_drag;

  // The offset panel of TweakOffset: its plot, its analysis and the worker's result slot.
  OffsetOverlay tweak_offset;

  // The record from its parts, every other field at its initial value.
  GameScene(chart::core::ChartModel chart, chart::core::Resource res, audio::Music music, judge::Judge judge);

 private:
  support::Result<void> state_machine(engine::TimeManager& clock, double& t, float offset);
  support::Result<void> hand_over();
  support::Result<void> keys(engine::TimeManager& clock);
  void exercise_input(float offset);
};

// The off-screen target's sample count for this context: at most GL_MAX_SAMPLES, and 1 where
// multisampled renderbuffers are missing (warned about once).
std::uint32_t usable_sample_count(std::uint32_t asked);

}  // namespace play::scene
