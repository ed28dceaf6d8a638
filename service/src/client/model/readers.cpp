/*
 * Binds the general JSON readers to the result types of a few service answers, so that callers
 * need not name the templates.
 */
#include "service/client/model/dm.h"
#include "service/client/model/read.h"
#include "service/client/model/update.h"

namespace tarvo::client {

// Success with none means the answer held no version; an answer that cannot be read is an error
// instead.
support::Result<std::optional<Version>> read_update_answer(std::string_view body) {
  return read<std::optional<Version>>(body);
}

support::Result<std::vector<ChallengeInfo>> read_challenge_list(std::string_view body) {
  return read_list<ChallengeInfo>(body);
}

support::Result<std::optional<DmMsg>> read_optional_dm(std::string_view body) {
  return read<std::optional<DmMsg>>(body);
}

support::Result<std::vector<DmMsg>> read_dm_list(std::string_view body) { return read_list<DmMsg>(body); }

support::Result<std::vector<DmConversation>> read_conversation_list(std::string_view body) {
  return read_list<DmConversation>(body);
}

}  // namespace tarvo::client
