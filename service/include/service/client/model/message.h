#pragma once
// Inbox messages with their action buttons, what a button's command text asks for, and the
// check time the home page asks about newer messages with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::client {

struct MessageAction {
  std::string name;    // the caption
  std::string action;  // the command text, "type:parameter"

  bool operator==(const MessageAction&) const = default;

  static constexpr auto fields() {
    using S = MessageAction;
    return support::record("MessageAction", support::required("name", &S::name),
                           support::required("action", &S::action));
  }
};

struct Message {
  std::int32_t id = 0;
  std::string title;
  std::string content;
  std::string author;  // a display name, not a user id
  support::ServiceTime time;
  std::vector<MessageAction> actions;  // may be left off; null fails

  bool operator==(const Message&) const = default;

  static constexpr auto fields() {
    using S = Message;
    using support::required;
    return support::record("Message", required("id", &S::id), required("title", &S::title),
                           required("content", &S::content), required("author", &S::author),
                           required("time", &S::time), support::defaulted("actions", &S::actions));
  }
};

// What a tap on a message's button does.
struct OpenUrl {
  std::string url;  // handed on unchanged; opening refuses what is not http or https
  bool operator==(const OpenUrl&) const = default;
};
struct OpenUser {
  std::int32_t id = 0;
  bool operator==(const OpenUser&) const = default;
};
struct OpenChart {
  std::int32_t id = 0;
  bool operator==(const OpenChart&) const = default;
};
// Nothing happens but this line on standard error.
struct ActionWarning {
  std::string text;
  bool operator==(const ActionWarning&) const = default;
};
using MessageCommand = std::variant<OpenUrl, OpenUser, OpenChart, ActionWarning>;

// Splits at the first colon: "url", "user" or "chart" before it, the parameter after it.
MessageCommand parse_message_action(std::string_view action);

// Opening a message raises the check time to the message's time when it is unset or
// earlier. The raised time, or none when it stays (and nothing needs saving).
std::optional<support::UtcTime> raise_check_time(std::optional<support::UtcTime> current,
                                                 support::UtcTime opened);

}  // namespace tarvo::client
