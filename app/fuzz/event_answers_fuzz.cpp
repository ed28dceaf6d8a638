// What the service answers to the event scene: a status (two bytes) and a body go through
// the join judgement, and the body through the status and leaderboard readers. None may
// crash, and a refusal only ever comes from a 403 or 409 whose body has an "error" text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "service/client/model/collection.h"
#include "service/client/model/read.h"
#include "service/http/http.h"
#include "app/scene/event.h"
#include "support/json/read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  tarvo::http::Response response;
  response.status = 100 + (data[0] << 8 | data[1]) % 500;
  response.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);

  auto outcome = tarvo::scene::join_outcome(response);
  if (outcome && std::holds_alternative<tarvo::scene::join::Joined>(*outcome) != response.success())
    std::abort();
  if (outcome) {
    if (const auto* refused = std::get_if<tarvo::scene::join::Refused>(&*outcome)) {
      if (response.status != 403 && response.status != 409) std::abort();
      auto json = support::json::read_value(response.body);
      if (!json || !json->is_object()) std::abort();
      const auto* error = json->find("error");
      if (!error || !error->is_string() || error->as_string() != refused->text) std::abort();
    }
  } else if (response.success()) {
    std::abort();
  }

  (void)tarvo::client::read<tarvo::client::Status>(response.body);
  (void)tarvo::client::read_list<tarvo::client::LdbItem>(response.body);
  return 0;
}
