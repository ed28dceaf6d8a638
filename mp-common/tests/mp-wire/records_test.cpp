// Records: field order and widths against fixed byte vectors, and the room-name rules.
#include <gtest/gtest.h>

#include <string>

#include "mp-common/records.h"
#include "wire_cases.h"

namespace mp = tarvo_mp_common;
using namespace wire_test;

namespace {

// Dereferences the result unchecked, so pass it names that `try_from` accepts.
mp::RoomId room(const std::string& name) { return *mp::RoomId::try_from(name); }

}  // namespace

// Runs each name through `try_from` and through the decoder, which must agree on both the verdict
// and the error text.
TEST(WireRecords, RoomIdAcceptsAndRefusesLengthFirst) {
  struct Case {
    std::string name;
    std::string error;  // empty when accepted
  };
  // Length is judged before characters: the last name is 21 bytes with a space in it, and the
  // answer is "string too long". The limit counts bytes, and the two bytes of the accented letter
  // fall outside the allowed characters.
  const Case cases[] = {
      {"a", ""},
      {"Room_01-x", ""},
      {std::string(20, 'z'), ""},
      {"", "invalid room id"},
      {"a b", "invalid room id"},
      {"caf\xC3\xA9", "invalid room id"},
      {std::string(21, 'z'), "string too long"},
      {std::string(10, 'z') + " " + std::string(10, 'z'), "string too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto made = mp::RoomId::try_from(c.name);
    // Built by hand, not with `encoded`, so that refused names can be sent to the decoder as well.
    const Bytes wire = concat({bytes({static_cast<int>(c.name.size())}), text_bytes(c.name)});
    auto read = mp::decode_packet<mp::RoomId>(wire);
    if (c.error.empty()) {
      ASSERT_TRUE(made) << made.error().one_line();
      EXPECT_EQ(made->str(), c.name);
      ASSERT_TRUE(read) << read.error().one_line();
      EXPECT_EQ(*read, *made);
      // Closes the circle: the accepted id writes back the bytes it was read from.
      EXPECT_EQ(encoded(*made), wire);
    } else {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error().message(), c.error);
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message(), c.error);
    }
  }
}

TEST(WireRecords, VectorsBothWaysAndRefusals) {
  // `locked` and `is_host` keep their default of false, so the flags alternate 1 0 1 0 1 and a
  // swap of neighbours would change the bytes.
  mp::ClientRoomState room_state;
  room_state.id = room("r");
  room_state.state = mp::RoomState::Playing{};
  room_state.live = true;
  room_state.cycle = true;
  room_state.is_ready = true;
  // The user id goes on the wire twice, first as the map key and then inside the record.
  room_state.users = {{7, mp::UserInfo{7, "u", true}}};

  // What the decoder should keep from two entries for user 5. The fields not set here match the
  // seven zero bytes after the name: two for a chart selection without a chart, five for the
  // flags.
  mp::ClientRoomState repeated;
  repeated.id = room("r");
  repeated.users = {{5, mp::UserInfo{5, "second", false}}};

  // User id 258 is 0x0102, written 02 01 00 00, so its byte order is visible. The room state with
  // a bad id stops long before its fields are complete, yet reports the id: that is checked before
  // the rest is read. Touch coordinates are half-precision floats, x before y: 1.0 is 0x3C00 and
  // -2.0 is 0xC000, each with the low byte first.
  run({
      both_ways("UserInfo", mp::UserInfo{258, "ab", true},
                bytes({0x02, 0x01, 0x00, 0x00, 0x02, 'a', 'b', 0x01})),
      both_ways("SelectChart without a chart", mp::RoomState(mp::RoomState::SelectChart{}),
                bytes({0x00, 0x00})),
      both_ways("SelectChart with chart 42", mp::RoomState(mp::RoomState::SelectChart{42}),
                bytes({0x00, 0x01, 0x2A, 0x00, 0x00, 0x00})),
      both_ways("WaitingForReady", mp::RoomState(mp::RoomState::WaitingForReady{}), bytes({0x01})),
      refused<mp::RoomState>("RoomState tag 3", bytes({0x03}), "invalid enum: 3"),
      // Five flag bytes in the order live, locked, cycle, is_host, is_ready.
      both_ways("ClientRoomState", room_state,
                bytes({0x01, 'r',  0x02, 0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0x07,
                       0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 'u',  0x01})),
      decodes_to(
          "a repeated user id keeps the last", repeated,
          bytes({0x01, 'r',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,                            //
                 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 'f',  'i', 'r', 's', 't', 0x01,  //
                 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 's',  'e', 'c', 'o', 'n', 'd',
                 0x00})),
      refused<mp::ClientRoomState>("ClientRoomState with a bad room id", bytes({0x01, '.', 0x01}),
                                   "invalid room id"),
      both_ways("JoinRoomResponse",
                mp::JoinRoomResponse{mp::RoomState::WaitingForReady{}, {mp::UserInfo{1, "a", false}}, true},
                bytes({0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 'a', 0x00, 0x01})),
      both_ways("JudgeEvent", mp::JudgeEvent{1.0f, 3, 0x0102, mp::Judgement::HoldGood},
                bytes({0x00, 0x00, 0x80, 0x3F, 0x03, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x05})),
      refused<mp::JudgeEvent>(
          "JudgeEvent ending in 6",
          bytes({0x00, 0x00, 0x80, 0x3F, 0x03, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x06}),
          "invalid enum: 6"),
      refused<mp::JudgeEvent>("JudgeEvent cut short", bytes({0x00, 0x00, 0x80, 0x3F, 0x03, 0x00, 0x00, 0x00}),
                              "unexpected EOF"),
      both_ways("empty TouchFrame", mp::TouchFrame{1.0f, {}}, bytes({0x00, 0x00, 0x80, 0x3F, 0x00})),
      both_ways("TouchFrame with a point",
                mp::TouchFrame{0.5f, {{std::int8_t{-1}, mp::CompactPos(1.0f, -2.0f)}}},
                bytes({0x00, 0x00, 0x00, 0x3F, 0x01, 0xFF, 0x00, 0x3C, 0x00, 0xC0})),
  });
}
