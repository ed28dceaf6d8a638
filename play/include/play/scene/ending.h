#pragma once
// The results screen of one play, and drawing helpers the play screens share: a cropped
// texture, the darkened full-screen background and a soft rect shadow. Window thread only.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "audio/clip.h"
#include "audio/backend/host.h"
#include "audio/manager.h"
#include "audio/music.h"
#include "engine/config.h"
#include "engine/ext/shared_texture.h"
#include "chart/info.h"
#include "play/judge/judge.h"
#include "ui/message.h"
#include "play/scene/scene.h"
#include "ui/buttons.h"
#include "support/record.h"
#include "support/task.h"

namespace play::scene {

enum class CropMode : std::uint8_t { Cover = 0, Fit = 1, Stretch = 2 };

// The part of a texture of tw × th pixels drawn into a rect of rw × rh for `mode`; none
// for Stretch (the whole texture).
std::optional<framework::Rect> crop_source(float tw, float th, float rw, float rh, CropMode mode);
void draw_texture_cropped(const framework::Texture2D& texture, framework::Rect rect, CropMode mode);
// The texture over the whole drawing area (cover crop), darkened.
void draw_background(const framework::Texture2D& texture);
// A band fading from black (alpha) at the rect's edges to nothing `spread` outside it.
void draw_rect_shadow(framework::Rect rect, float spread, float alpha);

// What an upload of a play record reports.
struct UploadOutcome {
  std::optional<float> new_rks;
  std::uint32_t improvement = 0;
  std::uint32_t unused = 0;
  bool new_best = false;
};
// The play-record bytes of a counted play: compact JSON of this record, keys in this order.
struct UploadRecord {
  std::uint32_t score = 0;
  float accuracy = 0.0f;
  bool full_combo = false;
  std::array<std::uint32_t, 4> counts{};  // Perfect, Good, Bad, Miss
  std::array<std::uint32_t, 4> early{};
  std::array<std::uint32_t, 4> late{};
  std::uint32_t max_combo = 0;
  std::int32_t mods = 0;
  float speed = 1.0f;
  std::string chart_sha256;  // lower-case hex digest of the chart file's bytes

  bool operator==(const UploadRecord&) const = default;
  static constexpr auto fields() {
    using S = UploadRecord;
    using support::required;
    return support::record("UploadRecord", required("score", &S::score), required("accuracy", &S::accuracy),
                           required("fullCombo", &S::full_combo), required("counts", &S::counts),
                           required("early", &S::early), required("late", &S::late),
                           required("maxCombo", &S::max_combo), required("mods", &S::mods),
                           required("speed", &S::speed), required("chartSha256", &S::chart_sha256));
  }
};
using UploadTask = support::Task<support::Result<UploadOutcome>>;
// Starts the upload of a record payload.
using UploadStarter = std::function<std::shared_ptr<UploadTask>(std::string payload)>;

enum class ExitChoice : std::uint8_t { None = 0, Retry = 1, Proceed = 2 };

// Rank icon indices, in the order of the icon list.
enum class Rank : std::uint8_t { F = 0, C = 1, B = 2, A = 3, S = 4, V = 5, FC = 6, Phi = 7 };
// The rank of a score, the one table of thresholds for every screen that shows a rank:
// F below 700000, then C, B, A and S from 700000, 820000, 880000 and 920000; from 960000
// V, or FC with a full combo; AP (Phi) for 1000000.
Rank rank_of(std::uint32_t score, bool full_combo);
// A play's rank: a full combo is a combo of every note.
inline Rank rank_of(std::uint32_t score, std::uint32_t max_combo, std::uint32_t note_count) {
  return rank_of(score, max_combo == note_count);
}

// "+001234": the sign always shown, seven characters in all.
std::string format_improvement(std::int64_t improvement);
// The status line under the header: unrated and speed marks and the ghosting warning.
std::string status_line(bool autoplay, bool rated, bool use_keyboard, float speed, bool ghost_warning,
                        std::uint32_t ghost_count);
// The mod icons shown for the mods bits, in drawing order.
std::vector<std::size_t> mod_icon_indices(std::uint32_t mods);
// Whether the info block is drawn yet at scene time t for aspect a.
bool info_block_visible(float t, float a);

// Where the results lie on a screen `aspect` high, t seconds into the scene: the rank
// badge (it settles by 2.4 s), the proceed button, and the top-left corner of the score's
// seven digits.
framework::Rect rank_badge_rect(float t, float aspect);
framework::Rect proceed_button_rect(float aspect);
framework::Vec2 score_origin(float aspect);

// Everything the results scene is built from.
struct EndingInputs {
  engine::SharedTexture background;
  engine::SharedTexture illustration;
  engine::SharedTexture avatar;
  std::array<engine::SharedTexture, 8> rank_icons;
  engine::SharedTexture retry_icon;
  engine::SharedTexture proceed_icon;
  std::array<engine::SharedTexture, 7> mod_icons;
  chart::ChartInfo info;
  judge::PlayResult result;
  engine::config::Config config;
  audio::AudioClip ending_music = audio::AudioClip::from_frames({}, 48000);
  UploadStarter upload_fn;
  std::optional<float> old_rks;
  std::uint32_t previous_best = 0;
  std::optional<std::string> upload_payload;
  // The best record of the plays made in the game scene, handed down on proceed as it is;
  // empty when there is none.
  std::any record;
  std::optional<float> avg_fps;
  // The audio output; null is the machine's default.
  std::shared_ptr<audio::Host> audio_host;
};

class EndingScene final : public Scene {
 public:
  static support::Result<std::unique_ptr<EndingScene>> create(EndingInputs inputs);

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager& clock) override;
  support::Result<void> resume(engine::TimeManager& clock) override;
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  NextScene next_scene(engine::TimeManager& clock) override;

  const std::optional<UploadOutcome>& outcome() const { return outcome_; }
  bool uploading() const { return upload_task_ != nullptr; }
  bool rated() const { return rated_; }
  bool show_detail() const { return show_detail_; }
  bool music_paused() const { return music_ ? music_->paused() : true; }
  ExitChoice choice() const { return choice_; }
  // The hit areas, as last drawn.
  const ui::ShadowButton& retry_button() const { return retry_btn_; }
  const ui::ShadowButton& proceed_button() const { return proceed_btn_; }
  const ui::RectButton& detail_button() const { return detail_btn_; }
  // Where the "NEW BEST" line was last drawn; none while it is not shown.
  const std::optional<ui::Rect>& new_best_rect() const { return new_best_rect_; }

 private:
  explicit EndingScene(EndingInputs inputs) : in_(std::move(inputs)) {}
  void start_upload();
  void render_info(ui::Ui& ui, float t, float a);
  bool press(ui::ShadowButton& button, const framework::Touch& touch, float t, ExitChoice choice, bool& used);

  EndingInputs in_;
  ui::ShadowButton retry_btn_;
  ui::ShadowButton proceed_btn_;
  ui::RectButton detail_btn_;
  std::optional<audio::AudioManager> audio_;
  std::optional<audio::Music> music_;
  std::optional<framework::RenderTarget> target_;
  std::shared_ptr<UploadTask> upload_task_;
  std::optional<ui::MessageHandle> uploading_toast_;
  std::optional<UploadOutcome> outcome_;
  // The "NEW BEST" line's text and place, laid out with the info block and drawn after the
  // illustration, whose panel would otherwise hide it.
  struct NewBestLine {
    std::string text;
    float x, y, alpha;
  };
  std::optional<NewBestLine> new_best_;
  std::optional<ui::Rect> new_best_rect_;
  float exit_time_ = std::numeric_limits<float>::quiet_NaN();
  bool rated_ = false;
  bool play_requested_ = false;
  bool show_detail_ = false;
  ExitChoice choice_ = ExitChoice::None;
};

// The flag the upload-failed dialog's retry button sets, taken by the next update.
void request_upload_retry();

}  // namespace play::scene
