// The first byte picks a reader of the service's answers; the rest is the body. A body that
// reads must write, and what it writes must read back equal.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/client/cache.h"
#include "service/client/model/answers.h"
#include "service/client/model/chart.h"
#include "service/client/model/collection.h"
#include "service/client/model/dm.h"
#include "service/client/model/message.h"
#include "service/client/model/play_record.h"
#include "service/client/model/read.h"
#include "service/client/model/update.h"
#include "service/client/model/user.h"
#include "support/json/write.h"
#include "support/testing/exact_text.h"

namespace {

using namespace tarvo::client;

// Each body is read over a block of its exact size, so a read past its end is reported
// (a body may be a written string).
template <class T>
void check(std::string_view body) {
  auto first = read<T>(support::testing::ExactText(body).view());
  if (!first) return;
  auto written = support::json::write(*first);
  if (!written) std::abort();
  auto back = read<T>(support::testing::ExactText(*written).view());
  if (!back || !(*back == *first)) std::abort();
}

// The text a value writes; a value that read must always write.
template <class T>
std::string written(const T& v) {
  auto w = support::json::write(v);
  if (!w) std::abort();
  return std::move(*w);
}

template <class T>
void check_list(std::string_view body) {
  check<std::vector<T>>(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 35) {
    case 0:
      check<Chart>(body);
      break;
    case 1:
      check_list<Chart>(body);
      break;
    case 2:
      check<StableR>(body);
      break;
    case 3:
      check<VerifyR>(body);
      break;
    case 4:
      check_list<Record>(body);
      break;
    case 5:
      check_list<RankedRecord>(body);
      break;
    case 6:
      check<Collection>(body);
      break;
    case 7:
      check<Event>(body);
      break;
    case 8:
      check_list<LdbItem>(body);
      break;
    case 9:
      check<Status>(body);
      break;
    case 10:
      check_list<Message>(body);
      break;
    case 11: {
      auto v = read_update_answer(body);
      if (v && *v) check<Version>(written(**v));
      break;
    }
    case 12: {
      auto r = read_challenge_list(body);
      if (r) check_list<ChallengeInfo>(written(*r));
      break;
    }
    case 13:
      check<ChallengeInfo>(body);
      break;
    case 14:
      check<PresenceInfo>(body);
      break;
    case 15:
      check<FriendStatus>(body);
      break;
    case 16: {
      auto r = read_dm_list(body);
      if (r) check_list<DmMsg>(written(*r));
      break;
    }
    case 17: {
      auto r = read_conversation_list(body);
      if (r) check_list<DmConversation>(written(*r));
      break;
    }
    case 18: {
      auto r = read_optional_dm(body);
      if (r) check<std::optional<DmMsg>>(written(*r));
      break;
    }
    case 19:
      check<PlayUploadResp>(body);
      break;
    case 20:
      check<RateResp>(body);
      break;
    case 21:
      check<LikeResp>(body);
      break;
    case 22:
      check<UploadResp>(body);
      break;
    case 23:
      check<TicketResp>(body);
      break;
    case 24:
      check<HasNewResp>(body);
      break;
    case 25:
      check<ReviewResp>(body);
      break;
    case 26:
      check<ChartUploadResp>(body);
      break;
    case 27:
      check<ChartEditResp>(body);
      break;
    case 28: {
      // Every command text gives exactly one outcome; a URL is the text after the first colon.
      const auto cmd = parse_message_action(body);
      if (const auto* u = std::get_if<OpenUrl>(&cmd); u && !body.ends_with(u->url)) std::abort();
      break;
    }
    case 29:
      check<Record>(body);
      break;
    case 30:
      check<RankedRecord>(body);
      break;
    case 31:
      check<DmConversation>(body);
      break;
    case 32:
      check<PagedResult<User>>(body);
      break;
    case 33:
      check<PagedResult<Chart>>(body);
      break;
    case 34:
      check<PagedResult<Event>>(body);
      break;
  }
  return 0;
}
