// The binary chart format: primitives, anim records and tweens, the time accumulator, line
// and note records, and the inputs the reader must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "chart/parse/bin/binary.h"
#include "chart/testing/vbk_bytes.h"
#include "formats/helpers.h"

using namespace engine;
using namespace chart;
using namespace formats_test;
using chart::testing::VbkBytes;

namespace {

// Builds the string from a pair of iterators, so zero bytes are kept as content and do not end it.
std::string bytes(std::initializer_list<std::uint8_t> bs) { return std::string(bs.begin(), bs.end()); }

// Reads a whole chart from the bytes. What remains after the chart is not looked at, which the
// first test relies on.
support::Result<chart::parse::ParsedChart> read(const std::string& data) {
  chart::parse::BinaryReader r(data);
  return chart::parse::read_binary_lines(r);
}

// A file of one line: no animation, the given height anim and notes (already encoded).
VbkBytes one_line(const VbkBytes& height_and_notes, std::uint64_t parent = 0, std::uint8_t flags = 0,
                  std::uint8_t attach = 0) {
  // Wraps the given bytes in the smallest chart around one line: offset 0, a line count of 1, an
  // empty object and kind 0 for a normal line. The caller's bytes must hold the height anim, the
  // note count and the notes, in that order. The tail then carries the z order -7 that a test
  // below expects.
  VbkBytes b;
  b.f32(0.0f).uleb(1).empty_object().byte(0);
  b.bytes += height_and_notes.bytes;
  return b.line_tail(parent, flags, attach, -7).settings();
}

TEST(Vbk, SmallestFilesAndSettings) {
  // Only the offset is present; the line count after it is missing.
  EXPECT_EQ(chain(read(bytes({0x00, 0x00, 0x80, 0x3F}))), "failed to fill whole buffer");
  // Twelve bytes are the least a chart needs: a four-byte offset, a line count of zero, three
  // switch bytes and a four-byte float. The bytes 00 00 80 3F are 1.0 in little-endian order.
  const std::string twelve = bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F});
  // The second input has two bytes after the end of the chart, which must change nothing.
  for (const std::string& data : {twelve, twelve + bytes({0xDE, 0xAD})}) {
    auto c = read(data);
    ASSERT_TRUE(c) << chain(c);
    EXPECT_EQ(c->offset, 1.0f);
    EXPECT_TRUE(c->lines.empty());
    EXPECT_EQ(c->settings, (chart::core::ChartSettings{1.0f, false, false, false}));
    ASSERT_EQ(c->bpm.entries().size(), 1u);
    EXPECT_EQ(c->bpm.time_of_beat(3.0), 3.0);  // a beat is a second
  }
  // The switch bytes are 1, 2 and 255, and only the 1 reads as true.
  auto switches = read(bytes({0, 0, 0, 0, 0x00, 0x01, 0x02, 0xFF, 0, 0, 0x80, 0x3F}));
  ASSERT_TRUE(switches);
  EXPECT_EQ(switches->settings, (chart::core::ChartSettings{1.0f, true, false, false}));
  EXPECT_EQ(chain(read(bytes({0, 0, 0, 0, 0x00, 0x01, 0x02, 0xFF, 0, 0, 0x80}))),
            "failed to fill whole buffer");
}

TEST(Vbk, Primitives) {
  // LEB128: 300 in two bytes; an eleven-byte form keeps the low 64 bits.
  const std::string leb =
      bytes({0xAC, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x00});
  // Each byte carries seven bits, lowest first: 0xAC 0x02 is 44 + 2 * 128 = 300. In the second
  // number nine bytes fill 63 bits, the tenth adds the last one and the eleventh adds nothing.
  chart::parse::BinaryReader u(leb);
  EXPECT_EQ(*u.read_uleb(), 300u);
  EXPECT_EQ(*u.read_uleb(), std::numeric_limits<std::uint64_t>::max());
  const std::string i_bytes = bytes({0xFE, 0xFF, 0xFF, 0xFF});
  // Little-endian two's complement: 0xFFFFFFFE is -2.
  chart::parse::BinaryReader i(i_bytes);
  EXPECT_EQ(*i.read_i32(), -2);
  const std::string c_bytes = bytes({255, 0, 51, 255});
  // Each byte is divided by 255, so 51 becomes 0.2.
  chart::parse::BinaryReader c(c_bytes);
  const auto colour = *c.read_color();
  EXPECT_EQ(colour, (chart::core::Color{1.0f, 0.0f, 0.2f, 1.0f}));
  // The length in front counts bytes, not characters: 3 covers the "a" and the two bytes of "é".
  // In the second text 0xC3 needs a continuation byte and 0x28 is none; the position in the
  // message counts from the start of that text, not of the buffer.
  const std::string s_bytes = bytes({3, 'a', 0xC3, 0xA9, 2, 0xC3, 0x28, 5, 'x'});
  chart::parse::BinaryReader s(s_bytes);
  EXPECT_EQ(*s.read_string(), "a\xC3\xA9");
  EXPECT_EQ(chain(s.read_string()), "invalid utf-8 sequence at byte 0 of a text");
  const std::string long_text_bytes =
      bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'x'});  // 4 GiB claimed, 1 byte held
  chart::parse::BinaryReader long_text(long_text_bytes);
  EXPECT_EQ(chain(long_text.read_string()), "failed to fill whole buffer");
}

TEST(Vbk, TimeAccumulator) {
  // Deltas 500 and 1500 in one list, then a list that counts from 0 again.
  VbkBytes b;
  // Deltas add up within a list, 500 + 1500 = 2000 ms, so the second keyframe lies at 2.0 s. The
  // next list starts over and yields 0.25 s, not 2.25 s.
  b.anim({{500, 1.0f}, {1500, 2.0f}}).anim({{250, 0.0f}});
  chart::parse::BinaryReader r(b.bytes);
  EXPECT_EQ(kfs(*chart::parse::read_binary_anim_float(r, true)), (std::vector<Kf>{{0.5, 1.0f}, {2.0, 2.0f}}));
  EXPECT_EQ(kfs(*chart::parse::read_binary_anim_float(r, true)), (std::vector<Kf>{{0.25, 0.0f}}));
  // The total wraps at 2^32 ms; a delta's bits above 32 are dropped.
  VbkBytes w;
  // The second delta keeps only its low 32 bits, which are 2. Added to 0xFFFFFFFF it wraps round
  // to 1 ms.
  w.uleb(0xFFFFFFFFull).uleb(0x100000002ull);
  chart::parse::BinaryReader t(w.bytes);
  // The milliseconds are divided as floats and widened only afterwards, so the expected value is
  // built the same way; a division in doubles would give a slightly different number.
  EXPECT_EQ(*t.read_time(), static_cast<double>(static_cast<float>(0xFFFFFFFFu) / 1000.0f));
  EXPECT_EQ(*t.read_time(), static_cast<double>(1.0f / 1000.0f));
}

TEST(Vbk, AnimsAndTweens) {
  // In order: 2 announces keyframes, then come the count 1, the time delta 0, the value 1.0, the
  // tween id 2 for linear, and a 0 that ends the chain.
  const std::string plain_bytes = bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x02, 0x00});
  chart::parse::BinaryReader plain(plain_bytes);
  auto a = chart::parse::read_binary_anim_float(plain, true);
  ASSERT_TRUE(a) << chain(a);
  EXPECT_EQ(kfs(*a), (std::vector<Kf>{{0.0, 1.0f}}));
  EXPECT_EQ(a->keyframes()[0].tween, chart::core::static_tween(chart::core::Easing::Linear));
  EXPECT_EQ(a->next(), nullptr);

  VbkBytes clamped;
  // The tween byte 0x82 is the id 2 with the top bit set, and two floats follow it as the bounds
  // of the clamped range.
  clamped.raw({0x02, 0x01, 0x00}).f32(0).byte(0x82).f32(0.25f).f32(0.75f).byte(0);
  chart::parse::BinaryReader cl(clamped.bytes);
  const auto c = *chart::parse::read_binary_anim_float(cl, true);
  const auto* ct = c.keyframes()[0].tween->as_any<chart::core::ClampedTween>();
  // The cast yields null for a tween of another class, so this must stop the test before the
  // pointer is used.
  ASSERT_NE(ct, nullptr);
  EXPECT_EQ(ct->id(), 2);
  EXPECT_EQ(ct->x0(), 0.25f);
  EXPECT_EQ(ct->x1(), 0.75f);

  VbkBytes bezier;
  // With both top bits set, as in 0xC5, four floats follow: the two control points, x before y.
  bezier.raw({0x02, 0x01, 0x00}).f32(0).byte(0xC5).f32(0.1f).f32(0.2f).f32(0.3f).f32(0.4f).byte(0);
  chart::parse::BinaryReader br(bezier.bytes);
  const auto bz = *chart::parse::read_binary_anim_float(br, true);
  const auto* bt = bz.keyframes()[0].tween->as_any<chart::core::BezierTween>();
  ASSERT_NE(bt, nullptr);
  EXPECT_EQ(bt->p1(), (std::pair{0.1f, 0.2f}));
  EXPECT_EQ(bt->p2(), (std::pair{0.3f, 0.4f}));

  // A chain: an anim without keyframes, then one with a keyframe, then the end.
  VbkBytes chained;
  chained.byte(1).anim({{0, 3.0f}});
  chart::parse::BinaryReader cr(chained.bytes);
  const auto ch = *chart::parse::read_binary_anim_float(cr, true);
  EXPECT_TRUE(ch.empty());
  ASSERT_NE(ch.next(), nullptr);
  EXPECT_EQ(kfs(*ch.next()), (std::vector<Kf>{{0, 3.0f}}));

  VbkBytes texts;
  // Two keyframes in one anim, the second with an empty text. Its delta of 1000 ms puts it at 1.0
  // s.
  texts.raw({0x02, 0x02, 0x00}).text("hi").byte(0).uleb(1000).text("").byte(0).byte(0);
  chart::parse::BinaryReader tr(texts.bytes);
  const auto t = *chart::parse::read_binary_anim_text(tr, true);
  ASSERT_EQ(t.keyframes().size(), 2u);
  EXPECT_EQ(t.keyframes()[0].value, "hi");
  EXPECT_EQ(t.keyframes()[1].time, 1.0);
  // A lone 0 ends the chain before any anim, which is a valid, empty result and not an error.
  const std::string none_bytes = bytes({0x00});
  chart::parse::BinaryReader none(none_bytes);
  EXPECT_TRUE(chart::parse::read_binary_anim_color(none, false)->empty());
}

TEST(Vbk, LinesAndNotes) {
  // The height anim ends at 3.0 s; the first note has no keyframes of its own, so its delta
  // counts from there. The second note counts from the first.
  VbkBytes body;
  // The deltas give height keyframes at 1.0 s and 3.0 s. The 4 is the number of notes that follow.
  body.anim({{1000, 0.0f}, {2000, 6.0f}}).uleb(4);
  // 500 ms after the last height keyframe is 3.5 s.
  body.note(0, 500, 7.0f);
  // A hold stores its end time 4.5 and end height 9.0 right after the kind. Then come the delta of
  // 250 ms, which gives 3.75 s, the height, a 1 announcing the speed 2.0, and the bytes for not
  // above and fake.
  body.empty_object().byte(1).f32(4.5f).f32(9.0f).uleb(250).f32(7.5f).byte(1).f32(2.0f).byte(0).byte(1);
  body.empty_object().byte(2).uleb(0).f32(1.0f).byte(2).byte(1).byte(0);  // speed byte 2: no float follows
  body.note(3, 0, 1.0f, false);
  auto c = read(one_line(body, 1, 3, 1).bytes);
  // Parent 1 names line 0 itself; the link check of the model refuses it, the record keeps it.
  ASSERT_TRUE(c) << chain(c);
  ASSERT_EQ(c->lines.size(), 1u);
  const auto& line = c->lines[0];
  EXPECT_EQ(line.parent, 0u);
  EXPECT_TRUE(line.rotate_with_parent);
  EXPECT_TRUE(line.show_below);
  EXPECT_EQ(line.attach_ui, chart::core::UIElement::Pause);
  EXPECT_EQ(line.z_order, -7);
  EXPECT_TRUE(std::holds_alternative<chart::core::NormalLine>(line.kind));
  EXPECT_EQ(kfs(line.height), (std::vector<Kf>{{1.0, 0.0f}, {3.0, 6.0f}}));
  ASSERT_EQ(line.notes.size(), 4u);
  // Sorted by the cache: the hold first, then by side, speed and distance.
  const auto& hold = line.notes[0];
  EXPECT_EQ(hold.kind, chart::core::NoteKind::hold(4.5, 9.0));
  EXPECT_EQ(hold.time, 3.75);
  EXPECT_EQ(hold.speed, 2.0);
  EXPECT_FALSE(hold.above);
  EXPECT_TRUE(hold.fake);
  EXPECT_EQ(hold.hitsound, chart::core::HitSound::click());
  const auto& flick = line.notes[1];
  EXPECT_EQ(flick.kind, chart::core::NoteKind::flick());
  EXPECT_EQ(flick.time, 3.75);
  EXPECT_EQ(flick.speed, 1.0);
  EXPECT_TRUE(flick.above);
  // Written first in the file, but third after sorting, so the index here does not follow the
  // order of the body.
  const auto& click = line.notes[2];
  EXPECT_EQ(click.kind, chart::core::NoteKind::click());
  EXPECT_EQ(click.time, 3.5);
  EXPECT_EQ(click.height, 7.0);
  EXPECT_EQ(line.notes[3].kind, chart::core::NoteKind::drag());
  EXPECT_EQ(line.notes[3].hitsound, chart::core::HitSound::drag());
  // Hold and flick share 3.75 s.
  EXPECT_TRUE(hold.multiple_hint);
  EXPECT_TRUE(flick.multiple_hint);
  EXPECT_FALSE(click.multiple_hint);

  VbkBytes none;
  none.anim({{0, 0.0f}}).uleb(0);
  // The attach byte 8 reads as no attachment rather than as an error.
  auto unattached = read(one_line(none, 0, 0, 8).bytes);
  ASSERT_TRUE(unattached) << chain(unattached);
  EXPECT_FALSE(unattached->lines[0].parent);
  EXPECT_FALSE(unattached->lines[0].attach_ui);
}

TEST(Vbk, LineKinds) {
  // The kind byte decides what comes before the height anim: 1 a path, 2 a text anim, 3 a brush
  // anim. The height anim, the note count and the tail follow in the same way for each kind.
  VbkBytes texture;
  texture.f32(0)
      .uleb(1)
      .empty_object()
      .byte(1)
      .text("line.png")
      .anim({{0, 0.0f}})
      .uleb(0)
      .line_tail()
      .settings();
  auto t = read(texture.bytes);
  ASSERT_TRUE(t) << chain(t);
  const auto* tex = std::get_if<chart::core::TextureLine>(&t->lines[0].kind);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->path, "line.png");

  VbkBytes text;
  // The raw bytes open a text anim with one keyframe at time 0; the two zeros after "go" are its
  // tween and the end of the chain.
  text.f32(0).uleb(1).empty_object().byte(2).raw({2, 1, 0}).text("go").byte(0).byte(0);
  text.anim({{0, 0.0f}}).uleb(0).line_tail().settings();
  auto x = read(text.bytes);
  ASSERT_TRUE(x) << chain(x);
  ASSERT_TRUE(std::holds_alternative<chart::core::TextLine>(x->lines[0].kind));
  EXPECT_EQ(std::get<chart::core::TextLine>(x->lines[0].kind).text.keyframes().at(0).value, "go");

  VbkBytes paint;
  paint.f32(0)
      .uleb(1)
      .empty_object()
      .byte(3)
      .anim({{0, 4.0f}})
      .anim({{0, 0.0f}})
      .uleb(0)
      .line_tail()
      .settings();
  auto p = read(paint.bytes);
  ASSERT_TRUE(p) << chain(p);
  // The brush has the value 4 and the height anim 0, so reading the two in the wrong order would
  // show here.
  EXPECT_EQ(kfs(std::get<chart::core::PaintLine>(p->lines[0].kind).brush), (std::vector<Kf>{{0, 4.0f}}));
}

}  // namespace
