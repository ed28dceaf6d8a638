#pragma once
// A scripted stand-in for the online service (or any other host) on 127.0.0.1, on a port
// the system picks. Each test gives it the routes it needs; every request is recorded,
// with its connection, and a route may hold its answer at a gate until the test lets it
// go. The TLS variant serves a certificate the test made (TestCertificate).
//
//   FakeService api;
//   api.route("GET", "/tarvo-api/me", {200, R"({"id":1,...})"});
//   ServiceScope scope(api.service_config());

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

#include "service/client/service.h"
#include "support/testing/eventually.h"

namespace tarvo::testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string query;                                // as sent, without the "?"
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  int remote_port = 0;  // tells the connections apart

  std::optional<std::string> header(const std::string& name) const;
};

struct FakeAnswer {
  FakeAnswer(int status = 200, std::string body = {}, std::string content_type = "application/json",
             std::vector<std::pair<std::string, std::string>> headers = {})
      : status(status),
        body(std::move(body)),
        content_type(std::move(content_type)),
        headers(std::move(headers)) {}
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

// Holds answers until released. Every wait is bounded by the hang limit, so a broken test
// fails rather than hangs, while a slow one on a busy machine still gets its answers in the
// order it chose.
class Gate {
 public:
  void release();
  // Called in a handler: counts an arrival and waits for release().
  void hold();
  // Waits (at most `timeout`) until `n` handlers are held.
  bool wait_for_arrivals(std::size_t n, std::chrono::milliseconds timeout = support::testing::kHangLimit);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t arrived_ = 0;
  bool open_ = false;
};

// A self-signed certificate and its key, written as PEM files into `dir`; `san` is the
// subjectAltName text ("IP:127.0.0.1", "DNS:other.example").
struct TestCertificate {
  std::string cert_path;
  std::string key_path;
  static TestCertificate make(const std::string& dir, const std::string& san);
};

class FakeService {
 public:
  using Handler = std::function<FakeAnswer(const RecordedRequest&)>;
  using RawHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

  FakeService();
  explicit FakeService(const TestCertificate& tls);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // Routes match the method and the exact path; the last route given for them wins. An
  // unrouted request is answered 404 (and recorded).
  void route(const std::string& method, const std::string& path, Handler handler);
  void route(const std::string& method, const std::string& path, FakeAnswer answer);
  // From now on every answer of route() closes its connection, so that the fake stops at
  // once instead of waiting out its keep-alive.
  void close_connections() { close_connections_.store(true); }
  // Full control of the answer (streams, missing lengths).
  void raw_route(const std::string& method, const std::string& path, RawHandler handler);

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (https for the TLS variant).
  std::string origin() const;
  // A configuration whose API root is this fake's "/tarvo-api".
  client::ServiceConfig service_config() const;

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(const std::string& path) const;
  std::size_t connections() const;

 private:
  void start();
  void dispatch(const httplib::Request& req, httplib::Response& res);

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, RawHandler> routes_;
  std::vector<RecordedRequest> requests_;
  std::atomic<bool> close_connections_{false};
};

// Clears the proxy variables and sets no_proxy=*, so no test traffic leaves loopback.
void isolate_from_proxies();

}  // namespace tarvo::testing

namespace tarvo::testing {
// `bytes` as one gzip member.
std::string gzip(std::string_view bytes);
}  // namespace tarvo::testing
