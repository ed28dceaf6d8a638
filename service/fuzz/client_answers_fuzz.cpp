// What the service (or a host it redirects to) answers: the first byte picks the reader.
//   0: the status check on a status (two bytes) and a body;
//   1: the login answer;
//   2: a Location value resolved against a request URL, then judged as a redirect target;
//   3: the refresh rule on URL text.
// None may crash, and the check's outcomes must keep their promises.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/client/client.h"
#include "service/client/model/read.h"
#include "service/client/session.h"
#include "service/http/http.h"

namespace {
constexpr std::string_view kRoot = "https://api.tarvo.example/tarvo-api";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      if (rest.size() < 2) return 0;
      tarvo::http::Response response;
      response.status =
          100 + (static_cast<unsigned char>(rest[0]) << 8 | static_cast<unsigned char>(rest[1])) % 500;
      response.body = std::string(rest.substr(2));
      auto checked = tarvo::client::check_response(response);
      if (checked.has_value() != response.success()) std::abort();
      if (!checked) {
        // The message keeps a bounded part of the body, and a 401 always carries a code.
        if (checked.error().root_cause().size() > (64u << 10) + 64) std::abort();
        if (response.status == 401 && !support::find_layer<tarvo::client::ApiErrorCode>(checked.error()))
          std::abort();
      }
      break;
    }
    case 1: {
      (void)tarvo::client::read<tarvo::client::LoginResp>(rest);
      break;
    }
    case 2: {
      const auto nl = rest.find('\n');
      const std::string base =
          nl == std::string_view::npos ? std::string(kRoot) + "/x" : std::string(rest.substr(0, nl));
      const std::string_view location = nl == std::string_view::npos ? rest : rest.substr(nl + 1);
      if (auto target = tarvo::http::resolve_location(base, location)) {
        (void)tarvo::http::parse_url(*target);
        (void)tarvo::client::should_refresh(*target, kRoot);
      }
      break;
    }
    case 3: {
      (void)tarvo::client::should_refresh(rest, kRoot);
      (void)tarvo::http::origin_of(rest);
      break;
    }
  }
  return 0;
}
