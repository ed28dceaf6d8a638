#include "service/client/cache.h"

#include <fmt/format.h>

#include "service/client/model/answers.h"
#include "support/json/read.h"

namespace tarvo::client {

using support::Result;

namespace detail {

std::shared_ptr<void> registry_entry(std::string_view path, std::shared_ptr<void> (*make)()) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<void>, std::less<>> caches;
  std::lock_guard lock(mutex);
  auto it = caches.find(path);
  if (it == caches.end()) it = caches.emplace(std::string(path), make()).first;
  return it->second;
}

}  // namespace detail

support::Error fetch_failure(const http::Response& response) {
  // The body is already read whole (at most the layer's cap).
  std::string text = answer_text(response.body);
  if (auto json = support::json::read_value(response.body); json && json->is_object()) {
    if (const auto* e = json->find("error"); e && e->is_string()) text = answer_text(e->as_string());
  }
  const char* cut = response.body_cut ? " (the answer's body was cut at 1 MiB)" : "";
  return support::Error(fmt::format("request failed ({}): {}{}", response.status, text, cut));
}

asio::awaitable<Result<std::string>> upload_file(std::string kind, std::string bytes) {
  // libcurl gives a POST body a form content type of its own unless the request names one;
  // a value of white space alone makes it send none at all, which is what the service
  // expects of raw file bytes.
  auto builder = request(http::Method::Post, fmt::format("/upload/{}", kind)).body(std::move(bytes), " ");
  auto answer = co_await send(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  auto id = read<UploadResp>(answer->body);
  if (!id) co_return std::unexpected(std::move(id).error());
  co_return std::move(id->id);
}

asio::awaitable<Result<std::string>> web_ticket() {
  auto answer = co_await send(request(http::Method::Post, "/me/web-ticket").json_text("null"));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  auto ticket = read<TicketResp>(answer->body);
  if (!ticket) co_return std::unexpected(std::move(ticket).error());
  co_return std::move(ticket->ticket);
}

asio::awaitable<Result<data::SimpleRecord>> best_record(std::int32_t chart_id) {
  auto answer = co_await send(request(http::Method::Get, fmt::format("/record/best/{}", chart_id)));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  auto record = read<data::SimpleRecord>(answer->body);
  co_return record;
}

}  // namespace tarvo::client
