#include <string>
#include <utility>

#include "app/common_l10n.h"
#include "app/deeplink.h"
#include "app/scene/download_overlay.h"
#include "app/scene/l10n.h"

namespace tarvo::deeplink {

namespace {

asio::awaitable<support::Result<scene::OwnedFile>> download_to_file(
    support::Url src, std::weak_ptr<DownloadProgress> progress) {
  auto fd = co_await download_deeplink(std::move(src), std::move(progress));
  if (!fd) co_return std::unexpected(std::move(fd).error());
  co_return scene::OwnedFile(*fd);
}

void draw_overlay(ui::Ui& ui, float t, std::string_view status, ui::ShadowButton& cancel,
                  ui::LoadingParams spinner) {
  scene::draw_download_overlay(ui, t, scene::module_l10n().format(status).str(),
                               common::module_l10n().format("cancel").str(), cancel, spinner);
}

}  // namespace

DeeplinkOpening::DeeplinkOpening(std::int32_t id) : task(fetch_deeplink_chart(id)) {}

DeeplinkDownload::DeeplinkDownload(support::Url src)
    : progress(std::make_shared<DownloadProgress>()),
      task(download_to_file(std::move(src), std::weak_ptr<DownloadProgress>(progress))) {}

void render_deeplink_opening(ui::ShadowButton& cancel, ui::Ui& ui, float t) {
  draw_overlay(ui, t, "deeplink-opening", cancel, {});
}

void render_deeplink_downloading(DeeplinkDownload& download, ui::Ui& ui, float t) {
  std::optional<float> fraction;
  {
    std::lock_guard lock(download.progress->lock);
    fraction = download.progress->fraction;
  }
  ui::LoadingParams spinner;
  spinner.progress = fraction;
  spinner.smoothing = &download.shown_progress;
  draw_overlay(ui, t, "deeplink-downloading", download.cancel, spinner);
}

}  // namespace tarvo::deeplink
