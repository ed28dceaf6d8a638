#pragma once
// The multiplayer commands, one set per direction, and the room messages the server
// broadcasts inside a room. Each is a tag byte (the alternative's index, checked against
// the number written beside it) and then the alternative's fields. Both directions encode
// and decode: the client writes ClientCommand and reads ServerCommand, a server (or a test
// double of one) the reverse.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "mp-common/records.h"
#include "mp-common/wire.h"

namespace tarvo_mp_common {

// Play data handed from the game to the send queue without a copy.
using SharedTouchFrames = std::shared_ptr<const std::vector<TouchFrame>>;
using SharedJudgeEvents = std::shared_ptr<const std::vector<JudgeEvent>>;

// Lists compare by their elements; a null list counts as empty, as it is written.
template <class T>
bool same_elements(const std::shared_ptr<const std::vector<T>>& a,
                   const std::shared_ptr<const std::vector<T>>& b) {
  static const std::vector<T> none;
  return (a ? *a : none) == (b ? *b : none);
}

// An alternative without fields.
#define TARVO_MP_UNIT(Name, Tag)                                \
  struct Name {                                                 \
    static constexpr std::uint8_t tag = Tag;                    \
    static constexpr std::string_view wire_name = #Name;        \
    static constexpr auto fields() { return std::tuple(); }     \
    friend bool operator==(const Name&, const Name&) = default; \
  }

// An alternative of one unnamed value.
#define TARVO_MP_ONE(Name, Tag, Type, member)                                       \
  struct Name {                                                                     \
    static constexpr std::uint8_t tag = Tag;                                        \
    static constexpr std::string_view wire_name = #Name;                            \
    Type member{};                                                                  \
    static constexpr auto fields() { return std::tuple(field("", &Name::member)); } \
    friend bool operator==(const Name&, const Name&) = default;                     \
  }

// An alternative with one named field.
#define TARVO_MP_NAMED(Name, Tag, Type, member)                                          \
  struct Name {                                                                          \
    static constexpr std::uint8_t tag = Tag;                                             \
    static constexpr std::string_view wire_name = #Name;                                 \
    Type member{};                                                                       \
    static constexpr auto fields() { return std::tuple(field(#member, &Name::member)); } \
    friend bool operator==(const Name&, const Name&) = default;                          \
  }

// Any alternative is a value of its union.
#define TARVO_MP_UNION_BODY(Self)                  \
  Variant value;                                   \
  Self() = default;                                \
  template <class A>                               \
    requires std::constructible_from<Variant, A&&> \
  Self(A&& alt) : value(std::forward<A>(alt)) {}   \
  friend bool operator==(const Self&, const Self&) = default

// What the client sends.
struct ClientCommand {
  TARVO_MP_UNIT(Ping, 0);  // heartbeat, answered by Pong
  // The online service's access token. It never shows in a debug text.
  struct Authenticate {
    static constexpr std::uint8_t tag = 1;
    static constexpr std::string_view wire_name = "Authenticate";
    Varchar<32> token;
    static constexpr auto fields() { return std::tuple(secret_field("", &Authenticate::token)); }
    friend bool operator==(const Authenticate&, const Authenticate&) = default;
  };
  TARVO_MP_NAMED(Chat, 2, Varchar<200>, message);
  struct Touches {  // own touches during play; never answered
    static constexpr std::uint8_t tag = 3;
    static constexpr std::string_view wire_name = "Touches";
    SharedTouchFrames frames;
    static constexpr auto fields() { return std::tuple(field("frames", &Touches::frames)); }
    friend bool operator==(const Touches& a, const Touches& b) { return same_elements(a.frames, b.frames); }
  };
  struct Judges {  // own judgements during play; never answered
    static constexpr std::uint8_t tag = 4;
    static constexpr std::string_view wire_name = "Judges";
    SharedJudgeEvents judges;
    static constexpr auto fields() { return std::tuple(field("judges", &Judges::judges)); }
    friend bool operator==(const Judges& a, const Judges& b) { return same_elements(a.judges, b.judges); }
  };
  TARVO_MP_NAMED(CreateRoom, 5, RoomId, id);
  struct JoinRoom {
    static constexpr std::uint8_t tag = 6;
    static constexpr std::string_view wire_name = "JoinRoom";
    RoomId id;
    bool monitor = false;
    static constexpr auto fields() {
      return std::tuple(field("id", &JoinRoom::id), field("monitor", &JoinRoom::monitor));
    }
    friend bool operator==(const JoinRoom&, const JoinRoom&) = default;
  };
  TARVO_MP_UNIT(LeaveRoom, 7);
  TARVO_MP_NAMED(LockRoom, 8, bool, lock);
  TARVO_MP_NAMED(CycleRoom, 9, bool, cycle);
  TARVO_MP_NAMED(SelectChart, 10, std::int32_t, id);  // the online chart id
  TARVO_MP_UNIT(RequestStart, 11);
  TARVO_MP_UNIT(Ready, 12);
  TARVO_MP_UNIT(CancelReady, 13);
  TARVO_MP_NAMED(Played, 14, std::int32_t, id);  // the play record uploaded to the service
  TARVO_MP_UNIT(Abort, 15);

  using Variant =
      std::variant<Ping, Authenticate, Chat, Touches, Judges, CreateRoom, JoinRoom, LeaveRoom, LockRoom,
                   CycleRoom, SelectChart, RequestStart, Ready, CancelReady, Played, Abort>;
  TARVO_MP_UNION_BODY(ClientCommand);
};

// An event of the room, broadcast by the server; `user` is a UserInfo id.
struct Message {
  struct Chat {
    static constexpr std::uint8_t tag = 0;
    static constexpr std::string_view wire_name = "Chat";
    // No default member initialiser: the union's own default constructor needs this one
    // while the union is still incomplete. Value-initialisation gives 0.
    std::int32_t user;
    std::string content;
    static constexpr auto fields() {
      return std::tuple(field("user", &Chat::user), field("content", &Chat::content));
    }
    friend bool operator==(const Chat&, const Chat&) = default;
  };
  TARVO_MP_NAMED(CreateRoom, 1, std::int32_t, user);
  struct JoinRoom {
    static constexpr std::uint8_t tag = 2;
    static constexpr std::string_view wire_name = "JoinRoom";
    std::int32_t user = 0;
    std::string name;
    static constexpr auto fields() {
      return std::tuple(field("user", &JoinRoom::user), field("name", &JoinRoom::name));
    }
    friend bool operator==(const JoinRoom&, const JoinRoom&) = default;
  };
  struct LeaveRoom {
    static constexpr std::uint8_t tag = 3;
    static constexpr std::string_view wire_name = "LeaveRoom";
    std::int32_t user = 0;
    std::string name;
    static constexpr auto fields() {
      return std::tuple(field("user", &LeaveRoom::user), field("name", &LeaveRoom::name));
    }
    friend bool operator==(const LeaveRoom&, const LeaveRoom&) = default;
  };
  TARVO_MP_NAMED(NewHost, 4, std::int32_t, user);
  struct SelectChart {
    static constexpr std::uint8_t tag = 5;
    static constexpr std::string_view wire_name = "SelectChart";
    std::int32_t user = 0;
    std::string name;  // the chart's name
    std::int32_t id = 0;
    static constexpr auto fields() {
      return std::tuple(field("user", &SelectChart::user), field("name", &SelectChart::name),
                        field("id", &SelectChart::id));
    }
    friend bool operator==(const SelectChart&, const SelectChart&) = default;
  };
  TARVO_MP_NAMED(GameStart, 6, std::int32_t, user);
  TARVO_MP_NAMED(Ready, 7, std::int32_t, user);
  TARVO_MP_NAMED(CancelReady, 8, std::int32_t, user);
  TARVO_MP_NAMED(CancelGame, 9, std::int32_t, user);
  TARVO_MP_UNIT(StartPlaying, 10);
  struct Played {
    static constexpr std::uint8_t tag = 11;
    static constexpr std::string_view wire_name = "Played";
    std::int32_t user = 0;
    std::int32_t score = 0;
    float accuracy = 0;
    bool full_combo = false;
    static constexpr auto fields() {
      return std::tuple(field("user", &Played::user), field("score", &Played::score),
                        field("accuracy", &Played::accuracy), field("full_combo", &Played::full_combo));
    }
    friend bool operator==(const Played&, const Played&) = default;
  };
  TARVO_MP_UNIT(GameEnd, 12);
  TARVO_MP_NAMED(Abort, 13, std::int32_t, user);
  TARVO_MP_NAMED(LockRoom, 14, bool, lock);
  TARVO_MP_NAMED(CycleRoom, 15, bool, cycle);

  using Variant =
      std::variant<Chat, CreateRoom, JoinRoom, LeaveRoom, NewHost, SelectChart, GameStart, Ready, CancelReady,
                   CancelGame, StartPlaying, Played, GameEnd, Abort, LockRoom, CycleRoom>;
  TARVO_MP_UNION_BODY(Message);
};

// The user and, when the user is in one, the room.
using AuthenticateResult = Answer<std::pair<UserInfo, std::optional<ClientRoomState>>>;

// What the server sends. Answers carry the request's failure text as a value.
struct ServerCommand {
  TARVO_MP_UNIT(Pong, 0);
  TARVO_MP_ONE(Authenticate, 1, AuthenticateResult, result);
  TARVO_MP_ONE(Chat, 2, Answer<void>, result);
  struct Touches {  // another player's touches, relayed during play
    static constexpr std::uint8_t tag = 3;
    static constexpr std::string_view wire_name = "Touches";
    std::int32_t player = 0;
    SharedTouchFrames frames;
    static constexpr auto fields() {
      return std::tuple(field("player", &Touches::player), field("frames", &Touches::frames));
    }
    friend bool operator==(const Touches& a, const Touches& b) {
      return a.player == b.player && same_elements(a.frames, b.frames);
    }
  };
  struct Judges {  // another player's judgements, relayed during play
    static constexpr std::uint8_t tag = 4;
    static constexpr std::string_view wire_name = "Judges";
    std::int32_t player = 0;
    SharedJudgeEvents judges;
    static constexpr auto fields() {
      return std::tuple(field("player", &Judges::player), field("judges", &Judges::judges));
    }
    friend bool operator==(const Judges& a, const Judges& b) {
      return a.player == b.player && same_elements(a.judges, b.judges);
    }
  };
  TARVO_MP_ONE(Message, 5, ::tarvo_mp_common::Message, message);
  TARVO_MP_ONE(ChangeState, 6, RoomState, state);
  TARVO_MP_ONE(ChangeHost, 7, bool, is_host);  // this client became (or stopped being) the host
  TARVO_MP_ONE(CreateRoom, 8, Answer<void>, result);
  TARVO_MP_ONE(JoinRoom, 9, Answer<JoinRoomResponse>, result);
  TARVO_MP_ONE(OnJoinRoom, 10, UserInfo, user);  // a user joined the room
  TARVO_MP_ONE(LeaveRoom, 11, Answer<void>, result);
  TARVO_MP_ONE(LockRoom, 12, Answer<void>, result);
  TARVO_MP_ONE(CycleRoom, 13, Answer<void>, result);
  TARVO_MP_ONE(SelectChart, 14, Answer<void>, result);
  TARVO_MP_ONE(RequestStart, 15, Answer<void>, result);
  TARVO_MP_ONE(Ready, 16, Answer<void>, result);
  TARVO_MP_ONE(CancelReady, 17, Answer<void>, result);
  TARVO_MP_ONE(Played, 18, Answer<void>, result);
  TARVO_MP_ONE(Abort, 19, Answer<void>, result);

  using Variant = std::variant<Pong, Authenticate, Chat, Touches, Judges, Message, ChangeState, ChangeHost,
                               CreateRoom, JoinRoom, OnJoinRoom, LeaveRoom, LockRoom, CycleRoom, SelectChart,
                               RequestStart, Ready, CancelReady, Played, Abort>;
  TARVO_MP_UNION_BODY(ServerCommand);
};

#undef TARVO_MP_UNIT
#undef TARVO_MP_ONE
#undef TARVO_MP_NAMED
#undef TARVO_MP_UNION_BODY

// The access token must not reach a log line, not even as bytes.
inline bool carries_secret(const ClientCommand& c) {
  return std::holds_alternative<ClientCommand::Authenticate>(c.value);
}

static_assert(std::variant_size_v<ClientCommand::Variant> == 16);
static_assert(std::variant_size_v<ServerCommand::Variant> == 20);
static_assert(std::variant_size_v<Message::Variant> == 16);
static_assert(WireCodec<ClientCommand> && WireCodec<ServerCommand> && WireCodec<Message>);

}  // namespace tarvo_mp_common
