/*
 * Runs a scripted HTTP or HTTPS server on loopback for tests, and makes the certificates, gates
 * and gzip data they need. The server's own thread accepts connections, and every request that
 * reaches a registered handler goes to dispatch(), which records it and looks up its route. Routes
 * and records share one mutex, so a test may add routes or read requests while the server runs.
 * route() wraps its handler as a raw route, so both kinds live in one table.
 */
#include "service/testing/fake_service.h"

#include <cstdlib>
#include <set>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tarvo::testing {

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

// Stored names are in lower case, so the wanted name is lowered as well. If a header was sent more
// than once, this gives just one of its values.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  auto it = headers.find(lower(name));
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

// The gate stays open for good: a later hold() returns at once.
void Gate::release() {
  std::lock_guard lock(mutex_);
  open_ = true;
  cv_.notify_all();
}

void Gate::hold() {
  std::unique_lock lock(mutex_);
  ++arrived_;
  // Arrivals and the release share one condition variable, so all waiters are woken and each tests
  // its own condition.
  cv_.notify_all();
  // Returns after the hang limit even if nobody called release(), and the handler then answers
  // anyway.
  cv_.wait_for(lock, support::testing::kHangLimit, [&] { return open_; });
}

// The count never goes down, so handlers that have already been let go are included in n.
bool Gate::wait_for_arrivals(std::size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return arrived_ >= n; });
}

TestCertificate TestCertificate::make(const std::string& dir, const std::string& san) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  require(key != nullptr, "EC key generation failed");
  X509* cert = X509_new();
  // Versions are numbered from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starts an hour in the past, so a small clock difference does not make the certificate "not yet
  // valid".
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("fake service"),
                             -1, -1, 0);
  // Issuer and subject are the same name, and the certificate's own key signs it below: that makes
  // it self-signed.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, san},
                            std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")},
                            std::pair{NID_key_usage, std::string("critical,digitalSignature,keyCertSign")}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    require(ext != nullptr, "bad certificate extension");
    // Adds a copy, so ext is still owned here and has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes after the last change, because the signature covers the names, dates, key and
  // extensions.
  require(X509_sign(cert, key, EVP_sha256()) > 0, "certificate signing failed");

  // Numbers the files within this process, so several certificates can share a folder: the first
  // call writes cert1.pem and cert1.key.
  static int serial = 0;
  TestCertificate out;
  const std::string stem = dir + "/cert" + std::to_string(++serial);
  out.cert_path = stem + ".pem";
  out.key_path = stem + ".key";
  FILE* f = std::fopen(out.cert_path.c_str(), "w");
  require(f && PEM_write_X509(f, cert), "writing the certificate failed");
  std::fclose(f);
  f = std::fopen(out.key_path.c_str(), "w");
  require(f && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr), "writing the key failed");
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

FakeService::FakeService() : server_(std::make_unique<httplib::Server>()) { start(); }

FakeService::FakeService(const TestCertificate& tls)
    : server_(std::make_unique<httplib::SSLServer>(tls.cert_path.c_str(), tls.key_path.c_str())), tls_(true) {
  // The constructor of SSLServer does not throw on a bad certificate or key; it only leaves the
  // server invalid.
  require(server_->is_valid(), "the TLS fake could not load its certificate");
  start();
}

void FakeService::start() {
  isolate_from_proxies();
  // One connection may carry any number of requests (the default closes after five).
  server_->set_keep_alive_max_count(100000);
  // Headers and body go out in separate writes; without this the second waits for the
  // client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  // Stopping waits for idle connections to time out, so keep that short.
  server_->set_keep_alive_timeout(2);
  // One catch-all handler per method leaves the matching to dispatch(), so routes can be added
  // after the start and unrouted requests are recorded too.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  // Binding here, before the thread starts, makes the port known as soon as the constructor
  // returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  require(port_ > 0, "the fake service could not bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Bound already, so connections queue until the loop runs; waiting keeps stop() from
  // racing the start of listen.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The thread and its handlers use this object's members, so it is joined before they are
// destroyed. A handler still held at a gate delays this.
FakeService::~FakeService() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void FakeService::dispatch(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest r;
  r.method = req.method;
  r.path = req.path;
  // The path comes without the query, so that is cut from the raw target: "/a?x=1" gives "x=1".
  const auto q = req.target.find('?');
  if (q != std::string::npos) r.query = req.target.substr(q + 1);
  for (const auto& [k, v] : req.headers) r.headers.emplace(lower(k), v);
  r.body = req.body;
  r.remote_port = req.remote_port;
  RawHandler route;
  {
    // The handler is copied under the lock but called after it is released. One that waits at a
    // gate would otherwise block all other requests, and requests() as well.
    std::lock_guard lock(mutex_);
    requests_.push_back(r);
    auto it = routes_.find({req.method, req.path});
    if (it != routes_.end()) route = it->second;
  }
  if (!route) {
    res.status = 404;
    res.set_content(R"({"error":"no route"})", "application/json");
    return;
  }
  route(req, res);
}

void FakeService::route(const std::string& method, const std::string& path, Handler handler) {
  raw_route(method, path,
            [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
              // Built anew because a raw handler receives only the library's request, not the
              // record dispatch() made.
              RecordedRequest r;
              r.method = req.method;
              r.path = req.path;
              const auto q = req.target.find('?');
              if (q != std::string::npos) r.query = req.target.substr(q + 1);
              for (const auto& [k, v] : req.headers) r.headers.emplace(lower(k), v);
              r.body = req.body;
              r.remote_port = req.remote_port;
              FakeAnswer a = handler(r);
              res.status = a.status;
              for (const auto& [k, v] : a.headers) res.set_header(k, v);
              // Read for each answer, so close_connections() also affects routes registered
              // earlier.
              if (close_connections_.load()) res.set_header("Connection", "close");
              res.set_content(a.body, a.content_type);
            });
}

void FakeService::route(const std::string& method, const std::string& path, FakeAnswer answer) {
  route(method, path, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void FakeService::raw_route(const std::string& method, const std::string& path, RawHandler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = std::move(handler);
}

std::string FakeService::origin() const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

client::ServiceConfig FakeService::service_config() const {
  return client::ServiceConfig{origin() + "/tarvo-api", origin() + "/img/", origin() + "/fa/",
                               origin() + "/fb/files/", origin() + "/web"};
}

std::vector<RecordedRequest> FakeService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> FakeService::requests_to(const std::string& path) const {
  std::vector<RecordedRequest> out;
  // requests() returns a copy, so moving out of it leaves the stored records intact.
  for (auto& r : requests())
    if (r.path == path) out.push_back(std::move(r));
  return out;
}

// Counts distinct client ports among the recorded requests, so a connection that never sent a
// request is not seen.
std::size_t FakeService::connections() const {
  std::set<int> ports;
  for (const auto& r : requests()) ports.insert(r.remote_port);
  return ports.size();
}

void isolate_from_proxies() {
  for (const char* name :
       {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    ::unsetenv(name);
  ::setenv("no_proxy", "*", 1);
  ::setenv("NO_PROXY", "*", 1);
}

}  // namespace tarvo::testing

#include <zlib.h>

namespace tarvo::testing {

std::string gzip(std::string_view bytes) {
  z_stream z{};
  // The window argument 31 is 15, the largest window, plus 16, which selects a gzip wrapper
  // instead of a zlib one.
  require(deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) == Z_OK, "deflateInit2 failed");
  // The bound depends on the settings above, so it is asked for after the init. It has to hold the
  // whole output, because a single deflate call must reach the end of the stream.
  std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  require(deflate(&z, Z_FINISH) == Z_STREAM_END, "deflate failed");
  // Cuts the buffer from its upper bound to the bytes really written.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace tarvo::testing

// The fake's server library is not built with ThreadSanitizer: the synchronisation inside
// it is invisible, so its worker threads look racy to a tsan build of the tests.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n"
         "race:libcpp-httplib.so\n";
}
