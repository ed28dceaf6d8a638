#pragma once
// The offset panel of the play screen in its offset-tuning mode: the chart's own offset is
// stepped live in 50, 5 and 1 ms, and a worker thread may estimate it from the music,
// which the panel then plots with its best candidate. Window thread only, except the
// worker, which owns its inputs and shares nothing with the panel but its result slot.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/clip.h"
#include "auto-offset/estimate.h"
#include "auto-offset/note/weighted_gaussian.h"
#include "chart/core/chart.h"
#include "chart/core/resource.h"
#include "ui/scroll.h"
#include "support/error.h"

namespace play::scene {

class GameScene;

// The panel's answer, in the order of its values.
enum class OffsetAction : std::uint8_t { Cancel = 0, Reset = 1, Save = 2, None = 3 };

// The panel's texts, handed in by its caller.
struct OffsetTexts {
  std::string title;
  std::string analyse;
  std::string prompt;
  std::string computing;
  std::string cancel;
  std::string reset;
  std::string save;
};

struct AnalysisIdle {};
struct AnalysisComputing {};
struct AnalysisDone {
  auto_offset::OffsetEstimate estimate;
};
using AnalysisState = std::variant<AnalysisIdle, AnalysisComputing, AnalysisDone>;

// Shared by the panel and one worker. The worker writes it once, whole: the estimate or
// why there is none. A newer analysis gets a slot of its own, so an older worker can never
// overwrite a newer result.
struct AnalysisSlot {
  std::mutex mutex;
  std::optional<support::Result<auto_offset::OffsetEstimate>> result;
};

struct AnalysisJob;
// Turns a job's music and notes into an estimate; a failure is thrown (or panics). The
// real one is `estimate_from_music`; tests put a fake in its place.
using OffsetEstimator = std::function<auto_offset::OffsetEstimate(const AnalysisJob&)>;
// Runs `body` on a thread of its own that nobody joins; an error when none can be started.
using AnalysisStarter = std::function<support::Result<void>(std::function<void()> body)>;

// Everything the worker needs, gathered on the window thread when the analysis starts.
// The music goes over as the shared clip; the worker mixes it down to `samples` itself, so
// a long song costs the window thread no frame.
struct AnalysisJob {
  std::optional<audio::AudioClip> music;
  std::vector<float> samples;                    // the music, mono: filled by run_offset_analysis
  std::vector<auto_offset::AnalysisNote> notes;  // ascending time
  std::shared_ptr<AnalysisSlot> slot;
  double range = 0.3;  // the search covers base ± range, s
  double step = 0.005;
  double base = 0.0;
  std::uint32_t sample_rate = 0;
  OffsetEstimator estimate;
};

// The onsets of the music against the note signal over base ± range.
auto_offset::OffsetEstimate estimate_from_music(const AnalysisJob& job);

// The worker's body: the estimate, or the failure, into the job's slot.
void run_offset_analysis(AnalysisJob job);

// A detached thread; what `OffsetOverlay` starts its workers with unless told otherwise.
support::Result<void> start_detached(std::function<void()> body);

// "-13ms": seconds as whole milliseconds, rounded half away from zero, saturated to 32
// bits, 0 for a value that is not a number; `sign` shows a plus sign for 0 and above.
std::string offset_ms_text(double seconds, bool sign = false);
// The plot's peak: the larger of the estimate's peak and every score of its curve (scores
// that are not numbers are passed over).
float estimate_peak(const auto_offset::OffsetEstimate& estimate);
// The score levels whose labels stand beside a plot of peak `m`: those not above max(m, 0.4).
std::vector<float> visible_score_levels(float m);

struct OffsetAnswer {
  OffsetAction action = OffsetAction::None;
  float value = 0.0f;
};

struct OffsetOverlay {
  OffsetOverlay();

  // Once per frame in every mode: starts a requested analysis, takes a finished one
  // without waiting for the worker, and steps the plot's scrolling. `offset` is the value
  // being edited, `time` the clock's real time.
  void update(const chart::core::ChartModel& chart, const chart::core::Resource& res, float offset,
              float time);

  // The panel in the lower right corner. The step buttons change `value` at once, and only
  // while `enabled`; cancel, reset and save answer in every state.
  OffsetAnswer render(ui::Ui& ui, const chart::core::ChartModel& chart, float& value, bool enabled,
                      const OffsetTexts& texts);

  bool computing() const { return std::holds_alternative<AnalysisComputing>(state); }

  ui::Scroll scroll;  // the plot, dragged sideways
  AnalysisState state;
  std::shared_ptr<AnalysisSlot> pending;
  bool start_requested = false;
  bool centred = false;  // the plot has been scrolled to the best offset since it arrived
  OffsetEstimator estimator = estimate_from_music;
  AnalysisStarter starter = start_detached;

 private:
  void start(const chart::core::ChartModel& chart, const chart::core::Resource& res, float offset);
  void take_result();
};

// The game scene's part: the panel drawn over the play in its own camera, and the scene
// acting on its answer (cancel and save leave with the value, or none; reset zeroes it).
void render_offset_overlay(GameScene& scene, ui::Ui& ui);

}  // namespace play::scene
