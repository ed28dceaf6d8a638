#pragma once
// The records that multiplayer commands carry: rooms, users, the room's phase, and the live
// play data (touch frames and judgements). Each is its fields in the order declared here,
// with no header, length or field tags.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "mp-common/wire.h"

namespace tarvo_mp_common {

// A room name: 1 to 20 bytes of A-Z, a-z, 0-9, '_' and '-'.
class RoomId {
 public:
  static constexpr std::size_t max_bytes = 20;

  RoomId() = default;
  // "string too long" above 20 bytes, tested first; then "invalid room id" for an empty
  // name or any other character.
  static Result<RoomId> try_from(std::string text);

  const std::string& str() const { return text_; }
  friend auto operator<=>(const RoomId&, const RoomId&) = default;

 private:
  std::string text_;
};

template <>
struct Wire<RoomId> {
  static void encode(const RoomId& v, WireBuffer& out) { put_string(out, v.str()); }
  // Read like a Varchar<20>, then the characters of the lossy text are tested.
  static Result<RoomId> decode(WireReader& in) {
    return RoomId::try_from(TRY(Wire<Varchar<RoomId::max_bytes>>::decode(in)).str());
  }
};

template <>
struct Debug<RoomId> {
  static void write(std::string& out, const RoomId& v) {
    out += "RoomId(";
    write_debug_string(out, v.str());
    out += ')';
  }
};
template <>
inline constexpr bool own_debug_text<RoomId> = true;

struct UserInfo {
  static constexpr std::string_view wire_name = "UserInfo";
  std::int32_t id = 0;  // the user's id on the online service
  std::string name;
  bool monitor = false;  // joined the room as a monitor

  static constexpr auto fields() {
    return std::tuple(field("id", &UserInfo::id), field("name", &UserInfo::name),
                      field("monitor", &UserInfo::monitor));
  }
  friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

// The phase of a room.
struct RoomState {
  struct SelectChart {
    static constexpr std::uint8_t tag = 0;
    static constexpr std::string_view wire_name = "SelectChart";
    std::optional<std::int32_t> id;  // the chart chosen so far
    static constexpr auto fields() { return std::tuple(field("", &SelectChart::id)); }
    friend bool operator==(const SelectChart&, const SelectChart&) = default;
  };
  struct WaitingForReady {
    static constexpr std::uint8_t tag = 1;
    static constexpr std::string_view wire_name = "WaitingForReady";
    static constexpr auto fields() { return std::tuple(); }
    friend bool operator==(const WaitingForReady&, const WaitingForReady&) = default;
  };
  struct Playing {
    static constexpr std::uint8_t tag = 2;
    static constexpr std::string_view wire_name = "Playing";
    static constexpr auto fields() { return std::tuple(); }
    friend bool operator==(const Playing&, const Playing&) = default;
  };

  using Variant = std::variant<SelectChart, WaitingForReady, Playing>;
  Variant value;

  RoomState() = default;
  template <class A>
    requires std::constructible_from<Variant, A&&>
  RoomState(A&& alt) : value(std::forward<A>(alt)) {}  // NOLINT: any alternative is a state
  friend bool operator==(const RoomState&, const RoomState&) = default;
};

// The client's view of the room it is in. The five flags are five bytes, not a bit set.
struct ClientRoomState {
  static constexpr std::string_view wire_name = "ClientRoomState";
  RoomId id;
  RoomState state;
  bool live = false;
  bool locked = false;
  bool cycle = false;  // cycle mode rather than normal mode
  bool is_host = false;
  bool is_ready = false;
  // Keyed by each user's id. The wire does not order entries; a map keeps them in a
  // deterministic order.
  std::map<std::int32_t, UserInfo> users;

  static constexpr auto fields() {
    using S = ClientRoomState;
    return std::tuple(field("id", &S::id), field("state", &S::state), field("live", &S::live),
                      field("locked", &S::locked), field("cycle", &S::cycle), field("is_host", &S::is_host),
                      field("is_ready", &S::is_ready), field("users", &S::users));
  }
  friend bool operator==(const ClientRoomState&, const ClientRoomState&) = default;
};

// The server's answer to joining a room.
struct JoinRoomResponse {
  static constexpr std::string_view wire_name = "JoinRoomResponse";
  RoomState state;
  std::vector<UserInfo> users;
  bool live = false;

  static constexpr auto fields() {
    using S = JoinRoomResponse;
    return std::tuple(field("state", &S::state), field("users", &S::users), field("live", &S::live));
  }
  friend bool operator==(const JoinRoomResponse&, const JoinRoomResponse&) = default;
};

// The grade of one judged note; one byte on the wire.
enum class Judgement : std::uint8_t { Perfect, Good, Bad, Miss, HoldPerfect, HoldGood };
constexpr std::size_t wire_variants(Judgement) { return 6; }

template <>
struct Debug<Judgement> {
  static void write(std::string& out, Judgement v);
};

// One judgement of one note during play: 13 bytes.
struct JudgeEvent {
  static constexpr std::string_view wire_name = "JudgeEvent";
  float time = 0;  // play time, in seconds
  std::uint32_t line_id = 0;
  std::uint32_t note_id = 0;
  Judgement judgement = Judgement::Perfect;

  static constexpr auto fields() {
    using S = JudgeEvent;
    return std::tuple(field("time", &S::time), field("line_id", &S::line_id), field("note_id", &S::note_id),
                      field("judgement", &S::judgement));
  }
  friend bool operator==(const JudgeEvent&, const JudgeEvent&) = default;
};

// A touch position as two binary16 numbers: 4 bytes instead of the 8 of two floats.
class CompactPos {
 public:
  CompactPos() = default;
  // Rounds each coordinate to the nearest binary16, ties to even.
  CompactPos(float x, float y) {
    const std::uint32_t both = f32_pair_to_f16(x, y);
    x_ = static_cast<std::uint16_t>(both), y_ = static_cast<std::uint16_t>(both >> 16);
  }
  static CompactPos from_bits(std::uint16_t x, std::uint16_t y) {
    CompactPos p;
    p.x_ = x, p.y_ = y;
    return p;
  }

  // Exact widenings of the stored values.
  float x() const { return f16_to_f32(x_); }
  float y() const { return f16_to_f32(y_); }
  std::uint16_t x_bits() const { return x_; }
  std::uint16_t y_bits() const { return y_; }

  // Bit patterns compare, so a NaN position equals itself.
  friend bool operator==(const CompactPos&, const CompactPos&) = default;

 private:
  std::uint16_t x_ = 0;
  std::uint16_t y_ = 0;
};

template <>
struct Wire<CompactPos> {
  static void encode(const CompactPos& v, WireBuffer& out) {
    put_little_endian(out, v.x_bits());
    put_little_endian(out, v.y_bits());
  }
  static Result<CompactPos> decode(WireReader& in) {
    const std::uint16_t x = TRY(in.little_endian<std::uint16_t>());
    return CompactPos::from_bits(x, TRY(in.little_endian<std::uint16_t>()));
  }
};

template <>
struct Debug<CompactPos> {
  static void write(std::string& out, const CompactPos& v);
};
template <>
inline constexpr bool own_debug_text<CompactPos> = true;

// One touch of a frame: a small id that tells the fingers apart, and where it is.
using TouchPoint = std::pair<std::int8_t, CompactPos>;

// Touch points are most of a Touches command, so a point is read with one bounds check
// rather than one per field.
template <>
struct Wire<TouchPoint> {
  static constexpr std::size_t kSize = 5;
  // The point's bytes at `b`, which has room for them.
  static void put(const TouchPoint& p, std::uint8_t* b) {
    const std::uint16_t x = p.second.x_bits(), y = p.second.y_bits();
    b[0] = static_cast<std::uint8_t>(p.first);
    b[1] = static_cast<std::uint8_t>(x), b[2] = static_cast<std::uint8_t>(x >> 8);
    b[3] = static_cast<std::uint8_t>(y), b[4] = static_cast<std::uint8_t>(y >> 8);
  }
  static void encode(const TouchPoint& p, WireBuffer& out) {
    const std::size_t at = out.size();
    out.resize(at + kSize);
    put(p, out.data() + at);
  }
  static Result<TouchPoint> decode(WireReader& in) {
    const auto b = TRY(in.take(5));
    const auto u16 = [&](std::size_t i) { return static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8)); };
    return TouchPoint(static_cast<std::int8_t>(b[0]), CompactPos::from_bits(u16(1), u16(3)));
  }
};

// The touches of one moment during play: 4 + (count in LEB128) + 5 bytes per point.
struct TouchFrame {
  static constexpr std::string_view wire_name = "TouchFrame";
  float time = 0;  // play time, in seconds
  std::vector<TouchPoint> points;

  static constexpr auto fields() {
    return std::tuple(field("time", &TouchFrame::time), field("points", &TouchFrame::points));
  }
  friend bool operator==(const TouchFrame&, const TouchFrame&) = default;
};

}  // namespace tarvo_mp_common
