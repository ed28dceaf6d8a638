// The main scene's deep links: a chart link opens the chart's song scene, an import link
// asks the player, downloads the archive and imports it.

#include "service/client/service.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "app/deeplink.h"
#include "app/kit/helpers.h"
#include "app/scene/l10n.h"
#include "app/scene/main.h"
#include "log/log.h"
#include "ui/dialog.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::main";

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }

void show_error_in(support::Error error, std::string_view key) {
  error.context(tr(key));
  page::show_error(error);
}

// The dialog's answer comes later through `confirmed`, which is shared because the listener can
// outlive this call. Nothing is downloaded here.
void ask_import(const deeplink::ImportLink& link, std::shared_ptr<std::atomic<bool>> confirmed) {
  std::string message;
  // A link to another host puts a notice naming the service's host, and a blank line, before the
  // question.
  if (!link.on_service_host) {
    l10n::L10nArgs args;
    args.set("host", client::API_HOST());
    message = module_l10n().format("deeplink-unofficial", args).str() + "\n\n";
  }
  message += tr("deeplink-confirm") + "\n" + link.src.to_string();
  ui::Dialog::plain(tr("deeplink-title"), std::move(message))
      .with_buttons({common::module_l10n().format("cancel").str(), tr("deeplink-download")})
      .with_listener([confirmed = std::move(confirmed)](ui::Dialog&, std::int32_t index) {
        // Buttons count from 0, so 1 is the download button. Another index leaves the flag as it
        // was.
        if (index == 1) confirmed->store(true);
        return false;
      })
      .show();
}

}  // namespace

// Carries a link through its stages by polling, without waiting in any of them. The stages stand
// in the order a link passes them, so a step that finishes can start the next one in the same
// call.
support::Result<void> MainScene::update_deeplinks() {
  // A link is taken from its store only when nothing else is going on, so it stays pending while a
  // dialog, a download, an import or a scene change is under way.
  if (!deeplink_download && !import_task && !deeplink_opening && !pending_scene && no_dialog_shown()) {
    if (auto text = deeplink::take_pending_deeplink()) {
      auto link = deeplink::parse_deeplink(
          *text, deeplink::LinkHosts{deeplink::service_web_host(), client::API_HOST()});
      if (!link) {
        show_error_in(std::move(link).error(), "deeplink-bad-url");
      } else if (const auto* chart = std::get_if<deeplink::ChartLink>(&*link)) {
        deeplink_opening.reset();
        deeplink_opening.emplace(chart->id);
      } else {
        const auto& import = std::get<deeplink::ImportLink>(*link);
        // The link is kept beside the dialog because the listener reports only a yes; the download
        // stage below reads the address from here.
        ask_import(import, deeplink_confirmed);
        deeplink_import = import;
      }
    }
  }

  if (deeplink_opening) {
    if (auto result = deeplink_opening->task.take()) {
      deeplink_opening.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), "deeplink-open-failed");
      } else {
        // The three stars go through the optional of the finished task, its Result and the handle
        // to the chart. `result` keeps the chart alive for the rest of this block.
        const client::Chart& chart = ***result;
        std::optional<std::string> path;
        engine::config::Mods mods{};
        {
          // The data handle is held only for the search, and path and mods are copied out of it
          // before the opener runs. A chart that is not stored locally leaves the path empty and
          // the mods at their defaults.
          auto data = data::get_data();
          for (const data::LocalChart& local : data->charts) {
            if (local.info.id == chart.id) {
              path = local.local_path;
              mods = local.mods;
              break;
            }
          }
        }
        if (!song_opener) {
          QUIL_WARN(kTarget, "no song scene can be opened yet; the link to chart {} opens nothing", chart.id);
        } else {
          pending_scene.reset();
          pending_scene.emplace(play::scene::next::Push{
              song_opener->open(charts_view::ChartEntry::from_chart(chart), std::move(path), mods)});
        }
      }
    }
  }

  if (deeplink_confirmed->load() && !deeplink_download && !import_task) {
    // The flag is cleared before the download starts, so one confirmation starts one download at
    // most.
    deeplink_confirmed->store(false);
    if (deeplink_import) {
      // The address is moved out first, because the reset on the next line destroys the link that
      // held it.
      support::Url src = std::move(deeplink_import->src);
      deeplink_import.reset();
      deeplink_download.emplace(std::move(src));
    }
  }

  if (deeplink_download) {
    if (auto result = deeplink_download->task.take()) {
      deeplink_download.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), "deeplink-dl-failed");
      } else {
        ImportOptions options;
        options.root = root;
        // The downloaded file passes to the import task, and while that task is held, the check at
        // the top takes no further link.
        import_task.emplace(import_chart_file(std::move(**result), std::move(options)));
      }
    }
  }
  return {};
}

}  // namespace tarvo::scene
