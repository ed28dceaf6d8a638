/*
 * These tests compare the JSON text of request bodies with exact strings, so key order, spacing
 * and escaping all count. Builders that take free text return a result that can fail, which the
 * second test checks; those that take only numbers or flags return the text itself.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/client/model/bodies.h"
#include "cases.h"

using namespace tarvo::client;

namespace {

TEST(RequestBodies, ByteForByte) {
  const auto created = service_test::at(2024, 3, 1, 12, 0, 0, 250'000'000);
  struct Row {
    std::string got, want;
  };
  const Row rows[] = {
      {rate_body(-3), R"({"score":-3})"},
      {review_approve_body(), R"({"approve":true})"},
      {review_deny_body("bad \"sync\"\n").value(), R"({"approve":false,"reason":"bad \"sync\"\n"})"},
      {chart_upload_body("f-1").value(), R"({"file":"f-1"})"},
      {chart_edit_body(created, "f-2").value(), R"({"created":"2024-03-01T12:00:00.250Z","file":"f-2"})"},
      {challenge_create_body(42), R"({"to_id":42})"},
      {challenge_respond_body(7, true), R"({"challenge_id":7,"accept":true})"},
      {challenge_respond_body(7, false), R"({"challenge_id":7,"accept":false})"},
      {presence_body("in a song").value(), R"({"status":"in a song"})"},
      {presence_body(std::nullopt).value(), R"({"status":null})"},
      {friend_body(9), R"({"user_id":9})"},
      {friend_respond_body(9, true), R"({"user_id":9,"accept":true})"},
      {dm_send_body(3, "héllo").value(), R"({"to_id":3,"content":"héllo"})"},
      {stabilize_body(StabilizeAs::Special), R"({"kind":0})"},
      {stabilize_body(StabilizeAs::Stable), R"({"kind":1})"},
      {stabilize_deny_body("").value(), R"({"kind":-1,"reason":""})"},
      {stabilize_comment_body("fine \"sync\"").value(), R"({"comment":"fine \"sync\""})"},
      {edit_tags_body(std::vector<std::string>{"piano", "plain"}).value(), R"({"tags":["piano","plain"]})"},
      {edit_tags_body(std::vector<std::string>{}).value(), R"({"tags":[]})"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

// "\xff" never occurs in UTF-8, "\xc3" opens a two-byte character that does not follow, and "\x80"
// continues one that was never opened. One bad tag refuses the whole list.
TEST(RequestBodies, TextThatIsNotUtf8IsRefused) {
  EXPECT_FALSE(dm_send_body(3, "\xff"));
  EXPECT_FALSE(review_deny_body("\xc3"));
  EXPECT_FALSE(presence_body("\x80"));
  EXPECT_FALSE(stabilize_deny_body("\xff"));
  EXPECT_FALSE(stabilize_comment_body("\xc3"));
  EXPECT_FALSE(edit_tags_body(std::vector<std::string>{"ok", "\x80"}));
}

}  // namespace
