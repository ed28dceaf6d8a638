#include "app/uml/attr.h"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/uml/uml.h"
#include "fakes.h"

namespace tarvo::uml {
namespace {

using test::RecordingFactory;

std::string show(const support::Result<Color>& c) {
  if (!c) return c.error().message();
  return fmt::format("{:.4f} {:.4f} {:.4f} {:.4f}", c->r, c->g, c->b, c->a);
}

TEST(UmlAttr, Colours) {
  const struct {
    std::string_view text, colour;
  } cases[] = {
      {"red", "0.9000 0.1600 0.2200 1.0000"},
      {"blue", "0.0000 0.4700 0.9500 1.0000"},
      {"gray", "0.5100 0.5100 0.5100 1.0000"},
      {"white", "1.0000 1.0000 1.0000 1.0000"},
      {"black", "0.0000 0.0000 0.0000 1.0000"},
      {"green", "0.0000 0.8900 0.1900 1.0000"},
      {"yellow", "0.9900 0.9800 0.0000 1.0000"},
      {"#ff0000", "1.0000 0.0000 0.0000 1.0000"},
      {"#80ff0000", "1.0000 0.0000 0.0000 0.5020"},
      {"#f00", "0.0000 0.0588 0.0000 0.0000"},
      {"#+0000ff", "0.0000 0.0000 1.0000 0.0000"},
      {"#FFffFFff", "1.0000 1.0000 1.0000 1.0000"},
      {"#", "cannot parse integer from empty string"},
      {"#+", "invalid digit found in string"},
      {"#-1", "invalid digit found in string"},
      {"#gg0000", "invalid digit found in string"},
      {"#1ffffffff", "number too large to fit in target type"},
      {"#1fffffffffg", "number too large to fit in target type"},
      {"w0.5", "1.0000 1.0000 1.0000 0.5000"},
      {"w+.25", "1.0000 1.0000 1.0000 0.2500"},
      {"b1", "0.0000 0.0000 0.0000 1.0000"},
      {"b1e-1", "0.0000 0.0000 0.0000 0.1000"},
      {"w", "cannot parse float from empty string"},
      {"wheat", "invalid float literal"},
      {"w0.5 ", "invalid float literal"},
      {"bnan(1)", "invalid float literal"},
      {"Red", "invalid color: Red"},
      {"", "invalid color: "},
  };
  for (const auto& c : cases) EXPECT_EQ(show(read_color_attr(std::string(c.text))), c.colour) << c.text;
  EXPECT_EQ(read_color_attr(true).error().message(), "invalid type: boolean `true`, expected a string");
}

TEST(UmlAttr, Integers) {
  const struct {
    std::string_view text, value;
  } cases[] = {
      {"12", "12"},
      {"-3", "-3"},
      {"+7", "7"},
      {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"", "cannot parse integer from empty string"},
      {"+", "invalid digit found in string"},
      {"-", "invalid digit found in string"},
      {"1.5", "invalid digit found in string"},
      {" 1", "invalid digit found in string"},
      {"2147483648", "number too large to fit in target type"},
      {"-2147483649", "number too small to fit in target type"},
      {"99999999999x", "number too large to fit in target type"},
      {"1x99999999999", "invalid digit found in string"},
  };
  for (const auto& c : cases) {
    auto v = read_int_attr(std::string(c.text));
    EXPECT_EQ(v ? std::to_string(*v) : v.error().message(), c.value) << c.text;
  }
}

std::string parse_error(std::string_view page) {
  RecordingFactory f;
  auto doc = Uml::parse(page, f);
  return doc ? "<parsed>" : doc.error().message();
}

TEST(UmlAttr, RecordErrors) {
  const struct {
    std::string_view page, error;
  } cases[] = {
      {"r", "missing field `r`"},
      {"r(c: red)", "missing field `r`"},
      {"img", "missing field `url`"},
      {"img(url: \"u\")", "missing field `r`"},
      {"col", "missing field `cid`"},
      {"btn(action: \"exit\")", "missing field `r`"},
      {"r(r: [0, 0, 1, 1], c: true)", "invalid type: boolean `true`, expected a string"},
      {"r(r: true)", "invalid type: boolean `true`, expected an expression"},
      {"r(r: \"\")", "expected atom"},
      {"r(r: [0, 0, 1, 1], c: wheat)", "invalid float literal"},
      {"r(r: [0, 0, 1, 1], c: Red)", "invalid color: Red"},
      {"r(r: [0, 0, 1, 1], id: false)", "invalid type: boolean `false`, expected a string"},
      {"p(bl: 1) {x}", "invalid type: string \"1\", expected a boolean"},
      {"img(url: \"u\", r: [0, 0, 1, 1], t: fill)",
       "unknown variant `fill`, expected one of `cropCenter`, `inside`, `fit`"},
      {"img(url: \"u\", r: [0, 0, 1, 1], t: true)", "invalid type: boolean `true`, expected string or map"},
      {"col(cid: 1.5, r: [0, 0, 1, 1])", "invalid digit found in string"},
      {"col(cid: 1, rn: x, r: [0, 0, 1, 1])", "invalid digit found in string"},
      {"#>mat(x33: [0, 0, 1])", "expected Comma"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.page), c.error) << c.page;
}

TEST(UmlAttr, RecordsTakeDefaultsAndIgnoreUnknownAttributes) {
  RecordingFactory f;
  auto doc = Uml::parse(R"page(
    p {plain}
    p(size: "1 2", mw: 0.3, c: "w0.5", id: bold) {set}
    r(r: [0, 0, 1, 1], colour: red, rad: 0.01)
    img(url: u, r: [0, 0, 1, 1], t: "inside", c: "#80ff0000")
    col(cid: 12, r: [0, 0, 1, 1]) col(cid: "-3", rn: 2, rh: t * 2, r: [0, 0, 1, 1])
    btn(r: [0, 0, 1, 1])
  )page",
                        f);
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(f.texts.size(), 2u);
  const TextConfig& plain = f.texts[0].second;
  EXPECT_FALSE(plain.id);
  EXPECT_EQ(plain.size.to_source(), "1");
  EXPECT_EQ(plain.x.to_source() + plain.y.to_source() + plain.ax.to_source() + plain.ay.to_source(), "0000");
  EXPECT_FALSE(plain.ml);
  EXPECT_FALSE(plain.mw);
  EXPECT_TRUE(plain.bl);
  EXPECT_EQ(plain.c, (Color{1, 1, 1, 1}));
  const TextConfig& set = f.texts[1].second;
  EXPECT_EQ(set.size.to_source(), "1");
  EXPECT_EQ(set.mw->to_source(), "0.3");
  EXPECT_EQ(set.c, (Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(set.id, "bold");

  ASSERT_EQ(f.rects.size(), 1u);
  EXPECT_EQ(f.rects[0].c, (Color{1, 1, 1, 1}));
  EXPECT_EQ(f.rects[0].rad.to_source(), "0.01");
  ASSERT_EQ(f.images.size(), 1u);
  EXPECT_EQ(f.images[0].url, "u");
  EXPECT_EQ(f.images[0].t, ScaleType::Inside);
  EXPECT_EQ(f.images[0].c.a, 128.0f / 255.0f);
  ASSERT_EQ(f.collections.size(), 2u);
  EXPECT_EQ(f.collections[0].cid, 12);
  EXPECT_EQ(f.collections[0].rn, 4);
  EXPECT_EQ(f.collections[0].rh.to_source(), "0.3");
  EXPECT_EQ(f.collections[1].cid, -3);
  EXPECT_EQ(f.collections[1].rn, 2);
  EXPECT_EQ(f.collections[1].rh.to_source(), "(t * 2)");
  ASSERT_EQ(f.buttons.size(), 1u);
  EXPECT_FALSE(f.buttons[0].id);
  EXPECT_FALSE(f.buttons[0].action);
}

}  // namespace
}  // namespace tarvo::uml
