// Record declarations shared by the JSON and YAML codecs.
//
// A record declares its fields once, in key order, and gets a strict reader and a writer
// for both formats from that one table:
//
//   struct BpmItem {
//     double bpm = 0;
//     Triple start_time;
//     std::optional<std::string> label;
//     int32_t z_order = 0;
//
//     static constexpr auto fields() {
//       using S = BpmItem;
//       return support::record("RPEBpmItem",
//                              support::required("bpm", &S::bpm),
//                              support::required("startTime", &S::start_time),
//                              support::optional("label", &S::label),    // missing/null: none
//                              support::defaulted("zOrder", &S::z_order)); // missing: keeps 0
//     }
//   };
//
//   auto item = support::json::read<BpmItem>(text);         // Result<BpmItem>
//   auto out = support::json::write(*item);                  // Result<std::string>
//   auto info = support::yaml::read<ChartInfo>(yaml_text);
//
// Defaults are the member initialisers (or `static T read_default()` when the value a
// reader starts from differs from `T{}`). `support::field(...)` takes the presence given by
// the record's options (`.fields = Presence::defaulted` suits records where nothing is
// required). Record options:
//   positional  also accept a JSON array of the values in key order (default on); only
//               trailing `defaulted` values may be left off.
//   tuple       array form only, exact length, written as an array ("tuple struct X").
// `support::rest("values", &S::values)` collects every undeclared key (a map of a value
// type, or a nested record read from the remaining keys once the object has ended).
//
// A std::variant<A, B, ...> member takes the first alternative that reads the value.
//
// Enumerations are written by name; declare the names next to the enum, in value order:
//   enum class AudioMode { Default, LowLatency };
//   constexpr auto enum_spec(AudioMode) { return support::enum_names("AudioMode", "default", "lowLatency"); }
//
// A type with `static Result<T> from_text(std::string_view)`, `std::string to_text() const`
// and `static constexpr std::string_view text_expected` travels as a string (dates, versions,
// UUIDs, flag sets). Anything else can specialise `support::codec::Codec<T>`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace support {

enum class Presence : std::uint8_t {
  inherit,    // take the record's default presence
  required,   // a missing key is an error
  optional,   // a missing key or null gives none; never left off in the positional form
  defaulted,  // a missing key keeps the default; may be left off the end of the array form
  rest,       // collects every key the record does not declare
};

template <class T, class M>
struct Field {
  using record_type = T;
  using value_type = M;
  std::string_view name;
  M T::* member;
  Presence presence;
  std::string_view other_name = {};  // read in place of `name`; never written

  // A second key that fills the same field on reading: giving both is a duplicate of `name`.
  constexpr Field alias(std::string_view other) const {
    Field f = *this;
    f.other_name = other;
    return f;
  }
};

struct RecordOptions {
  bool positional = true;
  bool tuple = false;
  Presence fields = Presence::required;
};

template <class T, class... F>
struct RecordSpec {
  using type = T;
  static constexpr std::size_t size = sizeof...(F);
  std::string_view name;
  RecordOptions options;
  std::tuple<F...> fields;

  constexpr Presence presence_of(Presence p) const { return p == Presence::inherit ? options.fields : p; }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::* member) {
  return {name, member, Presence::inherit, {}};
}
template <class T, class M>
constexpr Field<T, M> required(std::string_view name, M T::* member) {
  return {name, member, Presence::required, {}};
}
template <class T, class M>
constexpr Field<T, M> optional(std::string_view name, M T::* member) {
  return {name, member, Presence::optional, {}};
}
template <class T, class M>
constexpr Field<T, M> defaulted(std::string_view name, M T::* member) {
  return {name, member, Presence::defaulted, {}};
}
template <class T, class M>
constexpr Field<T, M> rest(std::string_view name, M T::* member) {
  return {name, member, Presence::rest, {}};
}

template <class F0, class... F>
constexpr auto record(std::string_view name, RecordOptions options, F0 first, F... more) {
  using T = typename F0::record_type;
  static_assert((std::is_same_v<T, typename F::record_type> && ...),
                "every field of a record must belong to the same type");
  return RecordSpec<T, F0, F...>{name, options, {first, more...}};
}
template <class F0, class... F>
constexpr auto record(std::string_view name, F0 first, F... more) {
  return record(name, RecordOptions{}, first, more...);
}

template <std::size_t N>
struct EnumSpec {
  std::string_view name;
  std::array<std::string_view, N> names;
};

template <class... S>
constexpr auto enum_names(std::string_view name, S... names) {
  return EnumSpec<sizeof...(S)>{name, {std::string_view(names)...}};
}

// A choice between alternatives, declared by deriving from std::variant<A...>:
//   untagged  `static constexpr std::string_view untagged = "FuseChartRef";`: the first
//             alternative that reads the value wins; when none does, the error is
//             "data did not match any variant of untagged enum FuseChartRef".
//   tagged    `static constexpr auto tags = support::tag_names("Cover", "Unset", "Online");`
//             (one name per alternative): a std::monostate alternative travels as its bare
//             name (also read from {"Unset": null}), any other as the one-key object
//             {"Online": payload}.
template <std::size_t N>
struct TagNames {
  std::string_view name;
  std::array<std::string_view, N> tags;
};
template <class... S>
constexpr auto tag_names(std::string_view name, S... tags) {
  return TagNames<sizeof...(S)>{name, {std::string_view(tags)...}};
}

template <class T>
concept Record = requires { T::fields(); };

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { enum_spec(e); };

template <class T>
concept TextForm = requires(std::string_view s, const T& t) {
  T::from_text(s);
  { t.to_text() };
  T::text_expected;
};

}  // namespace support
