// NOT DONE: stub bodies so the song scene links against the headers; replaced by the
// real download next.
#include "app/scene/song/download.h"

namespace tarvo::scene {

support::Result<ChartDownload> start_chart_download(data::BriefChartInfo, client::Chart,
                                                    std::optional<std::string>) {
  return support::fail("chart download not done");
}

support::Result<DownloadPoll> poll_chart_download(ChartDownload&) {
  return support::fail("chart download not done");
}

void render_download_overlay(ChartDownload&, quil::ui::Ui&, float) {}

asio::awaitable<support::Result<LoadedChart>> load_local_chart(quil::ChartInfo, std::string,
                                                               quil::SharedTexture) {
  co_return support::fail("load_local_chart not done");
}

audio::AudioClip make_preview_clip(const audio::AudioClip& clip, std::optional<PreviewRange>) { return clip; }

support::Result<void> update_local_chart_info(std::string_view, data::BriefChartInfo) {
  return support::fail("update_local_chart_info not done");
}

}  // namespace tarvo::scene
