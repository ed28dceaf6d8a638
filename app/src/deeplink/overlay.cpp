#include <string>
#include <utility>

#include "app/common_l10n.h"
#include "app/deeplink.h"
#include "app/scene/l10n.h"

namespace tarvo::deeplink {

namespace {

using quil::ui::Color;
using quil::ui::Rect;

asio::awaitable<support::Result<scene::OwnedFile>> download_to_file(
    support::Url src, std::weak_ptr<DownloadProgress> progress) {
  auto fd = co_await download_deeplink(std::move(src), std::move(progress));
  if (!fd) co_return std::unexpected(std::move(fd).error());
  co_return scene::OwnedFile(*fd);
}

void draw_overlay(quil::ui::Ui& ui, float t, std::string_view status, quil::ui::ShadowButton& cancel,
                  quil::ui::LoadingParams spinner) {
  ui.fill_rect({-1, -ui.aspect, 2, 2 * ui.aspect}, Color{0, 0, 0, 0.6f});
  ui.loading(0, -0.06f, t, Color{1, 1, 1, 1}, spinner);
  ui.text(scene::module_l10n().format(status).str())
      .pos(0, 0.02f)
      .anchor(0.5f, 0)
      .size(0.6f)
      .color(Color{1, 1, 1, 1})
      .draw();

  std::string label = common::module_l10n().format("cancel").str();
  const Rect text = ui.text(label).pos(0, 0.12f).anchor(0.5f, 0).size(0.7f).measure();
  const Rect button{text.x - 0.02f, text.y - 0.02f, text.w + 0.04f, text.h + 0.04f};
  // The light chip at the label's full size: a reference height equal to the button's
  // keeps the label from shrinking.
  const auto content = quil::ui::ShadowButton::text_label(std::move(label), button, true, 0.6f, button.h);
  cancel.render_flat(ui, button, t, content);
}

}  // namespace

DeeplinkOpening::DeeplinkOpening(std::int32_t id) : task(fetch_deeplink_chart(id)) {}

DeeplinkDownload::DeeplinkDownload(support::Url src)
    : progress(std::make_shared<DownloadProgress>()),
      task(download_to_file(std::move(src), std::weak_ptr<DownloadProgress>(progress))) {}

void render_deeplink_opening(quil::ui::ShadowButton& cancel, quil::ui::Ui& ui, float t) {
  draw_overlay(ui, t, "deeplink-opening", cancel, {});
}

void render_deeplink_downloading(DeeplinkDownload& download, quil::ui::Ui& ui, float t) {
  std::optional<float> fraction;
  {
    std::lock_guard lock(download.progress->lock);
    fraction = download.progress->fraction;
  }
  quil::ui::LoadingParams spinner;
  spinner.progress = fraction;
  spinner.smoothing = &download.shown_progress;
  draw_overlay(ui, t, "deeplink-downloading", download.cancel, spinner);
}

}  // namespace tarvo::deeplink
