#pragma once
// Direct messages between players and the summary of each conversation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/client/model/user.h"
#include "support/error.h"
#include "support/record.h"

namespace tarvo::client {

struct DmMsg {
  std::int32_t id = 0;
  std::int32_t from_id = 0;
  std::int32_t to_id = 0;
  std::string content;
  std::string time;  // the service's own text, kept as it is

  bool operator==(const DmMsg&) const = default;

  static constexpr auto fields() {
    using S = DmMsg;
    using support::required;
    return support::record("DmMsg", required("id", &S::id), required("from_id", &S::from_id),
                           required("to_id", &S::to_id), required("content", &S::content),
                           required("time", &S::time));
  }
};

struct DmConversation {
  User user;  // the other side, by the user record's own rules
  std::optional<DmMsg> last;
  std::int64_t unread = 0;

  bool operator==(const DmConversation&) const = default;

  static constexpr auto fields() {
    using S = DmConversation;
    return support::record("DmConversation", support::required("user", &S::user),
                           support::optional("last", &S::last), support::required("unread", &S::unread));
  }
};

// null (none) or one message.
support::Result<std::optional<DmMsg>> read_optional_dm(std::string_view body);
support::Result<std::vector<DmMsg>> read_dm_list(std::string_view body);
support::Result<std::vector<DmConversation>> read_conversation_list(std::string_view body);

}  // namespace tarvo::client
