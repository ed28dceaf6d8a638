#include "service/client/service.h"

#include <algorithm>
#include <mutex>

#include "service/client/client.h"
#include "service/client/session.h"
#include "support/snapshot.h"

#ifndef TARVO_API_BASE_URL
#define TARVO_API_BASE_URL "https://api.tarvo.example/tarvo-api"
#endif
#ifndef TARVO_IMAGE_HOST
#define TARVO_IMAGE_HOST "https://img.tarvo.example/"
#endif
#ifndef TARVO_FILE_HOST_A
#define TARVO_FILE_HOST_A "https://files-a.tarvo.example/"
#endif
#ifndef TARVO_WEB_HOST
#define TARVO_WEB_HOST "www.tarvo.example"
#endif
#ifndef TARVO_FILE_HOST_B
#define TARVO_FILE_HOST_B "https://files-b.tarvo.example/files/"
#endif

namespace tarvo::client {

namespace {

// The configuration with its API host, computed when it is put in force.
struct Installed {
  std::shared_ptr<const ServiceConfig> config;
  std::string api_host;
};

std::string host_of(const std::string& root) {
  if (auto url = http::parse_url(root); url && !url->host.empty()) return url->host;
  std::string_view rest = root;
  while (rest.starts_with("https://")) rest.remove_prefix(8);
  while (rest.ends_with('/')) rest.remove_suffix(1);
  return std::string(rest);
}

std::shared_ptr<const Installed> make_installed(ServiceConfig config) {
  auto out = std::make_shared<Installed>();
  out->api_host = host_of(config.api_base_url);
  out->config = std::make_shared<const ServiceConfig>(std::move(config));
  return out;
}

support::SnapshotSlot<Installed>& installed_slot() {
  static support::SnapshotSlot<Installed> slot(make_installed(ServiceConfig::built_in()));
  return slot;
}

std::shared_ptr<const Installed> installed() { return installed_slot().load(); }

}  // namespace

ServiceConfig ServiceConfig::built_in() {
  return ServiceConfig{TARVO_API_BASE_URL, TARVO_IMAGE_HOST, TARVO_FILE_HOST_A, TARVO_FILE_HOST_B,
                       "https://" TARVO_WEB_HOST};
}

std::vector<http::Origin> ServiceConfig::origins() const {
  std::vector<http::Origin> out;
  for (const std::string* url : {&api_base_url, &image_host, &file_host_a, &file_host_b}) {
    auto origin = http::origin_of(*url);
    if (origin && std::find(out.begin(), out.end(), *origin) == out.end()) out.push_back(std::move(*origin));
  }
  return out;
}

std::shared_ptr<const ServiceConfig> service_config() { return installed()->config; }

std::string API_BASE_URL() { return installed()->config->api_base_url; }

const std::string& API_HOST() {
  // Kept alive per thread so the reference outlives a test scope's swap on this thread's
  // next call at the latest; in the program the configuration never changes.
  thread_local std::shared_ptr<const Installed> held;
  held = installed();
  return held->api_host;
}

namespace detail {
void install_service_config(std::optional<ServiceConfig> config) {
  std::lock_guard lock(CLIENT_STATE_LOCK);
  installed_slot().store(make_installed(config ? std::move(*config) : ServiceConfig::built_in()));
  HTTP_CLIENT.reset();
  ACCESS_TOKEN.reset();
  AUTH_SESSION.reset();
}
}  // namespace detail

}  // namespace tarvo::client
