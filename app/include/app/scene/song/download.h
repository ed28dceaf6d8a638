#pragma once
// Downloading a chart of the service into a local folder, and loading a local chart folder
// into what the song scene shows (its description, the cut preview clip and the
// illustration). The owner of a download (the song scene, the multiplayer panel) holds a
// ChartDownload, polls it once per frame and draws its overlay; the job runs on the
// runtime. Log target "tarvo::scene::song".
//
//   auto dl = TRY(start_chart_download(info, chart, local_path));
//   ...each frame: auto poll = TRY(poll_chart_download(dl));  render_download_overlay(dl, ui, t);
//   cancel: { std::lock_guard g(*dl.replace_lock); drop dl; }

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <asio/awaitable.hpp>

#include "service/client/model/chart.h"
#include "service/data/records.h"
#include "app/deeplink.h"
#include "app/kit/illustration.h"
#include "audio/clip.h"
#include "chart/info.h"
#include "engine/ext/shared_texture.h"
#include "support/error.h"
#include "support/task.h"
#include "ui/buttons.h"
#include "ui/ui.h"

namespace tarvo::scene {

// A local chart as the song scene applies it.
struct LoadedChart {
  std::string local_path;  // below "data/charts"
  chart::ChartInfo info;   // as its "info.yml" holds it
  audio::AudioClip preview;
  page::Illustration illustration;  // already asked to load
};

// A text one thread writes and another reads.
struct LockedText {
  std::mutex lock;
  std::string text;

  std::string get() {
    std::lock_guard guard(lock);
    return text;
  }
  void set(std::string value) {
    std::lock_guard guard(lock);
    text = std::move(value);
  }
};

using ChartDownloadResult = support::Result<std::pair<data::LocalChart, LoadedChart>>;

// A running download. Dropping it (under `replace_lock`) cancels the job: the job notices
// at its next check, and never replaces the destination after the drop.
struct ChartDownload {
  ui::ShadowButton cancel_button;
  data::BriefChartInfo info;
  // The chart's local copy, when the download is an update; "download/{id}" once a first
  // download succeeded. The owner takes it over when the handle ends.
  std::optional<std::string> local_path;
  std::shared_ptr<LockedText> status;
  // The only lasting strong reference; the job holds a weak one.
  std::shared_ptr<deeplink::DownloadProgress> progress;
  std::shared_ptr<std::mutex> replace_lock;
  support::Task<ChartDownloadResult> task;
  float shown_progress = 0;
};

// Starts the download of `chart`'s file into a new temporary folder below
// "data/charts/download". `local_path` is the chart's present local copy (an update
// replaces that folder); none for a first download ("download/{id}").
support::Result<ChartDownload> start_chart_download(data::BriefChartInfo info, client::Chart chart,
                                                    std::optional<std::string> local_path);

struct DownloadPoll {
  enum class State : std::uint8_t {
    Running,   // the job has not finished
    Failed,    // the job failed; its error has been shown
    Finished,  // `chart` holds the loaded chart; the data record has it
  };
  State state = State::Running;
  std::optional<LoadedChart> chart;
};

// One frame's look at the job (window thread). A failure of the poll's own file steps or
// of saving the data file is returned; a failure of the job is shown under "dl-failed".
support::Result<DownloadPoll> poll_chart_download(ChartDownload& download);

// The modal overlay over the owner's screen at time `t`: dim, spinner, status, cancel.
void render_download_overlay(ChartDownload& download, ui::Ui& ui, float t);

// Loads the folder of `local_path` with the description `info`: the music, decoded and
// cut to the preview range, and the illustration (showing `placeholder` until its own
// picture is there). A preview range past the music's end is "edit-preview-invalid".
asio::awaitable<support::Result<LoadedChart>> load_local_chart(chart::ChartInfo info, std::string local_path,
                                                               engine::SharedTexture placeholder);

// The preview cut: frames [floor(start r), min(n, floor(end r))) of `clip` (the whole clip
// without a range; negative times count as 0), faded in and out linearly over
// min(c / 2, 0.8 r) frames each.
struct PreviewRange {
  double start = 0;
  double end = 0;
};
audio::AudioClip make_preview_clip(const audio::AudioClip& clip, std::optional<PreviewRange> range);

// Replaces the short description of the registered chart at `local_path`, drops its cached
// thumbnail, marks the local charts changed and saves the data file.
support::Result<void> update_local_chart_info(std::string_view local_path, data::BriefChartInfo info);

}  // namespace tarvo::scene
