// A generic JSON value, for the few places that keep a value before deciding what it is
// (buffered keys, values tried against alternatives, documents read twice).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace support::json {

struct Member;

class Value {
 public:
  enum class Type : std::uint8_t { null, boolean, number, string, array, object };
  struct Number {
    std::string text;  // the literal as written, so integer and fraction stay apart
    bool operator==(const Number&) const = default;
  };
  using Array = std::vector<Value>;
  using Object = std::vector<Member>;  // file order; a generic value keeps repeated keys

  // Constructors are defined below, where Member is complete.
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);
  Value(Number n);
  Value(Array a);
  Value(Object o);
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  Value(I i);

  static Value number(std::string text);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_null() const { return type() == Type::null; }
  bool is_bool() const { return type() == Type::boolean; }
  bool is_number() const { return type() == Type::number; }
  bool is_string() const { return type() == Type::string; }
  bool is_array() const { return type() == Type::array; }
  bool is_object() const { return type() == Type::object; }

  bool as_bool() const { return std::get<bool>(v_); }
  const std::string& number_text() const { return std::get<Number>(v_).text; }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const;
  Object& as_object();

  // First member with this key, or nullptr.
  const Value* find(std::string_view key) const;

  bool operator==(const Value& o) const;

  // Where the value began in the text it was read from (1-based; 0 when made in code).
  std::uint32_t line = 0;
  std::uint32_t column = 0;

 private:
  std::variant<std::monostate, bool, Number, std::string, Array, Object> v_;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete.
inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : v_(b) {}
inline Value::Value(const char* s) : v_(std::string(s)) {}
inline Value::Value(std::string s) : v_(std::move(s)) {}
inline Value::Value(std::string_view s) : v_(std::string(s)) {}
inline Value::Value(Number n) : v_(std::move(n)) {}
inline Value::Value(Array a) : v_(std::move(a)) {}
inline Value::Value(Object o) : v_(std::move(o)) {}
inline Value Value::number(std::string text) { return Value(Number{std::move(text)}); }
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
inline Value::Value(I i) : v_(Number{std::to_string(i)}) {}
inline const Value::Object& Value::as_object() const { return std::get<Object>(v_); }
inline Value::Object& Value::as_object() { return std::get<Object>(v_); }
inline bool Value::operator==(const Value& o) const { return v_ == o.v_; }

inline const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& m : as_object())
    if (m.key == key) return &m.value;
  return nullptr;
}

}  // namespace support::json
