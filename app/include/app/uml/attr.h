#pragma once
// Attribute records of the markup's elements and the readers that build them from an
// element's attribute list.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/uml/expr.h"
#include "support/error.h"

namespace tarvo::uml {

// An attribute as written: a quoted string or an expression's canonical text, or a boolean.
using UmlAttrValue = std::variant<std::string, bool>;

// The attributes of one element in the order they were first written; a repeated name
// replaces the earlier value in place.
class AttrMap {
 public:
  struct Entry {
    std::string name;
    UmlAttrValue value;
    // An unquoted value: the tree it was read from. Its canonical text reads back to this
    // same tree, so expression fields take the tree instead of parsing the text again, and
    // the text is only printed when a text field asks for it.
    std::optional<UmlExpr> parsed;
    bool text_pending = false;

    // The value as written: the quoted text or boolean, or the canonical text of the tree.
    const UmlAttrValue& text();
  };

  void set(std::string_view name, UmlAttrValue value);
  void set(std::string_view name, UmlExpr parsed);
  // Empties the map, keeping its storage for the next element's list.
  void clear();
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& entries() { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  Entry& slot(std::string_view name);

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

enum class ScaleType : std::uint8_t { CropCenter, Inside, Fit };

struct TextConfig {
  std::optional<std::string> id;
  UmlExpr size = UmlExpr::number(1);
  UmlExpr x = UmlExpr::number(0);
  UmlExpr y = UmlExpr::number(0);
  UmlExpr ax = UmlExpr::number(0);
  UmlExpr ay = UmlExpr::number(0);
  bool ml = false;
  std::optional<UmlExpr> mw;
  bool bl = true;
  Color c;
};

struct RectConfig {
  std::optional<std::string> id;
  UmlExpr r = UmlExpr::number(0);  // required
  Color c;
  UmlExpr rad = UmlExpr::number(0);
};

struct ImageConfig {
  std::optional<std::string> id;
  std::string url;                 // required
  UmlExpr r = UmlExpr::number(0);  // required
  Color c;
  ScaleType t = ScaleType::CropCenter;
};

struct ButtonConfig {
  std::optional<std::string> id;
  UmlExpr r = UmlExpr::number(0);  // required
  std::optional<std::string> action;
};

struct CollectionConfig {
  std::optional<std::string> id;
  std::int32_t cid = 0;  // required
  std::int32_t rn = 4;
  UmlExpr rh = UmlExpr::number(0.3f);
  UmlExpr r = UmlExpr::number(0);  // required
};

struct TranslationConfig {
  UmlExpr dx = UmlExpr::number(0);
  UmlExpr dy = UmlExpr::number(0);
};

struct RotationConfig {
  UmlExpr angle = UmlExpr::number(0);
  UmlExpr cx = UmlExpr::number(0);
  UmlExpr cy = UmlExpr::number(0);
};

struct AlphaConfig {
  UmlExpr a = UmlExpr::number(0);
};

// x00 x01 x02 x03 x10 ... x33, each 0 by default (the zero matrix, not the identity).
struct MatConfig {
  std::array<UmlExpr, 16> x{UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0),
                            UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0),
                            UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0),
                            UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0), UmlExpr::number(0)};
  const UmlExpr& at(int row, int col) const { return x[static_cast<std::size_t>(row * 4 + col)]; }
};

// Record readers: unknown attributes are ignored, the first bad value or the first missing
// required field (in declaration order) fails. Expression fields take their trees out of
// the map.
support::Result<TextConfig> read_text_config(AttrMap& attrs);
support::Result<RectConfig> read_rect_config(AttrMap& attrs);
support::Result<ImageConfig> read_image_config(AttrMap& attrs);
support::Result<ButtonConfig> read_button_config(AttrMap& attrs);
support::Result<CollectionConfig> read_collection_config(AttrMap& attrs);
support::Result<TranslationConfig> read_translation_config(AttrMap& attrs);
support::Result<RotationConfig> read_rotation_config(AttrMap& attrs);
support::Result<AlphaConfig> read_alpha_config(AttrMap& attrs);
support::Result<MatConfig> read_mat_config(AttrMap& attrs);

support::Result<UmlExpr> read_expr_attr(const UmlAttrValue& value);
support::Result<std::int32_t> read_int_attr(const UmlAttrValue& value);
support::Result<Color> read_color_attr(const UmlAttrValue& value);

}  // namespace tarvo::uml
