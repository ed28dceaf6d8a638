#pragma once
// JSON bodies of the service's requests, compact, keys in the order the service expects.
// Bodies that carry text the player wrote fail rather than send text that is not UTF-8.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/datetime.h"
#include "support/error.h"

namespace tarvo::client {

std::string rate_body(std::int16_t score);                               // {"score"}
std::string review_approve_body();                                       // {"approve":true}
support::Result<std::string> review_deny_body(std::string_view reason);  // {"approve":false,"reason"}

// How a stabilization request is approved.
enum class StabilizeAs : std::int8_t { Special = 0, Stable = 1 };
std::string stabilize_body(StabilizeAs kind);                                    // {"kind"}
support::Result<std::string> stabilize_deny_body(std::string_view reason);       // {"kind":-1,"reason"}
support::Result<std::string> stabilize_comment_body(std::string_view comment);   // {"comment"}
support::Result<std::string> edit_tags_body(std::span<const std::string> tags);  // {"tags":[…]}

support::Result<std::string> chart_upload_body(std::string_view file_id);  // {"file"}
// {"created","file"}: the chart's creation time and the new archive's file id.
support::Result<std::string> chart_edit_body(support::UtcTime created, std::string_view file_id);

std::string challenge_create_body(std::int32_t to_id);                       // {"to_id"}
std::string challenge_respond_body(std::int32_t challenge_id, bool accept);  // {"challenge_id","accept"}
support::Result<std::string> presence_body(
    std::optional<std::string_view> status);  // {"status": text or null}

std::string friend_body(std::int32_t user_id);                       // request and remove: {"user_id"}
std::string friend_respond_body(std::int32_t user_id, bool accept);  // {"user_id","accept"}

support::Result<std::string> dm_send_body(std::int32_t to_id,
                                          std::string_view content);  // {"to_id","content"}

}  // namespace tarvo::client
