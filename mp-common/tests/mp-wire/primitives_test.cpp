// The primitive encodings and the frame prefix, checked against fixed byte vectors.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mp-common/commands.h"
#include "mp-common/records.h"
#include "mp-common/wire.h"
#include "wire_cases.h"

namespace mp = tarvo_mp_common;
using namespace wire_test;

namespace {

// Builds a row that encodes `value`, compares the bytes, then reads the same bytes back. LEB128
// stores seven bits per byte, lowest group first, with the top bit set while more follow: 300
// leaves 0x2C, sent as 0xAC, and then 300 >> 7 = 2. The lambda captures by copy because `run`
// calls it after this function has returned and its parameters are gone.
Row leb128(std::uint64_t value, Bytes wire) {
  return {fmt::format("LEB128 {}", value), [=] {
            Bytes out;
            mp::put_leb128(out, value);
            EXPECT_EQ(out, wire);
            mp::WireReader in(wire);
            auto got = mp::read_leb128(in);
            ASSERT_TRUE(got) << got.error().one_line();
            EXPECT_EQ(*got, value);
            // The position shows that the reader stopped on the last group and did not touch the
            // byte after it.
            EXPECT_EQ(in.position(), wire.size());
          }};
}

// The counterpart for malformed input. A failed ASSERT leaves just this lambda, so the later rows
// of the table still run.
Row leb128_refused(std::string label, Bytes wire, std::string text) {
  return {std::move(label), [=] {
            mp::WireReader in(wire);
            auto got = mp::read_leb128(in);
            ASSERT_FALSE(got) << *got;
            EXPECT_EQ(got.error().message(), text);
          }};
}

// Feeds a prefix to a fresh reader; the answer, and how many bytes it took.
struct PrefixRead {
  // Starts as an error so that a prefix which runs out while the reader still wants bytes comes
  // back as "unexpected EOF", not as a length of zero.
  mp::Result<std::uint32_t> length = mp::unexpected_eof();
  std::size_t used = 0;
};

// `feed` has three answers: an error, a finished length, or an empty optional that asks for
// another byte. The first two end the loop at once, so bytes after the answer are not fed and
// `used` stays below the prefix size.
PrefixRead read_prefix(const Bytes& prefix) {
  mp::FrameLengthReader reader;
  PrefixRead out;
  for (std::uint8_t b : prefix) {
    // Counted before feeding, so the byte that brings the answer is included.
    ++out.used;
    auto step = reader.feed(b);
    if (!step) {
      out.length = std::unexpected(step.error());
      return out;
    }
    if (*step) {
      out.length = **step;
      return out;
    }
  }
  // Reached for an empty prefix or one whose last byte still announces another; `length` then
  // keeps its initial error.
  return out;
}

// Checks the encoder and the incremental reader against the same bytes. Comparing `used` with the
// prefix size catches a reader that answers too early, which the length alone might not reveal.
Row frame_length(std::uint32_t length, Bytes prefix) {
  return {fmt::format("frame length {}", length), [=] {
            // Held in a local because both iterators below must come from one object that is still
            // alive.
            const mp::FramePrefix written = mp::encode_frame_prefix(length);
            EXPECT_EQ(Bytes(written.view().begin(), written.view().end()), prefix);
            auto got = read_prefix(prefix);
            ASSERT_TRUE(got.length) << got.length.error().one_line();
            EXPECT_EQ(*got.length, length);
            EXPECT_EQ(got.used, prefix.size());
          }};
}

// The prefix given here has to end on the byte that decides the refusal. With a spare byte after
// it, `used` would fall short of the size and the row would fail.
Row frame_refused(std::string label, Bytes prefix, std::string text) {
  return {std::move(label), [=] {
            auto got = read_prefix(prefix);
            ASSERT_FALSE(got.length) << *got.length;
            EXPECT_EQ(got.length.error().message(), text);
            EXPECT_EQ(got.used, prefix.size()) << "the reader must answer on the last byte, asking no more";
          }};
}

const std::string too_long = "string too long";
const std::string eof = "unexpected EOF";
const std::string fffd = "\xEF\xBF\xBD";

}  // namespace

TEST(WirePrimitives, VectorsBothWaysAndRefusals) {
  const std::string s32(32, 'k');
  // Eleven characters but 33 bytes: below a limit of 32 counted in characters, above it counted in
  // bytes. That makes the text tell the two ways of counting apart.
  std::string eleven_wide;
  for (int i = 0; i < 11; ++i) eleven_wide += "\xE2\x82\xAC";  // U+20AC, three bytes each

  // Nine LEB128 bytes carry 63 bits, so a tenth has room for bit 63 alone: 0x01 is accepted and
  // 0x02 refused. Fixed-width numbers are little-endian, so 0x01020304 starts with 04. The row
  // with endless continuation bits decodes a byte list because a list begins with such a length.
  // In the last row 65520 lies beyond the largest finite half-precision value and rounds to
  // infinity, 0x7C00, while 0.1 becomes 0x2E66.
  run({
      leb128(0, bytes({0x00})),
      leb128(127, bytes({0x7F})),
      leb128(128, bytes({0x80, 0x01})),
      leb128(300, bytes({0xAC, 0x02})),
      leb128(std::uint64_t{1} << 63, bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})),
      leb128(std::numeric_limits<std::uint64_t>::max(),
             bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
      leb128_refused("a tenth byte past the 64th bit",
                     bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}), "invalid length"),
      leb128_refused("eleven bytes",
                     bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 0x00}),
                     "invalid length"),
      refused<std::vector<std::uint8_t>>("continuation bits up to the packet end", bytes({0x80, 0x80, 0x80}),
                                         eof),

      both_ways("bool true", true, bytes({0x01})),
      both_ways("bool false", false, bytes({0x00})),
      decodes_to("bool byte 2 is false", false, bytes({0x02})),
      both_ways("i8", std::int8_t{-2}, bytes({0xFE})),
      both_ways("i32", std::int32_t{-2}, bytes({0xFE, 0xFF, 0xFF, 0xFF})),
      both_ways("u32", std::uint32_t{0x01020304}, bytes({0x04, 0x03, 0x02, 0x01})),
      both_ways("u16", std::uint16_t{0x0102}, bytes({0x02, 0x01})),
      both_ways("i64", std::int64_t{-256}, bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})),
      both_ways("f32 1.0", 1.0f, bytes({0x00, 0x00, 0x80, 0x3F})),
      refused<std::int32_t>("i32 cut short", bytes({0x01, 0x02, 0x03}), eof),

      both_ways("option some", std::optional<std::int32_t>(5), bytes({0x01, 0x05, 0x00, 0x00, 0x00})),
      both_ways("option none", std::optional<std::int32_t>(), bytes({0x00})),
      // Nothing follows a flag other than 1: the next byte is the next field.
      decodes_to("option flag 2 is none",
                 std::pair<std::optional<std::int32_t>, std::uint8_t>(std::nullopt, 0x07),
                 bytes({0x02, 0x07})),
      both_ways("result ok", mp::Answer<std::int32_t>(9), bytes({0x01, 0x09, 0x00, 0x00, 0x00})),
      both_ways("result failure", mp::Answer<std::int32_t>(std::unexpect, "x"), bytes({0x00, 0x01, 'x'})),
      decodes_to("result flag 2 is a failure", mp::Answer<std::int32_t>(std::unexpect, "x"),
                 bytes({0x02, 0x01, 'x'})),

      both_ways("string", std::string("ab"), bytes({0x02, 'a', 'b'})),
      decodes_to("FF 41 reads as U+FFFD A", fffd + "A", bytes({0x02, 0xFF, 0x41})),
      refused<std::string>("string past the packet end", bytes({0x03, 'a', 'b'}), eof),
      both_ways("Varchar<32> of 32 bytes", *mp::Varchar<32>::try_from(s32),
                concat({bytes({32}), text_bytes(s32)})),
      refused<mp::Varchar<32>>("Varchar<32> of 33 bytes",
                               concat({bytes({33}), text_bytes(std::string(33, 'k'))}), too_long),
      refused<mp::Varchar<32>>("eleven three-byte characters", concat({bytes({33}), text_bytes(eleven_wide)}),
                               too_long),
      // The bound is tested before the bytes are looked for.
      refused<mp::Varchar<32>>("33 declared, packet ends", bytes({33}), too_long),

      both_ways("list", std::vector<std::int8_t>{1, -1}, bytes({0x02, 0x01, 0xFF})),
      refused<std::vector<std::int32_t>>("list cut short", bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x02}), eof),
      both_ways("map", std::map<std::int32_t, bool>{{1, true}, {2, false}},
                bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00})),
      decodes_to("a later key replaces an earlier one", std::map<std::int32_t, bool>{{1, false}},
                 bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00})),

      refused<mp::ClientCommand>("ClientCommand tag 16", bytes({16}), "invalid enum: 16"),
      refused<mp::ServerCommand>("ServerCommand tag 20", bytes({20}), "invalid enum: 20"),
      refused<mp::ClientCommand>("a frame of length 0", bytes({}), eof),
      decodes_to("bytes after a command are ignored", mp::ClientCommand(mp::ClientCommand::Ping{}),
                 bytes({0x00, 0xFF, 0x13})),

      both_ways("CompactPos 65520 and 0.1", mp::CompactPos(65520.0f, 0.1f), bytes({0x00, 0x7C, 0x66, 0x2E})),
  });
}

TEST(WirePrimitives, Varchar_try_from_counts_bytes) {
  std::string eleven_wide;
  for (int i = 0; i < 11; ++i) eleven_wide += "\xE2\x82\xAC";
  EXPECT_TRUE(mp::Varchar<32>::try_from(std::string(32, 'a')));
  // Both texts are 33 bytes long, one past the bound, though they differ in character count. The
  // wire rows above test the bound while decoding; this tests it when a value is made directly.
  for (const auto& text : {std::string(33, 'a'), eleven_wide}) {
    auto v = mp::Varchar<32>::try_from(text);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().message(), too_long);
  }
}

TEST(WirePrimitives, FrameLengthPrefix) {
  // The limit is 2,097,152, which is 1 << 21: three empty seven-bit groups and then a 1. Setting
  // the lowest bit as well gives 2,097,153, the first length refused. The two refusals differ in
  // kind: a fifth byte that still continues is an invalid length, while a number that ends
  // properly but is too big is a packet too large.
  run({
      frame_length(0, bytes({0x00})),
      frame_length(127, bytes({0x7F})),
      frame_length(300, bytes({0xAC, 0x02})),
      frame_length(2'097'152, bytes({0x80, 0x80, 0x80, 0x01})),
      frame_refused("2,097,153", bytes({0x81, 0x80, 0x80, 0x01}), "data packet too large"),
      frame_refused("fifth byte continues", bytes({0x80, 0x80, 0x80, 0x80, 0x80}), "invalid length"),
      // Bits 4 to 6 of the fifth byte would make the length 2^32 or more.
      frame_refused("fifth byte past 32 bits", bytes({0x80, 0x80, 0x80, 0x80, 0x10}),
                    "data packet too large"),
      frame_refused("largest u32", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "data packet too large"),
  });
  // A padded (not shortest) prefix is still a length.
  auto padded = read_prefix(bytes({0x80, 0x80, 0x80, 0x80, 0x00}));
  ASSERT_TRUE(padded.length);
  EXPECT_EQ(*padded.length, 0u);
  // The encoder does not apply the reader's limit: it writes the largest u32 too, whose 32 bits
  // need five groups of seven.
  EXPECT_EQ(mp::encode_frame_prefix(std::numeric_limits<std::uint32_t>::max()).size, 5u);
}

// One reader serves a whole connection's run of prefixes, so an accepted or refused length must
// leave no bits behind for the next one.
TEST(WirePrimitives, FrameLengthReaderStartsOverAfterEachAnswer) {
  mp::FrameLengthReader reader;
  // Splits into AC 02 = 300, 05 = 5, 81 80 80 01 = 2,097,153 (refused) and 00 = 0. State left over
  // from the refusal would spoil the final zero.
  const Bytes stream = bytes({0xAC, 0x02, 0x05, 0x81, 0x80, 0x80, 0x01, 0x00});
  std::vector<std::string> answers;
  for (std::uint8_t b : stream) {
    auto step = reader.feed(b);
    // A step that is neither an error nor a length adds nothing, which is why eight bytes yield
    // four answers.
    if (!step) {
      answers.push_back(step.error().message());
    } else if (*step) {
      answers.push_back(std::to_string(**step));
    }
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"300", "5", "data packet too large", "0"}));
}

TEST(WirePrimitives, LossyStrings) {
  struct Case {
    Bytes wire;  // string bytes, without the length
    std::string text;
  };
  // Each longest prefix that could still have become a valid character turns into one U+FFFD; a
  // byte that cannot continue it starts afresh. F0 9F 98 is such a prefix, so three bytes give one
  // mark and 41 survives as "A". After ED a valid second byte ends at 9F, so A0 breaks it at once
  // and the three bytes give three marks.
  const Case cases[] = {
      {bytes({0xF0, 0x9F, 0x98, 0x41}), fffd + "A"},    // a four-byte sequence cut short: one subpart
      {bytes({0xED, 0xA0, 0x80}), fffd + fffd + fffd},  // a surrogate: no valid prefix at all
      {bytes({0xC0, 0x80}), fffd + fffd},               // an overlong lead byte
      {bytes({0xE2, 0x82}), fffd},                      // cut short at the packet end
      {bytes({0xF4, 0x90, 0x80, 0x80}), fffd + fffd + fffd + fffd},                    // past U+10FFFF
      {text_bytes("\xEF\xBF\xBD \xF0\x9F\x98\x80"), "\xEF\xBF\xBD \xF0\x9F\x98\x80"},  // valid stays
  };
  for (const auto& c : cases) {
    // One length byte is enough because these strings are shorter than 128 bytes.
    const Bytes wire = concat({bytes({static_cast<int>(c.wire.size())}), c.wire});
    auto got = mp::decode_packet<std::string>(wire);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.text) << describe(*got);
    // A room id is read through the same lossy text, whose replacement characters it refuses.
    auto id = mp::decode_packet<mp::RoomId>(wire);
    // This holds for the well-formed last row too, since its text contains U+FFFD itself.
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().message(), "invalid room id");
  }
}

TEST(WirePrimitives, TimestampsSplitWithFloorDivision) {
  using support::UtcTime;
  namespace ch = std::chrono;
  // Midnight on the calendar's first day, in milliseconds; this value is still accepted.
  const std::int64_t first_ms =
      ch::sys_days(ch::year::min() / ch::January / 1).time_since_epoch().count() * 86'400'000;
  // One day past the last date, so this is an exclusive bound: the value itself is refused and one
  // less is accepted.
  const std::int64_t after_last_ms =
      (ch::sys_days(ch::year::max() / ch::December / 31).time_since_epoch().count() + 1) * 86'400'000;
  auto ms = [](std::int64_t v) { return encoded(v); };
  // Splitting must round toward the past to keep the nanoseconds non-negative: -1 ms is second -1
  // plus 999 ms, where plain integer division would give second 0 and a remainder of -1.
  run({
      both_ways("epoch", UtcTime{0, 0}, ms(0)),
      both_ways("one millisecond before the epoch", UtcTime{-1, 999'000'000}, ms(-1)),
      both_ways("2023-11-14 22:13:20.123", UtcTime{1'700'000'000, 123'000'000}, ms(1'700'000'000'123)),
      both_ways("first day of the calendar", UtcTime{first_ms / 1000, 0}, ms(first_ms)),
      both_ways("last millisecond of the calendar", UtcTime{after_last_ms / 1000 - 1, 999'000'000},
                ms(after_last_ms - 1)),
      refused<UtcTime>("before the calendar", ms(first_ms - 1), "invalid timestamp"),
      refused<UtcTime>("after the calendar", ms(after_last_ms), "invalid timestamp"),
      refused<UtcTime>("i64 minimum", ms(std::numeric_limits<std::int64_t>::min()), "invalid timestamp"),
      refused<UtcTime>("cut short", bytes({0x00, 0x00}), eof),
  });
  // 999,999 ns is one short of a millisecond, so second 1 encodes as 1000, not 1001.
  EXPECT_EQ(encoded(UtcTime{1, 999'999}), ms(1000)) << "parts finer than a millisecond are cut off";
}

TEST(WirePrimitives, Ids128BitsMostSignificantFirst) {
  support::Uuid id;
  // Sixteen different values in rising order, so swapped halves or reversed bytes would show up.
  for (int i = 0; i < 16; ++i) id.bytes[std::size_t(i)] = static_cast<std::uint8_t>(0xA0 + i);
  Bytes wire;
  for (int i = 0; i < 16; ++i) wire.push_back(static_cast<std::uint8_t>(0xA0 + i));
  run({
      both_ways("id", id, wire),
      refused<support::Uuid>("cut short", Bytes(wire.begin(), wire.begin() + 15), eof),
  });
}

TEST(WirePrimitives, EveryErrorTextOnce) {
  struct Case {
    std::string text;
    std::function<mp::Result<int>()> produce;
  };
  // Drops the decoded value and keeps the error, so that results of different types fit the one
  // signature of `produce`.
  auto as_int = [](auto r) -> mp::Result<int> {
    if (!r) return std::unexpected(r.error());
    return 0;
  };
  // Each input goes wrong in one way: a user id cut after two of its four bytes, a name one byte
  // over the limit of 20, a character not allowed in a name, an unused tag, a time past the
  // calendar, a fifth byte that continues, and a length one over the limit.
  const Case cases[] = {
      {"unexpected EOF", [&] { return as_int(mp::decode_packet<mp::UserInfo>(bytes({0x01, 0x00}))); }},
      {"string too long", [&] { return as_int(mp::RoomId::try_from(std::string(21, 'a'))); }},
      {"invalid room id", [&] { return as_int(mp::decode_packet<mp::RoomId>(bytes({0x01, '/'}))); }},
      {"invalid enum: 3", [&] { return as_int(mp::decode_packet<mp::RoomState>(bytes({0x03}))); }},
      {"invalid timestamp",
       [&] {
         return as_int(
             mp::decode_packet<support::UtcTime>(encoded(std::numeric_limits<std::int64_t>::max())));
       }},
      {"invalid length", [&] { return as_int(read_prefix(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF})).length); }},
      {"data packet too large", [&] { return as_int(read_prefix(bytes({0x81, 0x80, 0x80, 0x01})).length); }},
  };
  for (const auto& c : cases) {
    auto got = c.produce();
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message(), c.text);
  }
}
