// Commands of both directions and room messages: fixed vectors, debug texts, and generated
// values that must read back equal.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "mp-common/commands.h"
#include "wire_cases.h"

namespace mp = tarvo_mp_common;
using namespace wire_test;
using CC = mp::ClientCommand;
using SC = mp::ServerCommand;
using Msg = mp::Message;

// A command is its tag byte followed by its fields, with integers little-endian: SelectChart 7 is
// 0x0A, then 07 00 00 00. An answer starts with a flag, 1 for success and 0 for an error text, so
// Chat refused with x is tag 02, flag 00, length 01, 'x'. These vectors carry no frame length,
// which the stream puts in front when it sends.
TEST(WireCommands, VectorsBothWays) {
  // In the refused cases the over-long texts arrive complete, so the limit is what fails and not a
  // lack of bytes. The length C9 01 is 0x49 + 1 * 128 = 201, one above the 200 allowed. Tag 16 is
  // one past CycleRoom's 0x0F. The cut-short Message ends after the first byte of Played's
  // four-byte first field.
  run({
      both_ways("Ping", CC(CC::Ping{}), bytes({0x00})),
      both_ways("Pong", SC(SC::Pong{}), bytes({0x00})),
      both_ways("LockRoom", CC(CC::LockRoom{true}), bytes({0x08, 0x01})),
      both_ways("SelectChart 7", CC(CC::SelectChart{7}), bytes({0x0A, 0x07, 0x00, 0x00, 0x00})),
      both_ways("JoinRoom ab as a player", CC(CC::JoinRoom{*mp::RoomId::try_from("ab"), false}),
                bytes({0x06, 0x02, 0x61, 0x62, 0x00})),
      both_ways("Authenticate", CC(CC::Authenticate{*mp::Varchar<32>::try_from("tk")}),
                bytes({0x01, 0x02, 't', 'k'})),
      both_ways("Played 9", CC(CC::Played{9}), bytes({0x0E, 0x09, 0x00, 0x00, 0x00})),
      both_ways("Abort", CC(CC::Abort{}), bytes({0x0F})),
      both_ways("Chat answered", SC(SC::Chat{{}}), bytes({0x02, 0x01})),
      both_ways("Chat refused with x", SC(SC::Chat{mp::Answer<void>(std::unexpect, "x")}),
                bytes({0x02, 0x00, 0x01, 0x78})),
      both_ways("Message StartPlaying", SC(SC::Message{Msg::StartPlaying{}}), bytes({0x05, 0x0A})),
      both_ways("Played with accuracy 1.0", Msg(Msg::Played{1, 2, 1.0f, true}),
                bytes({0x0B, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x01})),
      both_ways("Message Chat", Msg(Msg::Chat{3, "hi"}),
                bytes({0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 'h', 'i'})),
      both_ways("Message CycleRoom", Msg(Msg::CycleRoom{true}), bytes({0x0F, 0x01})),
      both_ways("ChangeHost", SC(SC::ChangeHost{true}), bytes({0x07, 0x01})),
      both_ways("Abort answered", SC(SC::Abort{{}}), bytes({0x13, 0x01})),
      both_ways(
          "Touches relayed",
          SC(SC::Touches{2, std::make_shared<const std::vector<mp::TouchFrame>>(std::vector<mp::TouchFrame>{
                                {0.0f, {{std::int8_t{1}, mp::CompactPos(0.0f, 1.0f)}}}})}),
          bytes({0x03, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
                 0x3C})),
      refused<CC>("Chat over 200 bytes",
                  concat({bytes({0x02, 0xC9, 0x01}), text_bytes(std::string(201, 'c'))}), "string too long"),
      refused<CC>("Authenticate over 32 bytes", concat({bytes({0x01, 33}), text_bytes(std::string(33, 't'))}),
                  "string too long"),
      refused<Msg>("Message tag 16", bytes({16}), "invalid enum: 16"),
      refused<SC>("Message inside ServerCommand cut short", bytes({0x05, 0x0B, 0x01}), "unexpected EOF"),
  });
}

// A default Judges holds no list at all, so the encoder has to write a count of zero instead of
// following the pointer.
TEST(WireCommands, NullSharedListWritesAsEmpty) { EXPECT_EQ(encoded(CC(CC::Judges{})), bytes({0x04, 0x00})); }

TEST(WireCommands, DebugTexts) {
  auto users = std::map<std::int32_t, mp::UserInfo>{{1, {1, "a", false}}};
  mp::ClientRoomState state{
      *mp::RoomId::try_from("r1"), mp::RoomState::SelectChart{5}, true, false, false, true, false, users};
  struct Case {
    std::string text;
    std::string want;
  };
  // Texts are quoted and escaped, a union shows only its active alternative, an answer shows as Ok
  // or Err, and whole floats lose their fraction (2.0f gives 2).
  const Case cases[] = {
      {fmt::format("{}", mp::UserInfo{1, "x\"\n", false}),
       R"(UserInfo { id: 1, name: "x\"\n", monitor: false })"},
      {fmt::format("{}", *mp::RoomId::try_from("ab")), R"(RoomId("ab"))"},
      {fmt::format("{}", *mp::Varchar<200>::try_from("hi\t")), R"(Varchar("hi\t"))"},
      {fmt::format("{}", mp::Judgement::HoldPerfect), "HoldPerfect"},
      {fmt::format("{}", mp::RoomState(mp::RoomState::Playing{})), "Playing"},
      {fmt::format("{}", state),
       R"(ClientRoomState { id: RoomId("r1"), state: SelectChart(Some(5)), live: true, locked: false, cycle: false, )"
       R"(is_host: true, is_ready: false, users: {1: UserInfo { id: 1, name: "a", monitor: false }} })"},
      {fmt::format("{}", CC(CC::Ping{})), "Ping"},
      {fmt::format("{}", CC(CC::JoinRoom{*mp::RoomId::try_from("ab"), true})),
       R"(JoinRoom { id: RoomId("ab"), monitor: true })"},
      {fmt::format("{}", CC(CC::Chat{*mp::Varchar<200>::try_from("yo")})),
       R"(Chat { message: Varchar("yo") })"},
      {fmt::format("{}", SC(SC::Chat{mp::Answer<void>(std::unexpect, "no")})), R"(Chat(Err("no")))"},
      {fmt::format("{}", SC(SC::LeaveRoom{{}})), "LeaveRoom(Ok)"},
      {fmt::format("{}", SC(SC::Message{Msg::StartPlaying{}})), "Message(StartPlaying)"},
      {fmt::format("{}",
                   SC(SC::Judges{4, std::make_shared<const std::vector<mp::JudgeEvent>>(
                                        std::vector<mp::JudgeEvent>{{0.5f, 1, 2, mp::Judgement::Bad}})})),
       "Judges { player: 4, judges: [JudgeEvent { time: 0.5, line_id: 1, note_id: 2, judgement: Bad }] }"},
      {fmt::format("{}", mp::TouchFrame{1.5f, {{std::int8_t{-3}, mp::CompactPos(2.0f, 0.5f)}}}),
       "TouchFrame { time: 1.5, points: [(-3, CompactPos { x: 2, y: 0.5 })] }"},
      {fmt::format("{}", SC(SC::Authenticate{std::pair(mp::UserInfo{2, "b", false}, std::nullopt)})),
       R"(Authenticate(Ok((UserInfo { id: 2, name: "b", monitor: false }, None))))"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.want);
}

TEST(WireCommands, TheAccessTokenNeverShows) {
  const std::string secret = "s3cr3t-token";
  const CC cmd = CC::Authenticate{*mp::Varchar<32>::try_from(secret)};
  EXPECT_EQ(fmt::format("{}", cmd), "Authenticate(<redacted>)");
  // The alternative is also formatted by itself, because that call need not pass through the
  // formatter of the whole command.
  EXPECT_EQ(fmt::format("{}", std::get<CC::Authenticate>(cmd.value)), "Authenticate(<redacted>)");
}

// ---- Generated values -------------------------------------------------------------------

namespace {

template <class T>
constexpr bool is_optional = false;
// Lets make() recognise an optional by its exact template, since value_type alone would also fit
// containers and answers.
template <class T>
constexpr bool is_optional<std::optional<T>> = true;

// Draws random values of any wire type by recursing through its structure. The fixed seed repeats
// the same engine sequence on each run, so a failure can be reproduced with the same build.
struct Gen {
  std::mt19937_64 rng{20261226};

  // The distribution includes both ends, hence n - 1. n must be at least 1: zero would wrap round
  // to the full 64-bit range.
  std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); }

  // Valid UTF-8 of up to `max_bytes` bytes, mixing one- to four-byte characters.
  std::string text(std::size_t max_bytes) {
    static const char* pieces[] = {
        "a", "Z", "0", " ", "\"", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x7F"};
    std::string out;
    const std::size_t want = below(max_bytes + 1);
    while (true) {
      std::string_view p = pieces[below(std::size(pieces))];
      // Stops at the first piece that does not fit, so no character is cut in half and the text
      // may end short of `want`. With want = 5 and three bytes written, a four-byte piece ends it
      // at 3.
      if (out.size() + p.size() > want) break;
      out += p;
    }
    return out;
  }

  // The order of the branches matters: bool is also integral, and std::string also has the member
  // types that mark a vector, so both must be caught before the general case.
  template <class T>
  T make() {
    if constexpr (std::same_as<T, bool>) {
      return below(2) == 1;
    } else if constexpr (std::integral<T>) {
      return static_cast<T>(rng());
    } else if constexpr (std::same_as<T, float>) {
      float f;
      do f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      while (f != f);  // NaN does not compare equal to itself
      return f;
    } else if constexpr (std::same_as<T, std::string>) {
      return text(40);
    } else if constexpr (requires { T::max_bytes; }) {  // Varchar<N> and RoomId
      if constexpr (std::same_as<T, mp::RoomId>) {
        static const char chars[] = "ABCXYZabcxyz0189_-";
        std::string name;
        const std::size_t n = 1 + below(20);
        // The - 1 keeps the literal's terminating zero out of the draw.
        for (std::size_t i = 0; i < n; ++i) name += chars[below(sizeof(chars) - 1)];
        return *T::try_from(name);
      } else {
        return *T::try_from(text(T::max_bytes));
      }
    } else if constexpr (std::same_as<T, mp::Judgement>) {
      return static_cast<mp::Judgement>(below(6));
    } else if constexpr (std::same_as<T, mp::CompactPos>) {
      // Arbitrary bits include NaN patterns, so the read-back check relies on CompactPos comparing
      // equal by bits rather than as floats.
      return mp::CompactPos::from_bits(static_cast<std::uint16_t>(rng()), static_cast<std::uint16_t>(rng()));
    } else if constexpr (
        requires {
          typename T::value_type;
          typename T::allocator_type;
        } && !requires { typename T::key_type; }) {  // std::vector
      T out;
      // Zero to three elements, so empty lists are covered and nested values stay small.
      for (auto n = below(4); n > 0; --n) out.push_back(make<typename T::value_type>());
      return out;
    } else if constexpr (requires { typename T::key_type; }) {  // std::map of users
      T out;
      for (auto n = below(4); n > 0; --n) {
        auto user = make<mp::UserInfo>();
        // The key is the user's own id. A repeated id keeps the first user, so the map can end up
        // smaller than the number drawn.
        out.emplace(user.id, user);
      }
      return out;
    } else if constexpr (requires { typename T::element_type; }) {  // shared list
      // The pointer made here is never null; NullSharedListWritesAsEmpty covers that case.
      // Decoding builds a separate list, so equality has to compare contents, not addresses.
      return std::make_shared<typename T::element_type>(
          make<std::remove_const_t<typename T::element_type>>());
    } else if constexpr (requires { typename T::error_type; }) {  // Answer
      if (below(2)) return T(std::unexpect, text(12));
      if constexpr (std::is_void_v<typename T::value_type>) {
        return T();
      } else {
        return T(make<typename T::value_type>());
      }
    } else if constexpr (requires { typename T::first_type; }) {
      // The two arguments may be evaluated in either order, so another compiler can draw different
      // pairs from the same seed.
      return T(make<typename T::first_type>(), make<typename T::second_type>());
    } else if constexpr (is_optional<T>) {
      if (below(2)) return std::nullopt;
      return make<typename T::value_type>();
    } else if constexpr (mp::TaggedUnion<T>) {
      return alternative<T>(below(std::variant_size_v<typename T::Variant>),
                            std::make_index_sequence<std::variant_size_v<typename T::Variant>>());
    } else {
      // A type that fits no branch stops the build here instead of being left ungenerated.
      static_assert(mp::Fielded<T>);
      T out{};
      // Fills each listed member through its member pointer. The comma fold runs left to right, so
      // the draws follow the order of fields().
      std::apply(
          [&](const auto&... f) {
            ((out.*(f.member) = make<std::remove_cvref_t<decltype(out.*(f.member))>>()), ...);
          },
          T::fields());
      return out;
    }
  }

  template <class T, std::size_t... I>
  T alternative(std::size_t index, std::index_sequence<I...>) {
    T out;
    ((index == I ? (out = T(make<std::variant_alternative_t<I, typename T::Variant>>()), 0) : 0), ...);
    return out;
  }
};

// A failed ASSERT returns from this function only, so the caller still goes on to the next type.
template <class T>
void expect_generated_read_back(Gen& gen) {
  for (int i = 0; i < 3000; ++i) {
    const T value = gen.make<T>();
    const Bytes wire = encoded(value);
    mp::WireReader in(wire);
    auto got = mp::decode<T>(in);
    ASSERT_TRUE(got) << got.error().one_line() << "\n" << mp::debug_text(value);
    ASSERT_TRUE(*got == value) << mp::debug_text(value) << "\nread back as\n" << mp::debug_text(*got);
    // Equal values are not enough: the decoder must also have consumed exactly the bytes the
    // encoder wrote.
    ASSERT_EQ(in.position(), wire.size()) << mp::debug_text(value);
  }
}

}  // namespace

TEST(WireCommands, GeneratedValuesReadBackEqual) {
  // One generator serves all five types, so adding or reordering calls changes the values that
  // later types get.
  Gen gen;
  expect_generated_read_back<CC>(gen);
  expect_generated_read_back<SC>(gen);
  expect_generated_read_back<Msg>(gen);
  expect_generated_read_back<mp::ClientRoomState>(gen);
  expect_generated_read_back<mp::JoinRoomResponse>(gen);
}
