#pragma once
// The HTTP layer every online feature sends through: libcurl over OpenSSL, one multi
// handle on a thread of its own ("http"), results handed back to the awaiting coroutine's
// executor. Clients are shared and never change once built; a request is built on a
// client, may be copied for a retry, and is executed as often as needed.
//
//   auto client = TRY(http::ClientBuilder().default_header("Accept-Language", "en-US").build());
//   auto response = co_await client->get("https://host/x").query("q", "a b").send();
//
// Redirects are followed here, not by libcurl, so that each hop can be judged: the client's
// policy is asked about every target, sensitive headers never cross to another origin, and
// https never falls back to http. Header values marked sensitive and bodies never reach a
// log line or an error text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "support/error.h"
#include "support/json/write.h"

namespace tarvo::http {

enum class Method : std::uint8_t { Get, Head, Post, Put, Patch, Delete };
std::string_view method_name(Method method);

struct Header {
  std::string name;
  std::string value;
  // Kept out of every log line, error text and debug form (tokens, passwords).
  bool sensitive = false;
};

// Header lines in order; names compare without regard to letter case.
class Headers {
 public:
  void append(std::string name, std::string value, bool sensitive = false);
  // Replaces every line of that name with one.
  void set(std::string name, std::string value, bool sensitive = false);
  void remove(std::string_view name);
  void remove_sensitive() {
    std::erase_if(entries_, [](const Header& h) { return h.sensitive; });
  }
  // The first line of that name.
  const Header* find(std::string_view name) const;
  std::optional<std::string_view> get(std::string_view name) const;
  std::vector<std::string_view> get_all(std::string_view name) const;
  const std::vector<Header>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

 private:
  std::vector<Header> entries_;
};

// "invalid header value" for bytes 0x00 to 0x08, 0x0A to 0x1F and 0x7F (tab is allowed);
// the value itself is never quoted, as it may be a secret.
support::Result<void> check_header_value(std::string_view value);
// "invalid header name" for an empty name or a byte outside the token characters.
support::Result<void> check_header_name(std::string_view name);

// Scheme, host in lower case, and port with the scheme's default filled in.
struct Origin {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const Origin&) const = default;
};

// An absolute URL as libcurl's URL API reads it.
struct Url {
  std::string text;  // the normalised form
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;  // explicit or the scheme's default; 0 when the scheme has none
  std::string path;
  std::optional<std::string> query;
  Origin origin() const { return Origin{scheme, host, port}; }
};

// "invalid URL" with libcurl's reason as the cause. Schemes libcurl does not speak parse
// too (a "rilo://" redirect target must reach the policy).
support::Result<Url> parse_url(std::string_view text);
support::Result<Origin> origin_of(std::string_view url);
// A Location value resolved against the URL it was answered to.
support::Result<std::string> resolve_location(std::string_view base, std::string_view location);
// Form-urlencoding of one key or value: unreserved bytes as they are, space as "+", every
// other byte as "%XX".
std::string form_encode(std::string_view text);

// Asked with the target of every redirect: follow it, or hand the 3xx response back.
using RedirectPolicy = std::function<bool(std::string_view target)>;
// Takes the body of a response in pieces as they arrive, on the "http" thread. An error
// ends the transfer with that error.
using BodySink = std::function<support::Result<void>(std::string_view chunk)>;
// Told the final answer's declared body length (none without a Content-Length) once,
// before its first chunk reaches the sink; on the "http" thread.
using LengthSink = std::function<void(std::optional<std::uint64_t> length)>;

// The most of an error answer's body that is kept: it is read only for its message.
inline constexpr std::size_t kErrorBodyCap = std::size_t{1} << 20;

struct Limits {
  std::chrono::milliseconds connect_timeout{30'000};
  // A transfer slower than this many bytes per second for `stall_time` ends as timed out.
  long stall_bytes_per_second = 1;
  std::chrono::seconds stall_time{60};
  // Bytes of a response after decoding, unless the request sets its own cap.
  std::size_t body_cap = 64u << 20;
  int max_redirects = 10;
};

struct Request {
  Method method = Method::Get;
  std::string url;
  Headers headers;
  std::optional<std::string> body;
  std::optional<std::size_t> body_cap;
};

struct Response {
  int status = 0;
  Headers headers;
  std::string body;
  std::string url;  // where the answer came from, after redirects
  // An error answer (status 400 and above) keeps at most kErrorBodyCap bytes of its body;
  // this says the rest was dropped.
  bool body_cut = false;

  bool success() const { return status >= 200 && status <= 299; }
};

class Client;
class RequestBuilder;

class ClientBuilder {
 public:
  ClientBuilder();
  ClientBuilder& default_header(std::string name, std::string value, bool sensitive = false);
  ClientBuilder& redirect_policy(RedirectPolicy policy);
  // Server certificates are not verified on hops to these origins (and only there).
  ClientBuilder& accept_invalid_certs_for(std::vector<Origin> origins);
  // A CA bundle trusted in place of the system's; for tests with their own certificate.
  ClientBuilder& ca_file(std::string path);
  ClientBuilder& limits(Limits limits);
  support::Result<std::shared_ptr<const Client>> build() const;

 private:
  struct Settings;
  std::shared_ptr<Settings> settings_;
};

class Client : public std::enable_shared_from_this<Client> {
 public:
  struct Settings;
  explicit Client(std::shared_ptr<const Settings> settings);

  RequestBuilder request(Method method, std::string_view url) const;
  RequestBuilder get(std::string_view url) const;
  RequestBuilder post(std::string_view url) const;

  // Sends the request, following redirects as the policy allows; the body is read whole,
  // up to the cap.
  asio::awaitable<support::Result<Response>> execute(Request request) const;
  // The same, but the final answer's body goes to `sink` as it arrives (the response's
  // body stays empty); bodies of redirects are kept as execute keeps them.
  asio::awaitable<support::Result<Response>> execute_to(Request request, BodySink sink) const;
  asio::awaitable<support::Result<Response>> execute_to(Request request, BodySink sink,
                                                        LengthSink length) const;

  const Headers& default_headers() const;
  bool accepts_invalid_certs_for(const Origin& origin) const;

 private:
  asio::awaitable<support::Result<Response>> run(Request request, BodySink* sink,
                                                 LengthSink* length = nullptr) const;
  std::shared_ptr<const Settings> settings_;
};

class RequestBuilder {
 public:
  RequestBuilder(std::shared_ptr<const Client> client, support::Result<Request> request);

  RequestBuilder& header(std::string_view name, std::string_view value, bool sensitive = false) &;
  RequestBuilder&& header(std::string_view name, std::string_view value, bool sensitive = false) && {
    return std::move(header(name, value, sensitive));
  }
  RequestBuilder& body(std::string bytes, std::string_view content_type) &;
  RequestBuilder&& body(std::string bytes, std::string_view content_type) && {
    return std::move(body(std::move(bytes), content_type));
  }
  // A compact JSON text, sent as "application/json".
  RequestBuilder& json_text(std::string text) & { return body(std::move(text), "application/json"); }
  RequestBuilder&& json_text(std::string text) && { return std::move(json_text(std::move(text))); }
  // A record written by the JSON writer; its error becomes the pending error.
  template <class T>
  RequestBuilder& json(const T& value) & {
    auto text = support::json::write(value);
    if (!text) return fail_with(std::move(text).error());
    return json_text(std::move(*text));
  }
  template <class T>
  RequestBuilder&& json(const T& value) && {
    return std::move(json(value));
  }
  // Appends "key=value", both form-urlencoded, to the URL's query.
  RequestBuilder& query(std::string_view key, std::string_view value) &;
  RequestBuilder&& query(std::string_view key, std::string_view value) && {
    return std::move(query(key, value));
  }
  RequestBuilder& body_cap(std::size_t bytes) &;
  RequestBuilder&& body_cap(std::size_t bytes) && { return std::move(body_cap(bytes)); }

  // Every body is held as bytes, so every request can be copied.
  std::optional<RequestBuilder> try_clone() const { return *this; }

  const std::shared_ptr<const Client>& client() const { return client_; }
  // The request, or the error that building it met.
  const support::Result<Request>& request() const { return request_; }
  std::pair<std::shared_ptr<const Client>, support::Result<Request>> split() &&;

  asio::awaitable<support::Result<Response>> send() &&;

 private:
  RequestBuilder& fail_with(support::Error error);
  std::shared_ptr<const Client> client_;
  support::Result<Request> request_;
};

}  // namespace tarvo::http
