/*
 * Turns an element's attributes into typed configs. AttrMap keeps one entry per name, holding
 * either a plain value or a parsed expression whose source text is made only when asked for. Each
 * config reader hands its field table to read_record, which matches entries by name, stores them
 * through the field's reader and then looks for missing required fields. The first error ends the
 * read. Reading moves parsed expressions out of the map, so a map should be read into a config
 * once.
 */
#include "app/uml/attr.h"

#include <span>

#include <fmt/format.h>

#include "uml/number.h"
#include "window/text.h"

namespace tarvo::uml {
namespace {

using support::fail;
using support::failf;
using support::Result;

// The fixed texts of number-reading failures, which a page's author reads as the reason an
// attribute was refused. They are spelled out here rather than taken from a conversion
// routine, so that the text does not change with the library that reads the number.
enum class NumberFault : std::uint8_t { Empty, InvalidDigit, TooLarge, TooSmall, FloatEmpty, FloatInvalid };

// The order must follow NumberFault, whose values index this array.
constexpr std::array<std::string_view, 6> kNumberFaultTexts{
    "cannot parse integer from empty string", "invalid digit found in string",
    "number too large to fit in target type", "number too small to fit in target type",
    "cannot parse float from empty string",   "invalid float literal",
};

std::unexpected<support::Error> number_fault(NumberFault f) {
  return fail(std::string(kNumberFaultTexts[static_cast<std::size_t>(f)]));
}

std::string describe(const UmlAttrValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return fmt::format("boolean `{}`", *b ? "true" : "false");
  return fmt::format("string {}", window::debug_quoted(std::get<std::string>(v)));
}

// The pointer leads into v itself, so it may be used only as long as v lives and is unchanged.
// Callers that keep the text copy it.
Result<const std::string*> expect_string(const UmlAttrValue& v, std::string_view expected) {
  if (const std::string* s = std::get_if<std::string>(&v)) return s;
  return failf("invalid type: {}, expected {}", describe(v), expected);
}

// 99 stands for a character that is no digit in any radix used here. A letter can also be too
// large for the radix: 'f' is 15, which is valid in radix 16 and gives -1 in radix 10.
int digit_value(char c, int radix) {
  int d = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'z' ? c - 'a' + 10
          : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                 : 99;
  return d < radix ? d : -1;
}

// Left to right, reporting the first fault: an invalid digit or a step past the range.
// A sign with no digits after it counts as an invalid digit.
template <class Int>
Result<Int> parse_integer(std::string_view text, int radix) {
  if (text.empty()) return number_fault(NumberFault::Empty);
  bool negative = false;
  // A minus is a sign only for signed types. For an unsigned one it stays in the text and is
  // refused as an invalid digit.
  if (text[0] == '+' || (std::is_signed_v<Int> && text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
    if (text.empty()) return number_fault(NumberFault::InvalidDigit);
  }
  Int value = 0;
  for (char c : text) {
    int d = digit_value(c, radix);
    if (d < 0) return number_fault(NumberFault::InvalidDigit);
    Int next;
    // Negative numbers are built downwards by subtraction, so that the smallest value can be
    // reached. "-2147483648" goes from -214748364 to -2147483640 and then to -2147483648, while
    // the same digits without the minus overflow at the last step and give TooLarge.
    bool overflow = __builtin_mul_overflow(value, static_cast<Int>(radix), &next);
    overflow = overflow || (negative ? __builtin_sub_overflow(next, static_cast<Int>(d), &next)
                                     : __builtin_add_overflow(next, static_cast<Int>(d), &next));
    if (overflow) return number_fault(negative ? NumberFault::TooSmall : NumberFault::TooLarge);
    value = next;
  }
  return value;
}

Result<float> parse_alpha(std::string_view text) {
  // A bare "w" or "b" as a color ends up here with nothing after the letter and gets the message
  // for an empty float.
  if (text.empty()) return number_fault(NumberFault::FloatEmpty);
  // from_chars would also take "nan(...)", which is no float literal of ours.
  if (text.find('(') != std::string_view::npos) return number_fault(NumberFault::FloatInvalid);
  auto v = detail::read_float(text, true);
  if (!v) return number_fault(NumberFault::FloatInvalid);
  return *v;
}

struct NamedColor {
  std::string_view name;
  Color color;
};

constexpr std::array<NamedColor, 7> kNamedColors{{
    {"red", {0.9f, 0.16f, 0.22f, 1}},
    {"blue", {0, 0.47f, 0.95f, 1}},
    {"gray", {0.51f, 0.51f, 0.51f, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"green", {0, 0.89f, 0.19f, 1}},
    {"yellow", {0.99f, 0.98f, 0, 1}},
}};

// Only a real boolean is accepted. The string "true" is refused with an error that names both
// types.
Result<bool> read_bool(const UmlAttrValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  return failf("invalid type: {}, expected a boolean", describe(v));
}

Result<std::string> read_text(const UmlAttrValue& v) { return *TRY(expect_string(v, "a string")); }

Result<ScaleType> read_scale(const UmlAttrValue& v) {
  // Names must match exactly, including case. A boolean fails one step earlier, in expect_string.
  const std::string& s = *TRY(expect_string(v, "string or map"));
  if (s == "cropCenter") return ScaleType::CropCenter;
  if (s == "inside") return ScaleType::Inside;
  if (s == "fit") return ScaleType::Fit;
  return failf("unknown variant `{}`, expected one of `cropCenter`, `inside`, `fit`", s);
}

// One field of a record: its name, whether it must be given, and how a value is stored.
template <class C>
struct FieldDef {
  std::string_view name;
  bool required;
  Result<void> (*read)(C&, AttrMap::Entry&);
};

template <class C>
Result<C> read_record(AttrMap& attrs, std::span<const FieldDef<C>> fields) {
  // Fields that no entry names keep what C's own initialization gives them.
  C config;
  // One flag per table row, so a table may have at most 16 fields. The matrix table uses all of
  // them, and a longer one needs a larger array here.
  std::array<bool, 16> seen{};
  // Entries whose name matches no field are skipped without an error.
  for (auto& entry : attrs.entries()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != entry.name) continue;
      TRY(fields[i].read(config, entry));
      seen[i] = true;
      break;
    }
  }
  // Required fields are checked only after all entries are read, since attributes may come in any
  // order. If several are missing, the first in table order is reported.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return failf("missing field `{}`", fields[i].name);
  }
  return config;
}

// Each entry is read by at most one field, so an expression field may take its tree.
Result<UmlExpr> read_expr_entry(AttrMap::Entry& e) {
  // The tree is moved out, not copied. text_pending must be cleared along with it, or a later
  // text() would read through the empty optional.
  if (e.parsed) {
    UmlExpr tree = std::move(*e.parsed);
    e.parsed.reset();
    e.text_pending = false;
    return tree;
  }
  return read_expr_attr(e.value);
}

// Goes through text(), so a field that wants plain text also works for an entry stored as a parsed
// expression: it gets the source form.
template <class T, Result<T> (*Reader)(const UmlAttrValue&)>
Result<T> read_value(AttrMap::Entry& e) {
  return Reader(e.text());
}

// clang-format off
#define UML_FIELD(Config, member, required, reader)                     \
  FieldDef<Config> {                                                   \
    #member, required, [](Config& c, AttrMap::Entry& e) -> Result<void> { \
      c.member = TRY(reader(e));                                        \
      return {};                                                        \
    }                                                                   \
  }
// clang-format on

const FieldDef<TextConfig> kTextFields[] = {
    UML_FIELD(TextConfig, id, false, (read_value<std::string, read_text>)),
    UML_FIELD(TextConfig, size, false, read_expr_entry),
    UML_FIELD(TextConfig, x, false, read_expr_entry),
    UML_FIELD(TextConfig, y, false, read_expr_entry),
    UML_FIELD(TextConfig, ax, false, read_expr_entry),
    UML_FIELD(TextConfig, ay, false, read_expr_entry),
    UML_FIELD(TextConfig, ml, false, (read_value<bool, read_bool>)),
    UML_FIELD(TextConfig, mw, false, read_expr_entry),
    UML_FIELD(TextConfig, bl, false, (read_value<bool, read_bool>)),
    UML_FIELD(TextConfig, c, false, (read_value<Color, read_color_attr>)),
};

// The extra parentheses around read_value keep the comma between its template arguments from
// splitting the macro's arguments.
const FieldDef<RectConfig> kRectFields[] = {
    UML_FIELD(RectConfig, id, false, (read_value<std::string, read_text>)),
    UML_FIELD(RectConfig, r, true, read_expr_entry),
    UML_FIELD(RectConfig, c, false, (read_value<Color, read_color_attr>)),
    UML_FIELD(RectConfig, rad, false, read_expr_entry),
};

const FieldDef<ImageConfig> kImageFields[] = {
    UML_FIELD(ImageConfig, id, false, (read_value<std::string, read_text>)),
    UML_FIELD(ImageConfig, url, true, (read_value<std::string, read_text>)),
    UML_FIELD(ImageConfig, r, true, read_expr_entry),
    UML_FIELD(ImageConfig, c, false, (read_value<Color, read_color_attr>)),
    UML_FIELD(ImageConfig, t, false, (read_value<ScaleType, read_scale>)),
};

const FieldDef<ButtonConfig> kButtonFields[] = {
    UML_FIELD(ButtonConfig, id, false, (read_value<std::string, read_text>)),
    UML_FIELD(ButtonConfig, r, true, read_expr_entry),
    UML_FIELD(ButtonConfig, action, false, (read_value<std::string, read_text>)),
};

const FieldDef<CollectionConfig> kCollectionFields[] = {
    UML_FIELD(CollectionConfig, id, false, (read_value<std::string, read_text>)),
    UML_FIELD(CollectionConfig, cid, true, (read_value<std::int32_t, read_int_attr>)),
    UML_FIELD(CollectionConfig, rn, false, (read_value<std::int32_t, read_int_attr>)),
    UML_FIELD(CollectionConfig, rh, false, read_expr_entry),
    UML_FIELD(CollectionConfig, r, true, read_expr_entry),
};

// Nothing is required here, so an empty attribute list still gives a config. The same holds for
// the rotation, alpha and matrix tables.
const FieldDef<TranslationConfig> kTranslationFields[] = {
    UML_FIELD(TranslationConfig, dx, false, read_expr_entry),
    UML_FIELD(TranslationConfig, dy, false, read_expr_entry),
};

const FieldDef<RotationConfig> kRotationFields[] = {
    UML_FIELD(RotationConfig, angle, false, read_expr_entry),
    UML_FIELD(RotationConfig, cx, false, read_expr_entry),
    UML_FIELD(RotationConfig, cy, false, read_expr_entry),
};

const FieldDef<AlphaConfig> kAlphaFields[] = {
    UML_FIELD(AlphaConfig, a, false, read_expr_entry),
};

#undef UML_FIELD

// The digits give row and column of a 4 by 4 block stored row by row: "x12" goes to index 1 * 4 +
// 2 = 6.
#define UML_MAT_FIELD(i, j)                                                 \
  FieldDef<MatConfig> {                                                     \
    "x" #i #j, false, [](MatConfig& c, AttrMap::Entry& e) -> Result<void> { \
      c.x[i * 4 + j] = TRY(read_expr_entry(e));                             \
      return {};                                                            \
    }                                                                       \
  }

const FieldDef<MatConfig> kMatFields[] = {
    UML_MAT_FIELD(0, 0), UML_MAT_FIELD(0, 1), UML_MAT_FIELD(0, 2), UML_MAT_FIELD(0, 3),
    UML_MAT_FIELD(1, 0), UML_MAT_FIELD(1, 1), UML_MAT_FIELD(1, 2), UML_MAT_FIELD(1, 3),
    UML_MAT_FIELD(2, 0), UML_MAT_FIELD(2, 1), UML_MAT_FIELD(2, 2), UML_MAT_FIELD(2, 3),
    UML_MAT_FIELD(3, 0), UML_MAT_FIELD(3, 1), UML_MAT_FIELD(3, 2), UML_MAT_FIELD(3, 3),
};

#undef UML_MAT_FIELD

}  // namespace

// Writes the expression's source on the first call and keeps it for later ones. While text_pending
// is set, parsed must hold a tree.
const UmlAttrValue& AttrMap::Entry::text() {
  if (text_pending) {
    value = parsed->to_source();
    text_pending = false;
  }
  return value;
}

void AttrMap::set(std::string_view name, UmlAttrValue value) {
  Entry& e = slot(name);
  e.value = std::move(value);
  // An older tree under this name has to go, because read_expr_entry prefers a tree over the
  // value.
  e.parsed.reset();
  e.text_pending = false;
}

void AttrMap::set(std::string_view name, UmlExpr parsed) {
  Entry& e = slot(name);
  // The value stays empty until text() fills it, which saves writing out expressions that are only
  // read as trees.
  e.value = std::string();
  e.parsed = std::move(parsed);
  e.text_pending = true;
}

// The index holds positions in entries_, so both are cleared together. A leftover index would send
// names to entries that no longer exist.
void AttrMap::clear() {
  entries_.clear();
  index_.clear();
}

// Finds the entry for a name or appends a new one, so a repeated attribute overwrites the earlier
// one in its old place. The reference holds only until the next entry is added.
AttrMap::Entry& AttrMap::slot(std::string_view name) {
  // Attribute lists are short; a long one gets an index so that repeats stay cheap.
  constexpr std::size_t kLinear = 16;
  // The position one past the end stands for "not found" in both branches and is where a new entry
  // will land.
  std::size_t at = entries_.size();
  if (entries_.size() <= kLinear) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].name == name) at = i;
    }
  } else {
    // Built once, from all entries, on the first call that finds more than 16 of them.
    if (index_.empty()) {
      for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].name, i);
    }
    // A new name is indexed under the current size before the entry exists. With 17 entries it
    // gets 17, which equals the size, so the push below puts it exactly there. A known name
    // returns its earlier position.
    at = index_.try_emplace(std::string(name), entries_.size()).first->second;
  }
  if (at == entries_.size()) {
    if (entries_.empty()) entries_.reserve(4);
    entries_.push_back(Entry{std::string(name), {}, std::nullopt, false});
  }
  return entries_[at];
}

Result<UmlExpr> read_expr_attr(const UmlAttrValue& value) {
  return parse_expr_str(*TRY(expect_string(value, "an expression")));
}

Result<std::int32_t> read_int_attr(const UmlAttrValue& value) {
  return parse_integer<std::int32_t>(*TRY(expect_string(value, "a string")), 10);
}

Result<Color> read_color_attr(const UmlAttrValue& value) {
  const std::string& text = *TRY(expect_string(value, "a string"));
  // Names are tried before the one-letter forms. Otherwise "white", "blue" and "black" would be
  // read as w or b followed by a broken alpha.
  for (const auto& named : kNamedColors) {
    if (text == named.name) return named.color;
  }
  // An empty text must not be cut at 1, as substr throws when the start lies past the end. It
  // falls through to the invalid color error.
  std::string_view rest = std::string_view(text).substr(text.empty() ? 0 : 1);
  if (!text.empty() && (text[0] == 'w' || text[0] == 'b')) {
    float alpha = TRY(parse_alpha(rest));
    // The number after the letter is the opacity: "w0.5" is white at half alpha, and "b0.5" is
    // black at half alpha.
    float v = text[0] == 'w' ? 1.0F : 0.0F;
    return Color{v, v, v, alpha};
  }
  if (!text.empty() && text[0] == '#') {
    // "#FF8000" gives 255, 128 and 0, so about 1, 0.5 and 0 with alpha 1. "#80FF0000" is red with
    // alpha 128 / 255, about 0.5. A value that does not fit in 32 bits is refused as too large.
    std::uint32_t v = TRY(parse_integer<std::uint32_t>(rest, 16));
    auto channel = [&](int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; };
    // Six digits are RR GG BB; any other length carries alpha in the top byte, so eight
    // digits are AA RR GG BB and shorter forms are transparent.
    float a = rest.size() == 6 ? 1.0f : static_cast<float>(v >> 24) / 255.0f;
    return Color{channel(16), channel(8), channel(0), a};
  }
  return failf("invalid color: {}", text);
}

// The config type is spelled out in these calls because it cannot be deduced from a plain array
// passed where a span is expected.
Result<TextConfig> read_text_config(AttrMap& a) { return read_record<TextConfig>(a, kTextFields); }
Result<RectConfig> read_rect_config(AttrMap& a) { return read_record<RectConfig>(a, kRectFields); }
Result<ImageConfig> read_image_config(AttrMap& a) { return read_record<ImageConfig>(a, kImageFields); }
Result<ButtonConfig> read_button_config(AttrMap& a) { return read_record<ButtonConfig>(a, kButtonFields); }
Result<CollectionConfig> read_collection_config(AttrMap& a) {
  return read_record<CollectionConfig>(a, kCollectionFields);
}
Result<TranslationConfig> read_translation_config(AttrMap& a) {
  return read_record<TranslationConfig>(a, kTranslationFields);
}
Result<RotationConfig> read_rotation_config(AttrMap& a) {
  return read_record<RotationConfig>(a, kRotationFields);
}
Result<AlphaConfig> read_alpha_config(AttrMap& a) { return read_record<AlphaConfig>(a, kAlphaFields); }
Result<MatConfig> read_mat_config(AttrMap& a) { return read_record<MatConfig>(a, kMatFields); }

}  // namespace tarvo::uml
