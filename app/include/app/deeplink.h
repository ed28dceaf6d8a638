#pragma once
// Deep links handed to the game: by the command line of a start, or by a later start
// through the running instance's socket. The main scene takes them each frame.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <asio/awaitable.hpp>

#include "service/client/model/chart.h"
#include "app/charts/import.h"
#include "engine/task.h"
#include "ui/buttons.h"
#include "platform/temp_file.h"
#include "ui/ui.h"
#include "support/error.h"
#include "support/url.h"

namespace tarvo::deeplink {

// Replaces any pending link. Any thread.
void set_pending_deeplink(std::string link);
std::optional<std::string> take_pending_deeplink();

// A zip file to import: the answer ("_import", path) in the engine's file slot.
inline constexpr const char* kImportRequest = "_import";
void set_pending_import(std::string path);

// Import the chart package at `src` (http or https).
struct ImportLink {
  support::Url src;
  // `src` lies on the service's own host over https, without a port of its own.
  bool on_service_host = false;
  bool operator==(const ImportLink&) const = default;
};
// Open the service's chart with this number.
struct ChartLink {
  std::int32_t id = 0;
  bool operator==(const ChartLink&) const = default;
};
using DeepLink = std::variant<ImportLink, ChartLink>;

struct LinkHosts {
  // The service's web site: links on it under "/dlink/" are deep links too.
  std::string web_host;
  // The host of the service's API.
  std::string service_host;
};
// The web host this build was configured with (TARVO_WEB_HOST).
std::string service_web_host();

support::Result<DeepLink> parse_deeplink(std::string_view text, const LinkHosts& hosts);
// The link in the program's own scheme that parses back to `link`.
std::string deeplink_text(const DeepLink& link);

// A download's progress, shared by the screen that shows it (the owner) and the download
// (a weak reference). The owner letting go of it is the download's cancellation.
struct DownloadProgress {
  std::mutex lock;
  // 0 to 1 while the length is known; empty otherwise.
  std::optional<float> fraction;
};

inline constexpr std::uint64_t kMaxDeeplinkBytes = 104'857'600;

// Downloads `src` into an anonymous temporary file of `files` and returns it open at its
// start; the caller closes it. At most 100 MiB, counted while it arrives.
asio::awaitable<support::Result<int>> download_deeplink(
    support::Url src, std::weak_ptr<DownloadProgress> progress,
    ::platform::TempFiles& files = ::platform::system_temp_files());

// The service's chart `id` for a chart link: the cached record when there is one, else
// asked of the service and cached; "entry not found" when the service has no such chart.
// Nothing cancels it: a screen that stops waiting just drops the result.
asio::awaitable<support::Result<std::shared_ptr<const client::Chart>>> fetch_deeplink_chart(std::int32_t id);

// What the main scene holds while a chart link is resolved; dropping it stops only the
// waiting, not the fetch.
struct DeeplinkOpening {
  // Starts fetch_deeplink_chart(id) on the current runtime.
  explicit DeeplinkOpening(std::int32_t id);

  ui::ShadowButton cancel;
  engine::Task<support::Result<std::shared_ptr<const client::Chart>>> task;
};

// What the main scene holds while an import link downloads. Dropping it lets go of the
// progress cell, which cancels the download after its current chunk; a file it finished
// meanwhile is closed with the task.
struct DeeplinkDownload {
  // Starts download_deeplink(src) on the current runtime with a weak hold on `progress`.
  explicit DeeplinkDownload(support::Url src);

  ui::ShadowButton cancel;
  std::shared_ptr<DownloadProgress> progress;
  engine::Task<support::Result<scene::OwnedFile>> task;
  // The spinner's sweep as it was last drawn (2π is the whole), eased toward the fraction.
  float shown_progress = 0;
};

// The full-screen overlays drawn while those jobs run, at the scene clock's time `t`:
// the screen dimmed, a spinner (with the download's fraction when it has one), the status
// text and a cancel button, whose drawing records where the main scene tests its touches.
void render_deeplink_opening(ui::ShadowButton& cancel, ui::Ui& ui, float t);
void render_deeplink_downloading(DeeplinkDownload& download, ui::Ui& ui, float t);

}  // namespace tarvo::deeplink
