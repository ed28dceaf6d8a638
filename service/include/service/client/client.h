#pragma once
// Every request to the service is built and sent here: the API root, the one shared HTTP
// client, the bearer header, at most one token refresh with one retry, and the turning of
// unsuccessful answers into errors that carry the service's message and code.
//
//   auto response = co_await client::send(client::request(http::Method::Get, "/me"));
//
// The slots are read by snapshot, never under a lock; only the session code writes them,
// under CLIENT_STATE_LOCK (session.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

#include "service/client/service.h"
#include "service/http/http.h"
#include "support/error.h"
#include "support/snapshot.h"

namespace tarvo::client {

class AuthSession;

// The client every service request is built on; built on first use.
inline support::SnapshotSlot<http::Client> HTTP_CLIENT;
// The access token of the bearer header; empty while logged out.
inline support::SnapshotSlot<std::string> ACCESS_TOKEN;
// The logged-in session; empty while logged out.
inline support::SnapshotSlot<AuthSession> AUTH_SESSION;

// The service's error code of an unsuccessful answer ("EXPIRED", "UNAUTHENTICATED",
// "PENDING_DELETE_REQUEST", ...), a layer of the error: find it with
// support::find_layer<ApiErrorCode>(error).
struct ApiErrorCode {
  std::string code;
  bool operator==(const ApiErrorCode&) const = default;
};

// A builder with this program's settings: redirects to "rilo://" are handed back rather
// than followed; with accept_invalid_cert on, certificates go unverified on the service's
// own origins (and nowhere else), which the first such client of the process warns about.
http::ClientBuilder http_client_builder();
// http_client_builder with "Accept-Language" set to current_language().
support::Result<std::shared_ptr<const http::Client>> build_api_client();
// A host's answer (a body, or the "error" text in it) as an error message quotes it: the
// first 64 KiB, escaped as outside bytes are, so line breaks, terminal escapes and bytes that
// are no UTF-8 reach neither the log nor a dialog as they came.
std::string answer_text(std::string_view body);
// The chosen language, or "de-DE" before one is chosen.
std::string current_language();

// The request of `method` to API_BASE_URL followed by `path`, with the bearer header
// while a token is set. The path begins with "/", and holds visible ASCII only, no "#" or
// "\" and no "." or ".." segment; another is refused ("invalid request path"), and the
// error waits in the builder. Outside text goes in through query().
http::RequestBuilder request(http::Method method, std::string_view path);
// execute_with_refresh, then check_response.
asio::awaitable<support::Result<http::Response>> send(http::RequestBuilder builder);
// Sends the request; a 401 to a request that carried a token of the installed session
// refreshes the session once and retries once with the new token. The answer comes back
// whatever its status.
asio::awaitable<support::Result<http::Response>> execute_with_refresh(http::RequestBuilder builder);
// The response when its status is 200 to 299, else "request failed (HTTP {status}): {error}"
// (a JSON body) or "request failed ({status}): {body}" (any other body, at most 64 KiB of
// it), with an ApiErrorCode layer from the body's "code", or "UNAUTHENTICATED" for a 401.
support::Result<http::Response> check_response(http::Response response);
// Whether a 401 to `url` may be refreshed: the URL is on the API root's origin and its
// path below the root is not "/login", "/login/…" or "/register".
bool should_refresh(std::string_view url, std::string_view api_root);

// The bearer header for `url` when it is on the API origin and a token is set; the only
// way a request built outside request() (remote files, downloads) gets the token.
std::optional<http::Header> bearer_header_for(std::string_view url);

}  // namespace tarvo::client
