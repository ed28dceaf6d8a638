/*
 * Pins down the text form of the settings: the exact JSON written, what the reader accepts or
 * refuses, and the error texts. Most checks go through write_config and read_config and compare
 * whole Config values, so a change in a field that should have stayed put also fails. Mods is
 * tested on its own first, because its flag text is embedded as a string in that JSON. The last
 * test covers the buffer size and sample rate that are derived from the audio settings.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/config.h"
#include "log/log.h"
#include "support/json/read.h"
#include "support/json/write.h"

using namespace engine::config;
using testing::HasSubstr;

namespace {

// The text written for Config{}; the address host is the build default.
std::string default_json() {
  // Field order, key spelling and number format all matter here, as the written text is compared
  // byte for byte. A new field or a changed default must be entered here as well.
  return R"({"adjust_time_new":false,"aggressive":true,"apFcIndicator":true,"aspectRatio":null,)"
         R"("audioBufferSize":null,"chartDebug":false,"disableEffect":false,"doubleClickToPause":true,)"
         R"("doubleHint":true,"fullscreenMode":false,"fxaa":false,"interactive":true,"mods":"",)"
         R"("mpAddress":")" +
         default_mp_address() +
         R"(","mpEnabled":false,"noteScale":1.0,"offlineMode":false,"offset":0.0,"particle":true,)"
         R"("playerName":"Player","playerRks":15.0,"preferredSampleRate":null,"resPackPath":null,)"
         R"("sampleCount":1,"showAcc":false,"showAvgFps":false,"speed":1.0,"touchDebug":false,)"
         R"("useKeyboard":false,"volumeBgm":1.0,"volumeMusic":1.0,"volumeSfx":1.0,"audioMode":"default",)"
         R"("audioOutputDevice":null,"autoUpdate":false,"displayHeight":null,"displayMonitor":0,)"
         R"("displayWidth":null,"discordClientId":"","discordEnabled":false,"gamepadEnabled":false,)"
         R"("ghostWarning":true,"highDpi":null,"keepAwake":true,"keyPreset":"any","rawInput":false,)"
         R"("vsync":null,"autoplay":null})";
}

}  // namespace

// The text form itself is the shared flag text's (support's codec tests hold its cases);
// here, that the signed word of Mods carries it: the sign bit, and the exact error texts.
TEST(Mods, TextFormsOverTheSignedWord) {
  // 515 is 1 + 2 + 0x200: two named bits, then the rest without a name gathered into one hex
  // number.
  EXPECT_EQ(Mods{515}.to_text(), "AUTOPLAY | FLIP_X | 0x200");
  // The nine names cover bits 0 to 8, which is 0x1ff, so 0xfffffe00 is left over. It is printed as
  // an unsigned word, without a minus sign.
  EXPECT_EQ(Mods{-1}.to_text(),
            "AUTOPLAY | FLIP_X | FADE_OUT | FADE_IN | NIGHTCORE | RAINBOW | NO_SHADER | INSTANT_DEATH_AP | "
            "INSTANT_DEATH_FC | 0xfffffe00");
  // UNRATED names a combination of bits: it reads as 65, or 1 + 64, in the read cases below. The
  // full list above shows it is not written as a name of its own when the single flags already
  // cover it.
  EXPECT_EQ(Mods::from_text("UNRATED")->bits, Mods::UNRATED);
  // Hex is accepted both as the raw 32-bit pattern, where all ones is -1, and with a sign after
  // the 0x, as in the next line.
  EXPECT_EQ(Mods::from_text("0xffffffff")->bits, -1);
  EXPECT_EQ(Mods::from_text("0x-80000000")->bits, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(Mods::from_text("AUTOPLAY||FLIP_X").error().message(), "encountered empty flag");
  // This value needs 33 bits, so it is refused and not cut down to zero.
  EXPECT_EQ(Mods::from_text("0x100000000").error().message(), "invalid hex flag");
  EXPECT_EQ(Mods::from_text("autoplay").error().message(), "unrecognized named flag");
}

TEST(Mods, EveryBitRoundTrips) {
  std::vector<std::int32_t> values{-1};
  // Shifted as unsigned and then converted, so that bit 31 gives the lowest int32 and not a signed
  // overflow.
  for (int b = 0; b < 32; ++b) values.push_back(std::int32_t(std::uint32_t(1) << b));
  for (std::int32_t v : values) {
    Config c;
    c.mods.bits = v;
    auto text = write_config(c);
    ASSERT_TRUE(text);
    auto back = read_config(*text);
    ASSERT_TRUE(back) << Mods{v}.to_text() << ": " << back.error().message();
    EXPECT_EQ(back->mods.bits, v) << Mods{v}.to_text();
  }
  // Bit 31 has no name, and alone it is written as plain hex with no separator before it.
  EXPECT_EQ(Mods{std::int32_t(0x80000000u)}.to_text(), "0x80000000");
}

TEST(Config, DefaultsAndCompactForm) {
  auto text = write_config(Config{});
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, default_json());
  // Searching for the last colon finds the port whatever host the build sets, even one with colons
  // in it.
  EXPECT_EQ(default_mp_address().substr(default_mp_address().rfind(':')), ":12345");
  auto empty = read_config("{}");
  ASSERT_TRUE(empty);
  // Every key may be missing; an absent one keeps its default.
  EXPECT_EQ(*empty, Config{});
  auto full = read_config(default_json());
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, Config{});
}

TEST(Config, ReadCases) {
  // A row gives either expect or error. The rows that must fail pass nullptr for expect, which
  // makes an empty std::function that tests as false.
  struct Case {
    std::string json;
    std::function<void(Config&)> expect;  // changes from the defaults; null: must fail
    const char* error = nullptr;          // a piece of the error text
  };
  // Returns its argument unchanged; it only marks the rows that must parse.
  auto ok = [](std::function<void(Config&)> f) { return f; };
  // Unknown keys are skipped with their nested values, and adjustTimeNew is one of them, since
  // that field keeps its underscores. A float field takes the integer 2, but the unsigned
  // sampleCount refuses -1, 4.0 and 4294967296, which is 2^32. Null is fine for an optional such
  // as aspectRatio and an error for a plain field such as fxaa. A key given twice is an error, not
  // a case of the last one winning.
  std::vector<Case> cases{
      {R"({"speed":2})", ok([](Config& c) { c.speed = 2.0f; })},
      {R"({"speed":2,"futureKey":[1,{"a":[]}],"other":{"x":null}})", ok([](Config& c) { c.speed = 2.0f; })},
      {R"({"adjustTimeNew":true})", ok([](Config&) {})},
      {R"({"adjust_time_new":true})", ok([](Config& c) { c.adjust_time_new = true; })},
      {R"({"audioMode":"lowLatency"})", ok([](Config& c) { c.audio_mode = AudioMode::LowLatency; })},
      {R"({"audioMode":{"lowLatency":null}})", ok([](Config& c) { c.audio_mode = AudioMode::LowLatency; })},
      {R"({"audioMode":"LowLatency"})", nullptr,
       "unknown variant `LowLatency`, expected one of `default`, `lowLatency`, `balanced`, `highQuality`"},
      {R"({"keyPreset":"six"})", ok([](Config& c) { c.key_preset = KeyPreset::Six; })},
      {R"({"keyPreset":2})", nullptr, "keyPreset"},
      {R"({"mods":""})", ok([](Config&) {})},
      {R"({"mods":" FLIP_X|NIGHTCORE "})", ok([](Config& c) { c.mods.bits = 18; })},
      {R"({"mods":"UNRATED"})", ok([](Config& c) { c.mods.bits = 65; })},
      {R"({"mods":"0x200"})", ok([](Config& c) { c.mods.bits = 512; })},
      {R"({"mods":"AUTOPLAY|"})", nullptr, "encountered empty flag"},
      {R"({"mods":"autoplay"})", nullptr, "unrecognized named flag"},
      {R"({"mods":1})", nullptr, "expected a string value of `|` separated flags"},
      {R"({"sampleCount":4})", ok([](Config& c) { c.sample_count = 4; })},
      {R"({"sampleCount":-1})", nullptr, "sampleCount"},
      {R"({"sampleCount":4294967296})", nullptr, "sampleCount"},
      {R"({"sampleCount":4.0})", nullptr, "sampleCount"},
      {R"({"aspectRatio":null})", ok([](Config&) {})},
      {R"({"aspectRatio":1.5})", ok([](Config& c) { c.aspect_ratio = 1.5f; })},
      {R"({"fxaa":null})", nullptr, "fxaa"},
      {R"({"offset":0.1,"offset":0.2})", nullptr, "duplicate field `offset`"},
      {R"({"offset":1e39})", nullptr, "number out of range in `offset` of struct Config"},  // beyond float32
      {R"({"volumeSfx":null})", nullptr, "volumeSfx"},
      {R"([true,false])", ok([](Config& c) {
         // An array fills the fields by position, in the order they are written, and a short one
         // leaves the others at their defaults. The next row has one element more than the 48
         // fields and fails.
         c.adjust_time_new = true;
         c.aggressive = false;
       })},
      {"[" + std::string(R"(false,true,true,null,null,false,false,true,true,false,false,true,"",)") +
           R"("h:1",false,1.0,false,0.0,true,"P",15.0,null,null,1,false,false,1.0,false,false,1.0,1.0,1.0,)"
           R"("default",null,false,null,0,null,"",false,false,true,null,true,"any",false,null,null,true])",
       nullptr, "invalid length 49, expected struct Config with 48 elements"},
      {R"(null)", nullptr, "struct Config"},
      {R"("config")", nullptr, "struct Config"},
  };
  for (const Case& c : cases) {
    auto r = read_config(c.json);
    if (c.expect) {
      ASSERT_TRUE(r) << c.json << ": " << r.error().message();
      // Starts from the defaults, so the comparison also catches a field the text should not have
      // touched.
      Config want;
      c.expect(want);
      EXPECT_EQ(*r, want) << c.json;
    } else {
      ASSERT_FALSE(r) << c.json;
      // Only a piece is compared, so the rest of the message may change without breaking the row.
      EXPECT_THAT(r.error().message(), HasSubstr(c.error)) << c.json;
    }
  }
}

TEST(Config, NonFiniteFloatsAreWrittenAsDefaults) {
  // Must exist before write_config runs, as the warnings are logged during the write.
  tarvo_log::LogCapture capture;
  Config c;
  c.speed = std::numeric_limits<float>::quiet_NaN();
  c.volume_music = std::numeric_limits<float>::infinity();
  // The default of this field is null, so the infinity comes back as an empty optional and not as
  // a number.
  c.aspect_ratio = -std::numeric_limits<float>::infinity();
  c.offset = 0.25f;
  auto text = write_config(c);
  ASSERT_TRUE(text) << text.error().message();
  auto back = read_config(*text);
  ASSERT_TRUE(back) << back.error().message();
  Config want;
  // The finite offset is the one change that survives. A NaN that slipped through would fail the
  // comparison too, as NaN equals nothing.
  want.offset = 0.25f;
  EXPECT_EQ(*back, want);
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "speed"));
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "volumeMusic"));
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "aspectRatio"));
}

TEST(Config, ShortestFloatsAndNestedUse) {
  Config c;
  // 0.1f is slightly more than 0.1, and widening it to double before printing would show the extra
  // digits. The shortest text that reads back to the same float is wanted.
  c.offset = 0.1f;
  c.note_scale = 15.0f;
  c.display_width = 1280;
  // The default is null, so a set false has to be kept apart from a value that is not set.
  c.vsync = false;
  auto text = write_config(c);
  ASSERT_TRUE(text);
  // A whole number keeps its .0 in a float field, while the integer displayWidth below has none.
  EXPECT_THAT(*text, HasSubstr(R"("noteScale":15.0,)"));
  EXPECT_THAT(*text, HasSubstr(R"("offset":0.1,)"));
  EXPECT_THAT(*text, HasSubstr(R"("displayWidth":1280,)"));
  EXPECT_THAT(*text, HasSubstr(R"("vsync":false,)"));
  EXPECT_EQ(read_config(*text), c);
}

TEST(Config, AudioOutputChoices) {
  struct Case {
    AudioMode mode;
    // Buffer comes before rate here, so a row such as Balanced, {}, 44100 leaves the buffer unset
    // and asks for a rate.
    std::optional<std::uint32_t> buffer, rate;
    std::optional<std::uint32_t> want_buffer;
    std::uint32_t want_rate;
  };
  for (const Case& k : std::vector<Case>{
           {AudioMode::Default, {}, {}, {}, 48000},
           {AudioMode::LowLatency, {}, {}, 256, 48000},
           {AudioMode::Balanced, {}, 44100, 512, 44100},
           {AudioMode::HighQuality, {}, {}, {}, 48000},
           {AudioMode::LowLatency, 1024, {}, 1024, 48000},
       }) {
    Config c;
    c.audio_mode = k.mode;
    c.audio_buffer_size = k.buffer;
    c.preferred_sample_rate = k.rate;
    // An explicit buffer size wins over the mode's own, as 1024 does over 256. Without one, the
    // default and high quality modes leave the choice open.
    EXPECT_EQ(c.effective_buffer_size(), k.want_buffer);
    // This is the rate before any device is known: 48000 unless one is preferred, in every mode
    // listed.
    EXPECT_EQ(c.effective_sample_rate(), k.want_rate);
  }
}
