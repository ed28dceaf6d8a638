#pragma once
// The subset of the Fluent syntax our catalogs use: messages with a value, indented
// continuation lines, "#" comments, placeables holding `$variables`, string literals and
// message references, and selects on a variable's text with a `*[default]` variant.
// Terms, attributes, functions, number literals and plural categories are not part of it:
// a catalog that holds one is rejected with its line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "support/error.h"

namespace l10n {

struct Pattern;

struct VariableRef {
  std::string name;
};
struct MessageRef {
  std::string id;
};
struct Variant;
struct Select {
  std::string variable;
  std::vector<Variant> variants;
  std::size_t default_index = 0;
};

// Text, or a placeable. String literals are folded into the text around them.
using Element = std::variant<std::string, VariableRef, MessageRef, Select>;

struct Pattern {
  std::vector<Element> elements;
  // A pattern of text only: the whole value, handed out without a copy.
  bool plain = false;
  std::string text;
};

struct Variant {
  std::string key;
  Pattern value;
};

// Where a text stops being a catalog: the payload of parse errors.
struct CatalogError {
  std::size_t line = 0;  // 1-based
  std::string what;
  bool operator==(const CatalogError&) const = default;
};

// Parsed messages in the order of the text, each identifier once.
struct Resource {
  std::vector<std::pair<std::string, Pattern>> messages;
};

// A text that is not a catalog fails with InvalidData, "line <n>: <what>" and a CatalogError.
support::Result<Resource> parse_resource(std::string_view text);

// A named argument value: a text or a number.
using ArgValue = std::variant<std::string, std::int64_t, double>;

// Named arguments of one lookup. Setting a name again replaces its value.
class L10nArgs {
 public:
  L10nArgs& set(std::string_view name, std::string value);
  L10nArgs& set(std::string_view name, std::string_view value) { return set(name, std::string(value)); }
  L10nArgs& set(std::string_view name, const char* value) { return set(name, std::string(value)); }
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  L10nArgs& set(std::string_view name, T value) {
    return set_value(name, ArgValue(static_cast<std::int64_t>(value)));
  }
  template <class T>
    requires std::is_floating_point_v<T>
  L10nArgs& set(std::string_view name, T value) {
    return set_value(name, ArgValue(static_cast<double>(value)));
  }
  // A flag has no single right text; callers pass "true"/"false" or a number.
  L10nArgs& set(std::string_view name, bool value) = delete;

  const ArgValue* get(std::string_view name) const;

 private:
  L10nArgs& set_value(std::string_view name, ArgValue value);
  std::vector<std::pair<std::string, ArgValue>> values_;
};

// Integers without a fraction, other numbers in their shortest round-trip form.
std::string format_number(const ArgValue& value);

// The messages of one locale of one module. Immutable once built.
class Bundle {
 public:
  Bundle() = default;
  // The parser has already refused a message defined twice.
  explicit Bundle(Resource resource);

  const Pattern* find(std::string_view id) const;
  bool empty() const { return messages_.empty(); }
  std::size_t size() const { return messages_.size(); }

  // Appends the formatted pattern to out and a description of each problem to errors.
  // What cannot be resolved shows as "{$name}" or "{message-id}".
  void format(const Pattern& pattern, const L10nArgs* args, std::string& out,
              std::vector<std::string>& errors) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // The messages being formatted, innermost first, to refuse a reference cycle.
  struct ActiveFrame {
    const Pattern* pattern;
    const ActiveFrame* outer;
    bool contains(const Pattern* p) const {
      for (const ActiveFrame* f = this; f != nullptr; f = f->outer) {
        if (f->pattern == p) return true;
      }
      return false;
    }
  };
  void format_into(const Pattern& pattern, const L10nArgs* args, std::string& out,
                   std::vector<std::string>& errors, const ActiveFrame& active) const;
  std::unordered_map<std::string, Pattern, Hash, std::equal_to<>> messages_;
};

}  // namespace l10n
