/*
 * Loads a remote file through the disk cache, as bytes or as a decoded image. fetch asks the cache
 * first; on a miss, download sends the request, follows at most one redirect through the gateway,
 * and the bytes are stored before they are returned. load_image decodes what fetch gives, and
 * load_thumbnail does the same for a URL derived from the original. Overloads without a cache
 * argument use the shared http_disk_cache().
 */
#include "service/client/remote_file.h"

#include <span>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/service.h"
#include "service/data/data.h"
#include "log/log.h"
#include "support/utf8_text.h"

namespace tarvo::client {

using support::Result;
using Bytes = std::shared_ptr<const std::string>;

namespace {

constexpr std::string_view kRilo = "rilo://";

// The gateway's URL of a "rilo://" location: the gateway, "/" and the rest, which must
// still be an https URL on the gateway's own origin (the rest is outside text).
Result<std::string> gateway_target(std::string_view location) {
  // Every refusal below gives this same error, with a shortened and escaped copy of the location.
  auto illegal = [&] {
    return support::failf(support::ErrorKind::InvalidData, "illegal p2p redirection: {}",
                          support::escaped_excerpt(location, 256));
  };
  if (!location.starts_with(kRilo)) return illegal();
  std::string gateway = data::get_data()->rilo_gateway;
  auto root = http::parse_url(gateway);
  if (!root || root->scheme != "https") return illegal();
  std::string target = fmt::format("{}/{}", gateway, location.substr(kRilo.size()));
  auto parsed = http::parse_url(target);
  if (!parsed || parsed->scheme != "https" || parsed->origin() != root->origin()) return illegal();
  QUIL_DEBUG("tarvo::client::model", "p2p redirection: {} -> {}", location, target);
  return target;
}

asio::awaitable<Result<Bytes>> download(const std::string& url, std::size_t cap) {
  auto answer = co_await execute_with_refresh(RemoteFile::request(url).body_cap(cap));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  if (answer->status >= 300 && answer->status <= 399) {
    // A missing header becomes empty text, which gateway_target refuses for lack of the prefix.
    // Ordinary redirects are refused the same way.
    const std::string location(answer->headers.get("location").value_or(""));
    auto target = gateway_target(location);
    if (!target) co_return std::unexpected(std::move(target).error());
    // The second answer is not followed again: another redirect status falls through to the
    // failure below.
    answer = co_await execute_with_refresh(RemoteFile::request(*target).body_cap(cap));
    if (!answer) co_return std::unexpected(std::move(answer).error());
  }
  // The host's own text is the message; an empty one would say nothing at all.
  if (!answer->success())
    co_return support::fail(answer->body.empty() ? fmt::format("request failed ({})", answer->status)
                                                 : answer_text(answer->body));
  co_return std::make_shared<const std::string>(std::move(answer->body));
}

// Takes the bytes by value, so the coroutine's own shared pointer keeps them alive while the span
// points into them. A failed fetch passes through with its error unchanged.
asio::awaitable<Result<framework::Image>> decode(Result<Bytes> bytes) {
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  const auto* data = reinterpret_cast<const std::uint8_t*>((*bytes)->data());
  co_return framework::Image::from_file_with_format(std::span(data, (*bytes)->size()), std::nullopt);
}

}  // namespace

http::RequestBuilder RemoteFile::request(std::string_view url) {
  auto client = http_client_builder().build();
  // The error travels inside the builder, which is why this function needs no Result of its own.
  if (!client) return http::RequestBuilder(nullptr, std::unexpected(std::move(client).error()));
  std::string target(url);
  // With the option on, a path under "/files/" on the API is asked for under "/rilo/" instead, its
  // rest unchanged. This comes before the bearer lookup, which must judge the address really used.
  if (data::get_data()->enable_rilo) {
    const std::string files = API_BASE_URL() + "/files/";
    if (target.starts_with(files))
      target = fmt::format("{}/rilo/{}", API_BASE_URL(), target.substr(files.size()));
  }
  auto builder = (*client)->get(target);
  // A default for callers that set no limit; download() puts its own cap on the builder
  // afterwards.
  builder.body_cap(kMaxDownload);
  // Only the API origin sees the token: a gateway or file host of another origin never does.
  if (auto bearer = bearer_header_for(target)) builder.header(bearer->name, bearer->value, true);
  return builder;
}

asio::awaitable<Result<Bytes>> RemoteFile::fetch() const {
  auto bytes = co_await fetch(http_disk_cache());
  co_return bytes;
}

asio::awaitable<Result<Bytes>> RemoteFile::fetch(const DiskCache& cache) const {
  auto bytes = co_await fetch(cache, kMaxDownload);
  co_return bytes;
}

asio::awaitable<Result<Bytes>> RemoteFile::fetch(std::size_t cap) const {
  auto bytes = co_await fetch(http_disk_cache(), cap);
  co_return bytes;
}

// The cap bounds cached and downloaded files alike. A cache miss is no error, but an error from
// the cache itself ends the fetch without a download.
asio::awaitable<Result<Bytes>> RemoteFile::fetch(const DiskCache& cache, std::size_t cap) const {
  // The key is the original url, not the rewritten or redirected one, so a cached file is found
  // however it was obtained.
  auto cached = co_await cache.get(url);
  if (!cached) co_return std::unexpected(std::move(cached).error());
  if (*cached) {
    // A file cached under a larger cap is no smaller now.
    if ((**cached)->size() > cap) co_return support::fail("response too large", support::ErrorKind::TooLarge);
    co_return std::move(**cached);
  }
  auto bytes = co_await download(url, cap);
  // Failures leave before the store, so an error text never ends up in the cache.
  if (!bytes) co_return bytes;
  auto stored = co_await cache.put(url, *bytes);
  // A failed store fails the whole fetch, so bytes returned from here are also in the cache.
  if (!stored) co_return std::unexpected(std::move(stored).error());
  co_return bytes;
}

asio::awaitable<Result<framework::Image>> RemoteFile::load_image() const {
  auto image = co_await load_image(http_disk_cache());
  co_return image;
}

asio::awaitable<Result<framework::Image>> RemoteFile::load_image(const DiskCache& cache) const {
  auto bytes = co_await fetch(cache);
  auto image = co_await decode(std::move(bytes));
  co_return image;
}

// Picks the thumbnail form by host: the image host takes the size as a query, the two file hosts
// take a ".thumbnail" suffix, and for other addresses the full image's own URL is returned.
std::string RemoteFile::thumbnail_url() const {
  const auto config = service_config();
  // An unset prefix matches nothing.
  auto under = [&](const std::string& prefix) { return !prefix.empty() && url.starts_with(prefix); };
  if (under(config->image_host))
    return fmt::format("{}?imageView/0/w/{}/h/{}", url, kThumbnailWidth, kThumbnailHeight);
  if (under(config->file_host_a) || under(config->file_host_b)) return fmt::format("{}.thumbnail", url);
  return url;
}

asio::awaitable<Result<framework::Image>> RemoteFile::load_thumbnail() const {
  auto image = co_await load_thumbnail(http_disk_cache());
  co_return image;
}

asio::awaitable<Result<framework::Image>> RemoteFile::load_thumbnail(const DiskCache& cache) const {
  // A separate RemoteFile with its own URL, so the thumbnail is cached apart from the full image.
  // It stays in this coroutine while load_image uses it.
  const RemoteFile thumbnail{thumbnail_url()};
  auto image = co_await thumbnail.load_image(cache);
  co_return image;
}

}  // namespace tarvo::client
