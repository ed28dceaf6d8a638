/*
 * Builds, sends and judges the calls to the service's API. A call starts in request(), which joins
 * a checked path to the configured base URL and adds the current token; send() passes it through
 * execute_with_refresh, which may renew the session after a 401 and repeat the call once, and then
 * check_response turns an unsuccessful answer into an error. The client, the token and the session
 * are shared and can be replaced at any time, so each step loads its own copy and the session is
 * checked again after each wait.
 */
#include "service/client/client.h"

#include <atomic>

#include <fmt/format.h>

#include "service/client/session.h"
#include "service/data/data.h"
#include "log/log.h"
#include "l10n/langs.h"
#include "support/json/read.h"
#include "support/panic.h"
#include "support/escaped_text.h"

namespace tarvo::client {

using support::Error;
using support::Result;

namespace {

// Whether the record can be read. A thread holding a guard of it has it installed, and its
// read below then panics on the re-entry; asking installed() there would wait on the very
// lock the thread holds.
bool data_ready() { return data::DATA.held_by_this_thread() || data::DATA.installed(); }

constexpr std::string_view kBearer = "Bearer ";

// The API client before the first set_token: no default headers.
std::shared_ptr<const http::Client> api_client() {
  // Two threads may both find nothing stored and both build a client. The exchange keeps the one
  // that was stored first, and the loser returns that one from `expected`, dropping its own.
  auto client = HTTP_CLIENT.load();
  if (client) return client;
  auto built = support::must(http_client_builder().build(), "building the default HTTP client");
  std::shared_ptr<const http::Client> expected;
  if (HTTP_CLIENT.compare_exchange(expected, built)) return built;
  return expected;
}

// Refuses a path that could change meaning once it is appended to the base URL: "/a/../b" and
// "/a#b" fail, while "/a/..b" and "/a?x=../b" pass, since dot segments are looked for only before
// the "?".
bool valid_path(std::string_view path) {
  if (!path.starts_with('/')) return false;
  for (unsigned char c : path)
    if (c <= 0x20 || c >= 0x7F || c == '#' || c == '\\') return false;
  // Segments of the path proper; the query may hold anything visible.
  std::string_view rest = path.substr(0, path.find('?'));
  // At the top of each turn `rest` begins with "/". For "/a/" the segments are "a" and then an
  // empty one, which is allowed and ends the loop.
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the "/"
    const auto end = rest.find('/');
    const std::string_view segment = rest.substr(0, end);
    if (segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  return true;
}

// Text that reads as a header value: tab and 0x20 to 0x7E only.
bool readable_header(std::string_view value) {
  for (unsigned char c : value)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

// The text is made before the call because `code` is moved away inside it.
Error with_code(Error error, std::string code) {
  auto text = fmt::format("ErrorCode({})", code);
  return std::move(error).context_with(std::move(text), ApiErrorCode{std::move(code)});
}

}  // namespace

std::string answer_text(std::string_view body) {
  constexpr std::size_t kKept = 64u << 10;
  // Cutting before escaping bounds the work: of a 1 MiB body only the first 65,536 bytes are
  // looked at.
  return support::escaped_text(body.substr(0, kKept), kKept);
}

http::ClientBuilder http_client_builder() {
  http::ClientBuilder builder;
  // A "rilo://" target names a file of the gateway: the caller resolves it.
  builder.redirect_policy([](std::string_view target) { return !target.starts_with("rilo://"); });
  // Until the record can be read, certificates stay verified. The setting is taken when the
  // builder is made, so a later change reaches only clients built afterwards.
  bool insecure = false;
  if (data_ready()) insecure = data::get_data()->accept_invalid_cert;
  if (insecure) {
    builder.accept_invalid_certs_for(service_config()->origins());
    static std::atomic<bool> warned = false;
    // exchange returns the old value, so just one caller logs the warning, even when several
    // threads build clients at once.
    if (!warned.exchange(true))
      QUIL_WARN("tarvo::client",
                "accept_invalid_cert is on: certificates of the service's hosts are not verified");
  }
  return builder;
}

std::string current_language() {
  if (data_ready()) {
    auto data = data::get_data();
    if (data->language) return *data->language;
  }
  return std::string(l10n::LANGS[0]);
}

// The language is fixed in the client's default headers, so changing it takes a new client.
// HTTP_CLIENT is not touched here; storing the result is up to the caller.
Result<std::shared_ptr<const http::Client>> build_api_client() {
  const std::string language = current_language();
  TRY(http::check_header_value(language));
  auto builder = http_client_builder();
  builder.default_header("Accept-Language", language);
  return builder.build();
}

// A bad path does not fail here: the builder carries the error, and it comes out when the request
// is sent.
http::RequestBuilder request(http::Method method, std::string_view path) {
  auto client = api_client();
  if (!valid_path(path))
    return http::RequestBuilder(std::move(client),
                                support::fail("invalid request path", support::ErrorKind::InvalidInput));
  auto base = service_config();
  std::string url;
  url.reserve(base->api_base_url.size() + path.size());
  url += base->api_base_url;
  url += path;
  auto builder = client->request(method, url);
  if (auto token = ACCESS_TOKEN.load()) {
    std::string value;
    value.reserve(kBearer.size() + token->size());
    value += kBearer;
    value += *token;
    builder.header("Authorization", value, true);
  }
  return builder;
}

asio::awaitable<Result<http::Response>> send(http::RequestBuilder builder) {
  auto response = co_await execute_with_refresh(std::move(builder));
  if (!response) co_return response;
  co_return check_response(std::move(*response));
}

asio::awaitable<Result<http::Response>> execute_with_refresh(http::RequestBuilder builder) {
  const auto session = AUTH_SESSION.load();
  auto [client, request] = std::move(builder).split();
  if (!request) co_return std::unexpected(std::move(request).error());

  // The token and a copy of the request must be taken now, as execute consumes the request. Both
  // stay empty when a refresh could not help, and a 401 is then handed back unchanged.
  std::optional<std::string> failed_token;
  std::optional<http::Request> retry;
  if (should_refresh(request->url, service_config()->api_base_url)) {
    if (auto auth = request->headers.get("Authorization");
        auth && readable_header(*auth) && auth->starts_with(kBearer)) {
      failed_token = std::string(auth->substr(kBearer.size()));
      retry = *request;
    }
  }

  auto first = co_await client->execute(std::move(*request));
  if (!first) co_return first;
  if (first->status != 401) co_return first;
  if (!failed_token || !retry || !session || !session->knows_token(*failed_token) ||
      !AuthSession::is_current(session))
    co_return first;

  // If the refresh fails, its error replaces the 401 answer.
  auto refreshed = co_await AuthSession::refresh(session, *failed_token, false);
  if (!refreshed) co_return std::unexpected(std::move(refreshed).error());
  // The session may have been replaced during the wait; repeating the request then would send it
  // under another login, so the first answer stands.
  if (!AuthSession::is_current(session)) co_return first;

  const auto pair = session->current();
  std::string value = fmt::format("{}{}", kBearer, pair->access);
  if (auto ok = http::check_header_value(value); !ok) co_return std::unexpected(std::move(ok).error());
  retry->headers.set("Authorization", std::move(value), true);
  // The first attempt's client, even if HTTP_CLIENT has been replaced meanwhile.
  auto second = co_await client->execute(std::move(*retry));
  co_return second;
}

// An unfollowed redirect counts as a failure too, so a caller that wants a 3xx answer must use
// execute_with_refresh directly. A 401 always carries an error code: the service's own if its JSON
// has one, otherwise "UNAUTHENTICATED".
Result<http::Response> check_response(http::Response response) {
  if (response.success()) return response;
  const bool unauthorized = response.status == 401;
  const std::string status = fmt::format("{}", response.status);
  std::string body = std::move(response.body);
  // A cut body is seldom whole JSON; the error says it was cut, not only what it read.
  const std::string cut = response.body_cut ? " (the answer's body was cut at 1 MiB)" : "";

  if (auto json = support::json::read_value(body)) {
    std::string message = "unknown error";
    std::optional<std::string> code;
    if (json->is_object()) {
      if (const auto* e = json->find("error"); e && e->is_string()) message = answer_text(e->as_string());
      if (const auto* c = json->find("code"); c && c->is_string()) code = c->as_string();
    }
    Error error(fmt::format("request failed (HTTP {}): {}{}", status, message, cut));
    if (code) return std::unexpected(with_code(std::move(error), std::move(*code)));
    if (unauthorized) return std::unexpected(with_code(std::move(error), "UNAUTHENTICATED"));
    return std::unexpected(std::move(error));
  }
  Error error(fmt::format("request failed ({}): {}{}", status, answer_text(body), cut));
  if (unauthorized) return std::unexpected(with_code(std::move(error), "UNAUTHENTICATED"));
  return std::unexpected(std::move(error));
}

bool should_refresh(std::string_view url, std::string_view api_root) {
  auto root = http::parse_url(api_root);
  if (!root) return false;
  auto target = http::parse_url(url);
  if (!target) return false;
  if (target->origin() != root->origin()) return false;
  std::string_view path = target->path;
  std::string_view root_path = root->path;
  // A root written without a path reads as "/", which every path begins with but which
  // must not be cut from it.
  if (root_path != "/" && path.starts_with(root_path)) path.remove_prefix(root_path.size());
  return !(path == "/login" || path.starts_with("/login/") || path == "/register");
}

// The token goes only to the API's own origin: another host, port or scheme gets no header,
// whatever the path.
std::optional<http::Header> bearer_header_for(std::string_view url) {
  auto token = ACCESS_TOKEN.load();
  if (!token) return std::nullopt;
  auto target = http::origin_of(url);
  auto api = http::origin_of(service_config()->api_base_url);
  if (!target || !api || *target != *api) return std::nullopt;
  return http::Header{"Authorization", fmt::format("{}{}", kBearer, *token), true};
}

}  // namespace tarvo::client
