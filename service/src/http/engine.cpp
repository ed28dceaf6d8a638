// One libcurl multi handle served by the "http" thread. A transfer is one hop of a
// request; Client::run walks the redirects itself, awaiting one hop after another. The
// multi handle keeps the connection cache, so requests to one host reuse their connection
// (keep-alive, and HTTP/2 multiplexing where the server speaks it).
//
// A transfer's completion is posted into the execution context (the runtime's io_context)
// of the coroutine awaiting it. That context may be destroyed while the transfer is in
// flight (the game quitting during a request), so each context a transfer posts into
// carries a service whose shutdown ends that context's transfers and returns only once the
// "http" thread has stopped posting into it. The awaiting coroutines are then destroyed with
// the context's other pending work.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/execution/context.hpp>
#include <asio/execution_context.hpp>
#include <asio/post.hpp>
#include <asio/query.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>
#include <fmt/format.h>

#include "service/http/http.h"
#include "log/log.h"
#include "http/settings.h"
#include "support/thread.h"

namespace tarvo::http {

using support::Error;
using support::ErrorKind;
using support::Result;

namespace {

constexpr std::size_t kRedirectBodyCap = 64u << 10;

// What one hop sends.
struct Hop {
  Method method = Method::Get;
  std::string url;
  Headers headers;  // defaults merged in
  std::optional<std::string> body;
  std::size_t body_cap = 0;
  bool verify = true;
  std::optional<std::string> ca_file;
  Limits limits;
  BodySink* sink = nullptr;
  LengthSink* length = nullptr;
};

struct Transfer {
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  Hop hop;
  Response response;
  std::size_t received = 0;
  bool length_told = false;
  bool too_large = false;
  bool cut = false;  // an error answer's body reached kErrorBodyCap and the rest was dropped
  std::optional<Error> sink_error;
  char error_text[CURL_ERROR_SIZE] = {};
  std::move_only_function<void(Result<Response>)> done;
  const asio::execution_context* owner = nullptr;  // where `done` posts

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (header_list) curl_slist_free_all(header_list);
  }

  bool is_redirect_status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
  }
  bool is_error_status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code >= 400;
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Redirect bodies are kept (small) in case the policy hands the redirect back.
  const bool to_sink = t->hop.sink && !t->is_redirect_status();
  const std::size_t cap =
      t->is_redirect_status() ? std::min(t->hop.body_cap, kRedirectBodyCap) : t->hop.body_cap;
  if (!to_sink && !t->is_redirect_status() && t->is_error_status()) {
    // An error answer is only read for its message: what lies beyond the first MiB is
    // dropped, and the transfer ends there.
    const std::size_t kept = std::min(n, kErrorBodyCap - std::min(kErrorBodyCap, t->received));
    t->response.body.append(data, kept);
    t->received += kept;
    if (kept == n) return n;
    t->cut = true;
    t->response.body_cut = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (n > cap - std::min(cap, t->received)) {
    t->too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t->received += n;
  if (to_sink) {
    if (t->hop.length && *t->hop.length && !t->length_told) {
      t->length_told = true;
      curl_off_t declared = -1;
      curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
      (*t->hop.length)(declared >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(declared))
                                     : std::nullopt);
    }
    auto ok = (*t->hop.sink)(std::string_view(data, n));
    if (!ok) {
      t->sink_error = std::move(ok).error();
      return CURL_WRITEFUNC_ERROR;
    }
  } else {
    t->response.body.append(data, n);
  }
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new answer begins (after an interim 1xx one): its headers replace the earlier ones.
    t->response.headers.clear();
    return n;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  t->response.headers.append(std::string(line.substr(0, colon)), std::string(value));
  return n;
}

// libcurl's own informational text only: header and body data never reach a log.
int on_debug(CURL*, curl_infotype type, char* data, size_t size, void*) {
  if (type != CURLINFO_TEXT) return 0;
  std::string_view text(data, size);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return 0;
  const bool tls = text.find("SSL") != std::string_view::npos || text.find("TLS") != std::string_view::npos ||
                   text.find("certificate") != std::string_view::npos;
  tarvo_log::log_bridge(tls ? "tls" : "http", tarvo_log::Level::Debug, text);
  return 0;
}

Error transfer_error(const Transfer& t, CURLcode code) {
  if (t.too_large) return Error("response too large", ErrorKind::TooLarge);
  if (t.sink_error) return *t.sink_error;
  std::string reason = curl_easy_strerror(code);
  if (t.error_text[0] != '\0') reason = fmt::format("{}: {}", reason, t.error_text);
  ErrorKind kind = ErrorKind::Network;
  if (code == CURLE_OPERATION_TIMEDOUT) kind = ErrorKind::Timeout;
  Error e(std::move(reason), kind);
  e.context(fmt::format("error sending request for url ({})", t.hop.url));
  return e;
}

class Engine {
 public:
  static Engine& get() {
    // Never destroyed: transfers may still be in flight while the process ends.
    static Engine* engine = new Engine();
    return *engine;
  }

  void submit(std::unique_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }

  // Ends every transfer that would post into `owner`, queued or running, and returns once
  // the "http" thread has handed them their error; it posts nothing into `owner` after.
  // Never called on the "http" thread.
  void cancel_for(const asio::execution_context* owner) {
    std::promise<void> finished;
    auto wait = finished.get_future();
    {
      std::lock_guard lock(mutex_);
      cancels_.push_back({owner, &finished});
    }
    curl_multi_wakeup(multi_);
    wait.wait();
  }

 private:
  Engine() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    thread_ = support::spawn_required_named_thread("http", [this] { run(); });
    thread_.detach();
  }

  void run() {
    while (true) {
      take_new();
      take_cancels();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        finish(msg->easy_handle, msg->data.result);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void take_new() {
    std::deque<std::unique_ptr<Transfer>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
    }
    for (auto& t : batch) {
      CURL* easy = t->easy;
      if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        auto done = std::move(t->done);
        done(std::unexpected(Error("failed to start transfer", ErrorKind::Other)));
        continue;
      }
      active_.push_back(std::move(t));
    }
  }

  void take_cancels() {
    std::vector<Cancel> batch;
    std::vector<std::unique_ptr<Transfer>> queued;  // submitted since take_new, not yet started
    {
      std::lock_guard lock(mutex_);
      if (cancels_.empty()) return;
      batch.swap(cancels_);
      for (auto it = queue_.begin(); it != queue_.end();) {
        if (std::ranges::any_of(batch, [&](const Cancel& c) { return c.owner == (*it)->owner; })) {
          queued.push_back(std::move(*it));
          it = queue_.erase(it);
        } else {
          ++it;
        }
      }
    }
    auto end = [](std::unique_ptr<Transfer> t) {
      auto done = std::move(t->done);
      done(std::unexpected(Error("request cancelled: its runtime is shutting down", ErrorKind::Other)));
    };
    for (auto& t : queued) end(std::move(t));
    for (const Cancel& c : batch) {
      for (auto it = active_.begin(); it != active_.end();) {
        if ((*it)->owner != c.owner) {
          ++it;
          continue;
        }
        curl_multi_remove_handle(multi_, (*it)->easy);
        std::unique_ptr<Transfer> t = std::move(*it);
        it = active_.erase(it);
        end(std::move(t));
      }
      c.finished->set_value();
    }
  }

  void finish(CURL* easy, CURLcode code) {
    curl_multi_remove_handle(multi_, easy);
    auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& t) { return t->easy == easy; });
    if (it == active_.end()) return;
    std::unique_ptr<Transfer> t = std::move(*it);
    active_.erase(it);
    auto done = std::move(t->done);
    if (code != CURLE_OK && !(t->cut && code == CURLE_WRITE_ERROR)) {
      done(std::unexpected(transfer_error(*t, code)));
      return;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t->response.status = static_cast<int>(status);
    t->response.url = t->hop.url;
    done(std::move(t->response));
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  struct Cancel {
    const asio::execution_context* owner;
    std::promise<void>* finished;
  };
  std::deque<std::unique_ptr<Transfer>> queue_;
  std::vector<Cancel> cancels_;
  std::vector<std::unique_ptr<Transfer>> active_;  // touched on the "http" thread only
};

// Lives in every execution context a transfer has posted into; the context shuts its
// services down (the newest first, its scheduler last) before it frees anything.
class TransferShutdown : public asio::execution_context::service {
 public:
  using key_type = TransferShutdown;
  static inline asio::execution_context::id id;
  explicit TransferShutdown(asio::execution_context& context) : service(context) {}

 private:
  void shutdown() override { Engine::get().cancel_for(&context()); }
};

Result<std::unique_ptr<Transfer>> make_transfer(Hop hop) {
  auto t = std::make_unique<Transfer>();
  t->hop = std::move(hop);
  t->easy = curl_easy_init();
  if (!t->easy) return support::fail("failed to start transfer");
  CURL* e = t->easy;
  const Hop& h = t->hop;
  curl_easy_setopt(e, CURLOPT_URL, h.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(h.limits.connect_timeout.count()));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, h.limits.stall_bytes_per_second);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(h.limits.stall_time.count()));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_text);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  if (tarvo_log::enabled(tarvo_log::Level::Debug, "http") ||
      tarvo_log::enabled(tarvo_log::Level::Debug, "tls")) {
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, on_debug);
  }
  if (!h.verify) {
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (h.ca_file) curl_easy_setopt(e, CURLOPT_CAINFO, h.ca_file->c_str());

  switch (h.method) {
    case Method::Get:
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case Method::Head:
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      break;
    case Method::Post:
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      break;
    default:
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, std::string(method_name(h.method)).c_str());
      break;
  }
  if (h.body) {
    if (h.method == Method::Get || h.method == Method::Head)
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, std::string(method_name(h.method)).c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(h.body->size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, h.body->data());
  } else if (h.method == Method::Post || h.method == Method::Put || h.method == Method::Patch) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
  }

  // libcurl would wait for "100 Continue" before larger bodies; the service never asks.
  t->header_list = curl_slist_append(t->header_list, "Expect:");
  for (const auto& header : h.headers.entries()) {
    std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    curl_slist* next = curl_slist_append(t->header_list, line.c_str());
    if (!next) return support::fail("failed to start transfer");
    t->header_list = next;
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);
  return t;
}

asio::awaitable<Result<Response>> perform(Hop hop) {
  auto transfer = make_transfer(std::move(hop));
  if (!transfer) co_return std::unexpected(std::move(transfer).error());
  auto result = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Result<Response>)>(
      [](auto handler, std::unique_ptr<Transfer> t) {
        auto ex = asio::get_associated_executor(handler);
        asio::execution_context& owner = asio::query(ex, asio::execution::context);
        asio::use_service<TransferShutdown>(owner);
        t->owner = &owner;
        t->done = [handler = std::move(handler), ex](Result<Response> r) mutable {
          // The runtime is not ours: once the awaiting coroutine resumes, its owner may
          // destroy it, while this thread is still inside post() signalling it. The
          // handler waits until post() has returned, so that never happens.
          auto posted = std::make_shared<std::atomic<bool>>(false);
          asio::post(ex, [handler = std::move(handler), r = std::move(r), posted]() mutable {
            posted->wait(false, std::memory_order_acquire);
            std::move(handler)(std::move(r));
          });
          posted->store(true, std::memory_order_release);
          posted->notify_one();
        };
        Engine::get().submit(std::move(t));
      },
      asio::use_awaitable, std::move(*transfer));
  co_return result;
}

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

asio::awaitable<Result<Response>> Client::run(Request request, BodySink* sink, LengthSink* length) const {
  const Settings& s = *settings_;
  auto first = parse_url(request.url);
  if (!first) co_return std::unexpected(std::move(first).error());
  const Origin start = first->origin();
  Url current = std::move(*first);
  Method method = request.method;
  std::optional<std::string> body = std::move(request.body);
  Headers headers = std::move(request.headers);
  bool left_origin = false;

  for (int hops = 0;; ++hops) {
    Hop hop;
    hop.method = method;
    hop.url = current.text;
    for (const auto& d : s.headers.entries())
      if (!headers.find(d.name) && !(left_origin && d.sensitive))
        hop.headers.append(d.name, d.value, d.sensitive);
    for (const auto& h : headers.entries()) hop.headers.append(h.name, h.value, h.sensitive);
    hop.body = body;
    hop.body_cap = request.body_cap.value_or(s.limits.body_cap);
    // The certificate switch covers only the origins it was given, judged for every hop.
    hop.verify = !accepts_invalid_certs_for(current.origin());
    hop.ca_file = s.ca_file;
    hop.limits = s.limits;
    hop.sink = sink;
    hop.length = length;

    auto answer = co_await perform(std::move(hop));
    if (!answer) co_return answer;
    Response response = std::move(*answer);
    if (!is_redirect(response.status)) co_return response;
    auto location = response.headers.get("Location");
    if (!location) co_return response;
    auto target = resolve_location(current.text, *location);
    if (!target) co_return std::unexpected(std::move(target).error());
    if (s.policy && !s.policy(*target)) co_return response;
    if (hops + 1 > s.limits.max_redirects)
      co_return support::fail("too many redirects", ErrorKind::InvalidData);
    auto next = parse_url(*target);
    if (!next) co_return std::unexpected(std::move(next).error());
    if (next->scheme != "http" && next->scheme != "https")
      co_return support::fail("redirect to an unsupported scheme refused", ErrorKind::InvalidData);
    if (current.scheme == "https" && next->scheme == "http")
      co_return support::fail("insecure redirect refused", ErrorKind::InvalidData);
    if (next->origin() != start && !left_origin) {
      // Tokens and passwords stay with the origin they were meant for, for good.
      left_origin = true;
      headers.remove_sensitive();
    }
    if (response.status == 301 || response.status == 302 || response.status == 303) {
      method = Method::Get;
      body.reset();
      headers.remove("Content-Type");
      headers.remove("Content-Length");
    }
    current = std::move(*next);
  }
}

}  // namespace tarvo::http
