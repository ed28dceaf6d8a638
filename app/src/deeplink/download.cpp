#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "service/client/client.h"
#include "app/deeplink.h"
#include "app/scene/l10n.h"
#include "app/updater.h"
#include "platform/fd.h"
#include "platform/os_error.h"

namespace tarvo::deeplink {

namespace {

using ::platform::os_error;

support::Result<void> with_cause(support::Error cause, const char* message) {
  cause.context(message);
  return std::unexpected(std::move(cause));
}

}  // namespace

asio::awaitable<support::Result<int>> download_deeplink(support::Url src,
                                                        std::weak_ptr<DownloadProgress> progress,
                                                        ::platform::TempFiles& files) {
  auto made = files.create();
  if (!made) co_return std::unexpected(std::move(made).error());
  ::platform::UniqueFd file = std::move(made).value();
  std::shared_ptr<DownloadProgress> cell = progress.lock();
  if (!cell) co_return support::fail("cancelled");
  auto client = client::http_client_builder().build();
  if (!client) co_return std::unexpected(std::move(client).error());
  const std::string url = src.to_string();
  auto [c, request] = (*client)->get(url).body_cap(kMaxDeeplinkBytes + 1).split();
  if (!request) co_return std::unexpected(std::move(request).error());

  std::optional<std::uint64_t> length;
  std::uint64_t total = 0;
  bool received = false;
  std::optional<support::Error> stopped;  // our own reason to end the transfer
  auto response = co_await c->execute_to(
      std::move(*request),
      [&](std::string_view chunk) -> support::Result<void> {
        received = true;
        if (chunk.size() > kMaxDeeplinkBytes - total) {
          stopped = support::Error(scene::module_l10n().format("deeplink-too-large").str());
          return std::unexpected(*stopped);
        }
        total += chunk.size();
        if (auto written = ::platform::write_all(file.get(), chunk); !written) {
          stopped = std::move(written).error().context("write temporary file");
          return std::unexpected(*stopped);
        }
        // A length of 0 gives no fraction: there is nothing to divide by.
        if (length && *length > 0) {
          std::lock_guard guard(cell->lock);
          cell->fraction = static_cast<float>(static_cast<double>(std::min(*length, total)) /
                                              static_cast<double>(*length));
        }
        if (cell.use_count() == 1) {
          stopped = support::Error("cancelled");
          return std::unexpected(*stopped);
        }
        return {};
      },
      [&](std::optional<std::uint64_t> declared) { length = declared; });
  if (stopped) co_return std::unexpected(std::move(*stopped));
  if (!response) {
    co_return std::unexpected(with_cause(std::move(response).error(),
                                         received ? "failed to read response body" : "failed to send request")
                                  .error());
  }
  if (response->status >= 400 && response->status <= 599) {
    co_return support::failf("HTTP status {} for {}", updater::status_text(response->status), url);
  }
  if (::lseek(file.get(), 0, SEEK_SET) != 0)
    co_return std::unexpected(os_error("seek temporary file", errno));
  co_return file.release();
}

}  // namespace tarvo::deeplink
