/*
 * Validates headers and URLs and gathers HTTP requests until they are sent. ClientBuilder collects
 * settings, and build() checks them and gives the new Client a copy of its own. Client::request()
 * starts a RequestBuilder that holds either a Request or an error, and its setters do nothing once
 * an error is there. A bad URL or header is therefore reported late, by split() or send(). send()
 * passes the finished request to Client::execute(), which, like both forms of execute_to(), goes
 * through run(). All URL parsing uses libcurl's URL API, with a fresh handle for each call.
 */
#include "service/http/http.h"

#include <algorithm>
#include <memory>

#include <curl/curl.h>
#include <fmt/format.h>

#include "http/settings.h"

namespace tarvo::http {

using support::Error;
using support::ErrorKind;
using support::Result;

std::string_view method_name(Method method) {
  switch (method) {
    case Method::Get:
      return "GET";
    case Method::Head:
      return "HEAD";
    case Method::Post:
      return "POST";
    case Method::Put:
      return "PUT";
    case Method::Patch:
      return "PATCH";
    case Method::Delete:
      return "DELETE";
  }
  // Reached only by a value outside the enumerators.
  return "GET";
}

namespace {

// Folds ASCII letters only, so the result does not depend on the locale. The sizes are compared
// first because std::equal reads as many characters from b as a has.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

bool token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps 'A' (0x41) to 'a' (0x61), so one range test covers both cases. Bytes
  // from 0x80 up stay above 'z' and are refused.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Owns one handle of libcurl's URL API.
struct UrlHandle {
  // Null when curl cannot allocate, so users check h before the first call. The cleanup accepts
  // null.
  CURLU* h = curl_url();
  ~UrlHandle() { curl_url_cleanup(h); }
  UrlHandle() = default;
  UrlHandle(const UrlHandle&) = delete;
  UrlHandle& operator=(const UrlHandle&) = delete;

  // Gives nullopt for an absent part as well as for any other failure. The text is copied because
  // curl's buffer has to go back through curl_free.
  std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const {
    char* out = nullptr;
    if (curl_url_get(h, which, &out, flags) != CURLUE_OK) return std::nullopt;
    std::string text(out);
    curl_free(out);
    return text;
  }
};

// Lets curl parse schemes it cannot transfer itself, which is why Client::request() tests the
// scheme on its own.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

Error url_error(CURLUcode code) {
  return Error(curl_url_strerror(code), ErrorKind::InvalidInput).context("invalid URL");
}

// Returns 0 for a scheme it does not know.
std::uint16_t default_port(std::string_view scheme) {
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "ftp") return 21;
  return 0;
}

}  // namespace

void Headers::append(std::string name, std::string value, bool sensitive) {
  entries_.push_back(Header{std::move(name), std::move(value), sensitive});
}

// Drops every header of that name, whatever its case, and adds the new one at the end. The removal
// comes first because it still reads name, which the append moves away.
void Headers::set(std::string name, std::string value, bool sensitive) {
  remove(name);
  append(std::move(name), std::move(value), sensitive);
}

// The name must not be a view into a header stored here, since erasing moves entries while the
// comparison still reads it.
void Headers::remove(std::string_view name) {
  std::erase_if(entries_, [&](const Header& h) { return same_name(h.name, name); });
}

// Returns the first match in order of insertion. The pointer refers to the stored entry, so use it
// before the list changes again; the views from get() and get_all() are bound in the same way.
const Header* Headers::find(std::string_view name) const {
  for (const auto& h : entries_)
    if (same_name(h.name, name)) return &h;
  return nullptr;
}

std::optional<std::string_view> Headers::get(std::string_view name) const {
  const Header* h = find(name);
  if (!h) return std::nullopt;
  return std::string_view(h->value);
}

std::vector<std::string_view> Headers::get_all(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& h : entries_)
    if (same_name(h.name, name)) out.push_back(h.value);
  return out;
}

// Tab (0x09) is the one control character let through. Refusing CR and LF keeps a value from
// ending its line and starting another header. An empty value and bytes from 0x80 up pass.
Result<void> check_header_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c <= 0x08) || (c >= 0x0A && c <= 0x1F) || c == 0x7F)
      return support::fail("invalid header value", ErrorKind::InvalidInput);
  return {};
}

Result<void> check_header_name(std::string_view name) {
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return token_char(c); }))
    return support::fail("invalid header name", ErrorKind::InvalidInput);
  return {};
}

Result<Url> parse_url(std::string_view text) {
  UrlHandle u;
  if (!u.h) return support::fail("out of memory", ErrorKind::Other);
  // curl needs a null-terminated string, which a view does not promise.
  const std::string owned(text);
  if (auto rc = curl_url_set(u.h, CURLUPART_URL, owned.c_str(), kParseFlags); rc != CURLUE_OK)
    return std::unexpected(url_error(rc));
  Url out;
  out.scheme = u.part(CURLUPART_SCHEME).value_or("");
  out.host = u.part(CURLUPART_HOST).value_or("");
  // Host names ignore case, so "Example.COM" and "example.com" must give the same text.
  std::transform(out.host.begin(), out.host.end(), out.host.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (auto port = u.part(CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
    unsigned long n = std::strtoul(port->c_str(), nullptr, 10);
    out.port = n <= 65535 ? static_cast<std::uint16_t>(n) : 0;
  } else {
    out.port = default_port(out.scheme);
  }
  out.path = u.part(CURLUPART_PATH).value_or("/");
  out.query = u.part(CURLUPART_QUERY);
  out.text = u.part(CURLUPART_URL).value_or(owned);
  return out;
}

Result<Origin> origin_of(std::string_view url) {
  auto parsed = TRY(parse_url(url));
  return parsed.origin();
}

Result<std::string> resolve_location(std::string_view base, std::string_view location) {
  UrlHandle u;
  if (!u.h) return support::fail("out of memory");
  const std::string b(base), l(location);
  if (auto rc = curl_url_set(u.h, CURLUPART_URL, b.c_str(), kParseFlags); rc != CURLUE_OK)
    return std::unexpected(url_error(rc));
  // A reference resolves against the base; an absolute one replaces it.
  if (auto rc = curl_url_set(u.h, CURLUPART_URL, l.c_str(), kParseFlags); rc != CURLUE_OK)
    return std::unexpected(url_error(rc).context("invalid redirect location"));
  auto out = u.part(CURLUPART_URL);
  if (!out) return support::fail("invalid redirect location", ErrorKind::InvalidData);
  return *out;
}

// Encodes byte by byte for a form or query string: a space becomes '+', and other bytes outside
// the kept set become '%' and two hex digits. "a b&c" gives "a+b%26c", since '&' is 0x26.
std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '-' ||
                            c == '.' || c == '_' || c == '*';
    if (unreserved) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Client and builder

ClientBuilder::ClientBuilder() : settings_(std::make_shared<Settings>()) {}

// Adds to the headers given so far and checks nothing yet; build() does that.
ClientBuilder& ClientBuilder::default_header(std::string name, std::string value, bool sensitive) {
  settings_->headers.append(std::move(name), std::move(value), sensitive);
  return *this;
}

ClientBuilder& ClientBuilder::redirect_policy(RedirectPolicy policy) {
  settings_->policy = std::move(policy);
  return *this;
}

// Replaces the whole list, unlike default_header(), which adds to its own.
ClientBuilder& ClientBuilder::accept_invalid_certs_for(std::vector<Origin> origins) {
  settings_->insecure_origins = std::move(origins);
  return *this;
}

ClientBuilder& ClientBuilder::ca_file(std::string path) {
  settings_->ca_file = std::move(path);
  return *this;
}

ClientBuilder& ClientBuilder::limits(Limits limits) {
  settings_->limits = limits;
  return *this;
}

Result<std::shared_ptr<const Client>> ClientBuilder::build() const {
  for (const auto& h : settings_->headers.entries()) {
    TRY(check_header_name(h.name));
    TRY(check_header_value(h.value));
  }
  // Zero is a valid limit; only negative ones are refused.
  if (settings_->limits.max_redirects < 0)
    return support::fail("invalid redirect limit", ErrorKind::InvalidInput);
  // The built client keeps a copy, so later changes to this builder do not reach it.
  const Client::Settings& base = *settings_;
  // The Client has to be owned by a shared_ptr, because request() calls shared_from_this().
  return std::shared_ptr<const Client>(
      std::make_shared<Client>(std::make_shared<const Client::Settings>(base)));
}

Client::Client(std::shared_ptr<const Settings> settings) : settings_(std::move(settings)) {}

// Never fails directly: an error is stored in the returned builder. The builder also shares
// ownership of the client, so the client outlives the caller's own pointer if need be.
RequestBuilder Client::request(Method method, std::string_view url) const {
  auto client = shared_from_this();
  // Only the normalised text and the scheme are needed here; every request is built this
  // way, so the URL is read once and asked for no more parts than that.
  UrlHandle u;
  const std::string owned(url);
  if (!u.h) return RequestBuilder(std::move(client), support::fail("out of memory"));
  if (auto rc = curl_url_set(u.h, CURLUPART_URL, owned.c_str(), kParseFlags); rc != CURLUE_OK)
    return RequestBuilder(std::move(client), std::unexpected(url_error(rc)));
  auto scheme = u.part(CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https"))
    return RequestBuilder(std::move(client),
                          support::fail("unsupported URL scheme", ErrorKind::InvalidInput));
  Request r;
  r.method = method;
  r.url = u.part(CURLUPART_URL).value_or(owned);
  return RequestBuilder(std::move(client), std::move(r));
}

RequestBuilder Client::get(std::string_view url) const { return request(Method::Get, url); }
RequestBuilder Client::post(std::string_view url) const { return request(Method::Post, url); }

const Headers& Client::default_headers() const { return settings_->headers; }

bool Client::accepts_invalid_certs_for(const Origin& origin) const {
  return std::find(settings_->insecure_origins.begin(), settings_->insecure_origins.end(), origin) !=
         settings_->insecure_origins.end();
}

// Not a coroutine itself: it returns run()'s awaitable, so a pointer to a local of this function
// would dangle by the time the transfer runs.
asio::awaitable<Result<Response>> Client::execute(Request request) const {
  return run(std::move(request), nullptr);
}

asio::awaitable<Result<Response>> Client::execute_to(Request request, BodySink sink) const {
  // The sink lives in this frame for as long as the transfer runs.
  auto result = co_await run(std::move(request), &sink);
  co_return result;
}

asio::awaitable<Result<Response>> Client::execute_to(Request request, BodySink sink,
                                                     LengthSink length) const {
  // Both sinks are passed by address, so this has to await run() here rather than return its
  // awaitable as execute() does.
  auto result = co_await run(std::move(request), &sink, &length);
  co_return result;
}

RequestBuilder::RequestBuilder(std::shared_ptr<const Client> client, Result<Request> request)
    : client_(std::move(client)), request_(std::move(request)) {}

// Keeps the first error; later ones are dropped.
RequestBuilder& RequestBuilder::fail_with(Error error) {
  if (request_) request_ = std::unexpected(std::move(error));
  return *this;
}

// Repeating a name adds a second header instead of replacing the first.
RequestBuilder& RequestBuilder::header(std::string_view name, std::string_view value, bool sensitive) & {
  if (!request_) return *this;
  if (auto ok = check_header_name(name); !ok) return fail_with(std::move(ok).error());
  if (auto ok = check_header_value(value); !ok) return fail_with(std::move(ok).error());
  request_->headers.append(std::string(name), std::string(value), sensitive);
  return *this;
}

RequestBuilder& RequestBuilder::body(std::string bytes, std::string_view content_type) & {
  if (!request_) return *this;
  // set() rather than append(), so calling body() again leaves a single Content-Type.
  request_->headers.set("Content-Type", std::string(content_type));
  request_->body = std::move(bytes);
  return *this;
}

RequestBuilder& RequestBuilder::query(std::string_view key, std::string_view value) & {
  if (!request_) return *this;
  std::string& url = request_->url;
  // A parsed URL keeps any fragment last; the pair goes before it.
  const auto hash = url.find('#');
  std::string fragment;
  if (hash != std::string::npos) {
    fragment = url.substr(hash);
    url.resize(hash);
  }
  // Searched only after the fragment is cut off, since a '?' inside a fragment starts no query. A
  // URL that already ends in '?' or '&' needs no separator.
  const auto q = url.find('?');
  if (q == std::string::npos) {
    url += '?';
  } else if (q + 1 != url.size() && url.back() != '&') {
    url += '&';
  }
  url += form_encode(key);
  url += '=';
  url += form_encode(value);
  url += fragment;
  return *this;
}

RequestBuilder& RequestBuilder::body_cap(std::size_t bytes) & {
  if (request_) request_->body_cap = bytes;
  return *this;
}

std::pair<std::shared_ptr<const Client>, Result<Request>> RequestBuilder::split() && {
  return {std::move(client_), std::move(request_)};
}

// An asio awaitable starts only when awaited, and the body reads the builder at that point, so the
// builder must still exist then. Awaiting the whole chain in one expression ensures this.
asio::awaitable<Result<Response>> RequestBuilder::send() && {
  // Moves the client pointer into this frame, which keeps the client alive until the response is
  // there.
  auto [client, request] = std::move(*this).split();
  if (!request) co_return std::unexpected(std::move(request).error());
  auto response = co_await client->execute(std::move(*request));
  co_return response;
}

}  // namespace tarvo::http
