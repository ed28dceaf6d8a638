/*
 * Turns the arguments of service calls into JSON bodies. Each body has a small struct whose
 * fields() gives the writer the JSON names and says which are required, and the functions below
 * fill one and write it. Bodies of numbers and booleans go through written() and come back as
 * plain strings. Those with text or a time return a Result, because writing them may fail and the
 * caller has to handle that.
 */
#include "service/client/model/bodies.h"

#include <vector>

#include "support/json/write.h"
#include "support/panic.h"
#include "support/record.h"

namespace tarvo::client {

namespace {

using support::required;

// Bodies of numbers and booleans only: the writer cannot refuse them.
template <class T>
std::string written(const T& body) {
  // A struct with a text field must not come through here, since a refusal would have no Result to
  // travel in.
  return support::must(support::json::write(body), "request body");
}

// The names given to required() are what is sent, so a member can be renamed freely but its string
// cannot.
struct Score {
  std::int16_t score;
  static constexpr auto fields() { return support::record("Body", required("score", &Score::score)); }
};
struct Approve {
  bool approve;
  static constexpr auto fields() { return support::record("Body", required("approve", &Approve::approve)); }
};
// Shares the "approve" key with Approve and adds the reason.
struct Deny {
  bool approve;
  std::string reason;
  static constexpr auto fields() {
    return support::record("Body", required("approve", &Deny::approve), required("reason", &Deny::reason));
  }
};
struct File {
  std::string file;
  static constexpr auto fields() { return support::record("Body", required("file", &File::file)); }
};
// The time is held as ServiceTime, so the UtcTime given to chart_edit_body is converted when the
// struct is filled.
struct Edit {
  support::ServiceTime created;
  std::string file;
  static constexpr auto fields() {
    return support::record("Body", required("created", &Edit::created), required("file", &Edit::file));
  }
};
struct ToId {
  std::int32_t to_id;
  static constexpr auto fields() { return support::record("Body", required("to_id", &ToId::to_id)); }
};
struct Respond {
  std::int32_t challenge_id;
  bool accept;
  static constexpr auto fields() {
    return support::record("Body", required("challenge_id", &Respond::challenge_id),
                           required("accept", &Respond::accept));
  }
};
// The one body here with an optional field: status may be absent.
struct Presence {
  std::optional<std::string> status;
  static constexpr auto fields() {
    return support::record("Body", support::optional("status", &Presence::status));
  }
};
// Same shape as ToId but a different key, "user_id" in place of "to_id", so the two cannot stand
// in for each other.
struct UserId {
  std::int32_t user_id;
  static constexpr auto fields() { return support::record("Body", required("user_id", &UserId::user_id)); }
};
struct FriendRespond {
  std::int32_t user_id;
  bool accept;
  static constexpr auto fields() {
    return support::record("Body", required("user_id", &FriendRespond::user_id),
                           required("accept", &FriendRespond::accept));
  }
};
struct DmSend {
  std::int32_t to_id;
  std::string content;
  static constexpr auto fields() {
    return support::record("Body", required("to_id", &DmSend::to_id), required("content", &DmSend::content));
  }
};

struct StabilizeKind {
  std::int8_t kind;
  static constexpr auto fields() { return support::record("Body", required("kind", &StabilizeKind::kind)); }
};
// Uses the same "kind" key as StabilizeKind, with a number that stands for denial.
struct StabilizeDeny {
  std::int8_t kind;
  std::string reason;
  static constexpr auto fields() {
    return support::record("Body", required("kind", &StabilizeDeny::kind),
                           required("reason", &StabilizeDeny::reason));
  }
};
struct Comment {
  std::string comment;
  static constexpr auto fields() { return support::record("Body", required("comment", &Comment::comment)); }
};
struct Tags {
  std::vector<std::string> tags;
  static constexpr auto fields() { return support::record("Body", required("tags", &Tags::tags)); }
};

}  // namespace

std::string rate_body(std::int16_t score) { return written(Score{score}); }
// Approval and denial differ in the "approve" flag, and only the denial carries a reason.
std::string review_approve_body() { return written(Approve{true}); }
support::Result<std::string> review_deny_body(std::string_view reason) {
  return support::json::write(Deny{false, std::string(reason)});
}

// The enum's own number is sent, so renumbering StabilizeAs changes the request. Its values must
// fit in eight signed bits.
std::string stabilize_body(StabilizeAs kind) {
  return written(StabilizeKind{static_cast<std::int8_t>(kind)});
}
support::Result<std::string> stabilize_deny_body(std::string_view reason) {
  // -1 takes the place of a kind, so no StabilizeAs value may use it.
  return support::json::write(StabilizeDeny{-1, std::string(reason)});
}
support::Result<std::string> stabilize_comment_body(std::string_view comment) {
  return support::json::write(Comment{std::string(comment)});
}
// Tags are copied in order, duplicates included, because the struct owns its strings. An empty
// span writes an empty list, not a missing field.
support::Result<std::string> edit_tags_body(std::span<const std::string> tags) {
  return support::json::write(Tags{std::vector<std::string>(tags.begin(), tags.end())});
}

// The id goes out under the key "file", here and in chart_edit_body.
support::Result<std::string> chart_upload_body(std::string_view file_id) {
  return support::json::write(File{std::string(file_id)});
}
support::Result<std::string> chart_edit_body(support::UtcTime created, std::string_view file_id) {
  return support::json::write(Edit{created, std::string(file_id)});
}

std::string challenge_create_body(std::int32_t to_id) { return written(ToId{to_id}); }
// Accepting and declining use the same body: challenge 7 with accept false is a decline of 7.
std::string challenge_respond_body(std::int32_t challenge_id, bool accept) {
  return written(Respond{challenge_id, accept});
}
// No status leaves the optional field unset, while an empty text is still a status and is passed
// to the writer as one.
support::Result<std::string> presence_body(std::optional<std::string_view> status) {
  Presence p;
  if (status) p.status = std::string(*status);
  return support::json::write(p);
}

std::string friend_body(std::int32_t user_id) { return written(UserId{user_id}); }
// Differs from challenge_respond_body in its key: the answer is tied to the other user's id, not
// to the id of a request.
std::string friend_respond_body(std::int32_t user_id, bool accept) {
  return written(FriendRespond{user_id, accept});
}

// Content is passed on unchanged, with no trimming and no check for emptiness.
support::Result<std::string> dm_send_body(std::int32_t to_id, std::string_view content) {
  return support::json::write(DmSend{to_id, std::string(content)});
}

}  // namespace tarvo::client
