#pragma once
// Where the service lives. The addresses are deployment settings given to CMake
// (TARVO_API_BASE_URL, TARVO_IMAGE_HOST, TARVO_FILE_HOST_A, TARVO_FILE_HOST_B,
// TARVO_WEB_HOST); tests install their own fakes' addresses through
// client::testing::ServiceScope.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/http/http.h"

namespace tarvo::client {

struct ServiceConfig {
  // The API root: an https URL whose path is "/tarvo-api", without a trailing "/". Every
  // service path is appended to it as it stands.
  std::string api_base_url;
  // URL prefixes of the image host ("/" last) and the two file hosts (A: "/" last; B:
  // "/files/" last).
  std::string image_host;
  std::string file_host_a;
  std::string file_host_b;
  // The web site: "https://" and the host this build was configured with
  // (TARVO_WEB_HOST), without a trailing "/"; the terms and chart pages lie below it.
  std::string web_base_url;

  // The addresses this build was configured with.
  static ServiceConfig built_in();
  // The origins of the four addresses (those that parse), the only ones the certificate
  // switch may cover.
  std::vector<http::Origin> origins() const;
};

// The configuration in force.
std::shared_ptr<const ServiceConfig> service_config();
// API_BASE_URL: the API root of the configuration in force.
std::string API_BASE_URL();
// API_HOST: the host of the API root; when the root has none, the root without every
// leading "https://" and trailing "/". Computed once per configuration.
const std::string& API_HOST();

namespace detail {
// Puts `config` in force (the built-in one for none) and empties the client slots, so
// nothing built for the previous service survives. For test scopes only.
void install_service_config(std::optional<ServiceConfig> config);
}  // namespace detail

}  // namespace tarvo::client
