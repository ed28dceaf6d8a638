#pragma once
// Records the service serves by id, shared by every screen that asks for them: one cache of
// the 64 most recently used records per type, pages of lists, and the uploads.
//
//   auto chart = co_await client::load<Chart>(123);          // the cache first
//   auto page = co_await Query<Chart>().query("q", "x").send();
//
// No lock of this file is held across a request: the registry's lock only while a cache is
// found, a cache's lock only while one entry is read, stored or removed.

#include <concepts>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>
#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/model/object.h"
#include "service/client/model/read.h"
#include "service/data/records.h"
#include "support/error.h"
#include "support/record.h"

namespace tarvo::client {

template <class T>
concept ApiObject = requires {
  { T::QUERY_PATH } -> std::convertible_to<std::string_view>;
};

// A least-recently-used map from id to a shared record, under its own lock.
template <class T>
class ObjectCache {
 public:
  static constexpr std::size_t kCapacity = 64;

  // A hit becomes the most recently used entry.
  std::shared_ptr<const T> get(std::int32_t id) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(id);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }
  // Replaces the id's record, or adds it and evicts the least recently used one when full.
  void put(std::int32_t id, std::shared_ptr<const T> record) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(id); it != index_.end()) {
      it->second->second = std::move(record);
      order_.splice(order_.begin(), order_, it->second);
      return;
    }
    if (order_.size() >= kCapacity) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    order_.emplace_front(id, std::move(record));
    index_.emplace(id, order_.begin());
  }
  bool remove(std::int32_t id) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    order_.erase(it->second);
    index_.erase(it);
    return true;
  }
  // Without touching the order.
  bool contains(std::int32_t id) const {
    std::lock_guard lock(mutex_);
    return index_.contains(id);
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return order_.size();
  }

 private:
  using Entry = std::pair<std::int32_t, std::shared_ptr<const T>>;
  mutable std::mutex mutex_;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<std::int32_t, typename std::list<Entry>::iterator> index_;
};

namespace detail {
// The registry: the cache stored under a path word, made by `make` on first use. The
// registry's lock is released before the caller touches the cache.
std::shared_ptr<void> registry_entry(std::string_view path, std::shared_ptr<void> (*make)());
}  // namespace detail

// The error of an unsuccessful answer whose status its caller reads itself: "request failed
// ({status}): {error}" with the JSON body's "error" string, else with the whole body text.
support::Error fetch_failure(const http::Response& response);

template <ApiObject T>
std::shared_ptr<ObjectCache<T>> object_cache() {
  auto make = []() -> std::shared_ptr<void> { return std::make_shared<ObjectCache<T>>(); };
  return std::static_pointer_cast<ObjectCache<T>>(detail::registry_entry(T::QUERY_PATH, make));
}

// Always asks the service and stores what it gets; none for a 404.
template <ApiObject T>
asio::awaitable<support::Result<std::optional<std::shared_ptr<const T>>>> fetch_opt(std::int32_t id) {
  auto answer =
      co_await execute_with_refresh(request(http::Method::Get, fmt::format("/{}/{}", T::QUERY_PATH, id)));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  if (answer->status == 404) co_return std::optional<std::shared_ptr<const T>>();
  if (!answer->success()) co_return std::unexpected(fetch_failure(*answer));
  auto record = read<T>(answer->body);
  if (!record) co_return std::unexpected(std::move(record).error());
  auto shared = std::make_shared<const T>(std::move(*record));
  object_cache<T>()->put(id, shared);
  co_return std::optional<std::shared_ptr<const T>>(std::move(shared));
}

template <ApiObject T>
asio::awaitable<support::Result<std::shared_ptr<const T>>> fetch(std::int32_t id) {
  auto found = co_await fetch_opt<T>(id);
  if (!found) co_return std::unexpected(std::move(found).error());
  if (!*found) co_return support::fail("entry not found");
  co_return std::move(**found);
}

template <ApiObject T>
asio::awaitable<support::Result<std::shared_ptr<const T>>> load(std::int32_t id) {
  if (auto hit = object_cache<T>()->get(id)) co_return hit;
  auto fetched = co_await fetch<T>(id);
  co_return fetched;
}

template <ApiObject T>
bool clear_cache(std::int32_t id) {
  return object_cache<T>()->remove(id);
}

template <ApiObject T>
asio::awaitable<support::Result<std::shared_ptr<const T>>> load(ObjectRef<T> ref) {
  auto loaded = co_await load<T>(ref.id);
  co_return loaded;
}
template <ApiObject T>
asio::awaitable<support::Result<std::shared_ptr<const T>>> fetch(ObjectRef<T> ref) {
  auto fetched = co_await fetch<T>(ref.id);
  co_return fetched;
}
template <ApiObject T>
asio::awaitable<support::Result<std::optional<std::shared_ptr<const T>>>> fetch_opt(ObjectRef<T> ref) {
  auto fetched = co_await fetch_opt<T>(ref.id);
  co_return fetched;
}

// One page of a list, as the service answers it.
template <class T>
struct PagedResult {
  std::uint64_t count = 0;  // entries over all pages
  std::vector<T> results;

  bool operator==(const PagedResult&) const = default;
  static constexpr auto fields() {
    using S = PagedResult;
    return support::record("PagedResult", support::required("count", &S::count),
                           support::required("results", &S::results));
  }
};

template <ApiObject T>
struct Query {
  std::map<std::string, std::string> params;
  std::optional<std::uint64_t> page;  // zero-based; none is the first page
  std::string_view suffix;            // after the path word, as "/popular"

  // Replaces an earlier value of the key.
  Query& query(std::string key, std::string value) & {
    params.insert_or_assign(std::move(key), std::move(value));
    return *this;
  }
  Query&& query(std::string key, std::string value) && {
    return std::move(query(std::move(key), std::move(value)));
  }

  // The wire counts pages from 1.
  asio::awaitable<support::Result<PagedResult<T>>> send() const {
    auto all = params;
    all.insert_or_assign("page", fmt::format("{}", page ? *page + 1 : 1));
    auto builder = request(http::Method::Get, fmt::format("/{}{}", T::QUERY_PATH, suffix));
    for (const auto& [key, value] : all) builder.query(key, value);
    auto answer = co_await client::send(std::move(builder));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    auto page_read = read<PagedResult<T>>(answer->body);
    co_return page_read;
  }
};

// POST "/upload/{kind}" with the bytes as the body; the stored file's id.
asio::awaitable<support::Result<std::string>> upload_file(std::string kind, std::string bytes);
// POST "/me/web-ticket" with the JSON body "null".
asio::awaitable<support::Result<std::string>> web_ticket();
// GET "/record/best/{chart id}".
asio::awaitable<support::Result<data::SimpleRecord>> best_record(std::int32_t chart_id);

}  // namespace tarvo::client
