#pragma once
// What a built client holds; shared between the client and the engine's transfers.

#include <optional>
#include <string>
#include <vector>

#include "service/http/http.h"

namespace tarvo::http {

struct Client::Settings {
  Headers headers;
  RedirectPolicy policy;
  std::vector<Origin> insecure_origins;
  std::optional<std::string> ca_file;
  Limits limits;
};

struct ClientBuilder::Settings : Client::Settings {};

}  // namespace tarvo::http
