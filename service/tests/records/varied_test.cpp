// Records with varied contents (a fixed seed) are written and read back equal.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "service/client/model/user.h"
#include "service/data/collection.h"
#include "service/data/records.h"
#include "support/json/read.h"
#include "support/json/write.h"

namespace {

using namespace tarvo;

// Draws record contents from one random engine, so each value depends on the seed and on all the
// draws before it. Adding or reordering a draw changes everything generated later. The standard
// fixes the engine's output but not that of uniform_int_distribution, so another standard library
// may produce other records from the same seed.
class Gen {
 public:
  explicit Gen(std::uint32_t seed) : rng_(seed) {}

  bool coin() { return int_in(0, 1) == 1; }
  // Both ends are included and lo must not exceed hi; the full 64-bit range is therefore allowed.
  std::int64_t int_in(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
  }
  std::int32_t i32() { return std::int32_t(int_in(INT32_MIN, INT32_MAX)); }

  // Any finite float, tiny and huge ones included.
  float f32() {
    // Reinterprets 32 random bits, which also reaches negative zero and subnormal values.
    // Infinities and NaN fill 2 of the 256 exponent and sign combinations per sign pair, that is 1
    // pattern in 128, so a second draw is rarely needed.
    for (;;) {
      const float f = std::bit_cast<float>(std::uint32_t(rng_()));
      if (std::isfinite(f)) return f;
    }
  }

  // Quotes, backslashes, control characters and multi-byte characters.
  std::string text() {
    // Each piece is a whole UTF-8 character or plain ASCII, so any sequence of pieces is valid
    // UTF-8.
    static const char* pieces[] = {"a",
                                   "Z",
                                   " ",
                                   "\"",
                                   "\\",
                                   "\n",
                                   "\t",
                                   "\x01",
                                   "\x1f",
                                   "/",
                                   "\xc3\xa9",
                                   "\xe4\xb8\xad",
                                   "\xf0\x9f\x8e\xb5",
                                   "0",
                                   "download/",
                                   "|"};
    std::string out;
    // The upper index is size - 1 because int_in includes it. With n at 0 the text is empty, which
    // is a case worth having.
    for (std::int64_t n = int_in(0, 12); n > 0; --n) out += pieces[int_in(0, std::size(pieces) - 1)];
    return out;
  }

  support::UtcTime time() {
    // Years 1 to 9999, at second, millisecond, microsecond or nanosecond grain.
    static constexpr std::uint32_t grain[] = {1000000000, 1000000, 1000, 1};
    const std::uint32_t g = grain[int_in(0, 3)];
    // Dividing first drops the digits below the grain: 123456789 at grain 1000000 gives 123, then
    // 123000000. At grain 1000000000 the quotient is 0, leaving whole seconds.
    return support::UtcTime{int_in(-62135596800, 253402300799),
                            std::uint32_t(int_in(0, 999999999)) / g * g % 1000000000};
  }

  // Empty about half the time. make runs just when a value is wanted, so an empty result uses up a
  // single draw. T appears in no parameter and has to be named by the caller.
  template <class T, class F>
  std::optional<T> maybe(F&& make) {
    if (coin()) return std::nullopt;
    return make();
  }

  data::BriefChartInfo brief() {
    data::BriefChartInfo b;
    b.id = maybe<std::int32_t>([&] { return i32(); });
    b.uploader = maybe<std::int32_t>([&] { return i32(); });
    b.name = text();
    b.level = text();
    b.difficulty = f32();
    b.intro = text();
    b.charter = text();
    b.composer = text();
    b.illustrator = text();
    b.created = maybe<support::UtcTime>([&] { return time(); });
    b.updated = maybe<support::UtcTime>([&] { return time(); });
    b.chart_updated = maybe<support::UtcTime>([&] { return time(); });
    b.has_unlock = coin();
    return b;
  }

  data::LocalChart local_chart() {
    data::LocalChart c;
    c.info = brief();
    c.local_path = text();
    c.record = maybe<data::SimpleRecord>([&] { return data::SimpleRecord{i32(), f32(), coin()}; });
    // Any 32-bit pattern, negative ones included, so the text form of mods has to carry each bit
    // for the records to compare equal.
    c.mods.bits = i32();
    c.played_unlock = coin();
    return c;
  }

  data::LocalCollection collection() {
    data::LocalCollection c;
    c.id = maybe<std::int32_t>([&] { return i32(); });
    c.owner = maybe<std::int32_t>([&] { return i32(); });
    switch (int_in(0, 2)) {
      case 0:
        c.cover = data::CollectionCover{};
        break;
      case 1:
        c.cover = data::CoverUrl{text()};
        break;
      default:
        c.cover = data::CoverChart{text()};
    }
    c.name = text();
    c.description = text();
    c.remote_updated = maybe<support::UtcTime>([&] { return time(); });
    for (std::int64_t n = int_in(0, 4); n > 0; --n)
      c.charts.push_back(data::ChartRef{
          text(), maybe<data::ChartRefChartInfo>([&] { return data::ChartRefChartInfo{brief(), text()}; })});
    c.is_public = coin();
    c.is_default = coin();
    return c;
  }

  client::User user() {
    client::User u;
    u.id = i32();
    u.name = text();
    u.email = maybe<std::string>([&] { return text(); });
    // Values beyond 2^53 occur here, so a detour through double while reading or writing would
    // show up as a difference.
    u.zuvo_uid = maybe<std::int64_t>([&] { return int_in(INT64_MIN, INT64_MAX); });
    u.avatar = maybe<client::RemoteFile>([&] { return client::RemoteFile{text()}; });
    u.badge = maybe<std::string>([&] { return text(); });
    for (std::int64_t n = int_in(0, 3); n > 0; --n) u.badges.push_back(text());
    // Equal keys overwrite each other, so the map may end up with fewer than n entries. The right
    // side of the assignment is evaluated first, which means the value is drawn before its key.
    for (std::int64_t n = int_in(0, 3); n > 0; --n) u.badge_names[text()] = text();
    u.language = text();
    u.bio = maybe<std::string>([&] { return text(); });
    u.status = maybe<std::string>([&] { return text(); });
    u.profile_bg = maybe<client::RemoteFile>([&] { return client::RemoteFile{text()}; });
    u.exp = int_in(INT64_MIN, INT64_MAX);
    u.rks = f32();
    u.roles = i32();
    u.joined = time();
    u.last_login = time();
    return u;
  }

  client::Character character() {
    client::Character c;
    c.id = text();
    c.name = text();
    c.intro = text();
    c.illust = text();
    c.artist = text();
    c.designer = text();
    c.name_size = maybe<F32>([&] { return F32(f32()); });
    c.baseline = coin();
    for (F32& f : c.illu_adjust) f = f32();
    return c;
  }

 private:
  std::mt19937 rng_;
};

template <class T>
void round_trip(const T& value) {
  auto text = support::json::write(value);
  ASSERT_TRUE(text) << text.error().message();
  auto back = support::json::read<T>(*text);
  ASSERT_TRUE(back) << *text << "\n" << back.error().message();
  EXPECT_TRUE(*back == value) << *text;
  auto again = support::json::write(*back);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *text);
}

TEST(VariedRecords, WrittenAndReadBackEqual) {
  Gen g(20240805);
  for (int i = 0; i < 300; ++i) {
    round_trip(g.local_chart());
    round_trip(g.collection());
    round_trip(g.user());
    round_trip(g.character());
    round_trip(client::TokenPair{g.text(), g.text()});
    round_trip(data::ExportInfo{g.time(), g.text()});
    // An ASSERT leaves round_trip but not this loop, so the loop has to look for a failure itself;
    // otherwise one fault could be reported hundreds of times.
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
