// The record layer: how each C++ type is read from a Source and written to a Sink.
// Formats never appear here; the same rules serve JSON and YAML.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "support/codec/source.h"
#include "support/codec/text.h"
#include "support/json/value.h"
#include "support/record.h"

namespace support::codec {

// Specialise for a type with a form of its own; the primary template is never defined, so a
// type the layer cannot handle fails to compile with "incomplete type Codec<X>".
template <class T>
struct Codec;

// S is the abstract Source, or a final source whose calls then inline (the JSON text). A
// specialisation may also define a plain `static bool read(Source&, Cursor&, T&)`.
template <class T, class S>
inline bool read_as(S& s, Cursor& c, T& out) {
  // Prefers a read templated on the source, so that a final source keeps its own type all the way
  // down through nested codecs. A codec with just the plain form gets the source as the abstract
  // Source, and everything it reads goes through that interface.
  if constexpr (requires { Codec<T>::template read<S>(s, c, out); })
    return Codec<T>::template read<S>(s, c, out);
  else
    return Codec<T>::read(static_cast<Source&>(s), c, out);
}
template <class T, class S>
inline bool read(S& s, Cursor& c, T& out) {
  return read_as<T>(s, c, out);
}
// Nothing is returned. A value that cannot be written is reported to the sink through its fail, as
// the enum codec does.
template <class T>
inline void write(Sink& k, const T& v) {
  Codec<T>::write(k, v);
}

// Reads a buffered value on its own (defined in the JSON module); a failure becomes the
// outer source's.
bool read_buffered(Source& outer, const json::Value& v, FnRef<bool(Source&, Cursor&)> fn);
// The same, for trying: a failure is dropped.
bool try_buffered(const json::Value& v, FnRef<bool(Source&, Cursor&)> fn);
void write_value(Sink& k, const json::Value& v);

// ---------------------------------------------------------------------------------------
// Scalars

template <>
struct Codec<bool> {
  template <class S>
  static bool read(S& s, Cursor& c, bool& out) {
    return s.read_bool(c, "a boolean", out);
  }
  static void write(Sink& k, bool v) { k.boolean(v); }
};

// Named by width and sign, not by the C++ type, so long and long long share a name wherever they
// have the same size. The names appear in error messages.
template <class T>
constexpr std::string_view integer_name() {
  constexpr bool sig = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return sig ? "i8" : "u8";
    case 2:
      return sig ? "i16" : "u16";
    case 4:
      return sig ? "i32" : "u32";
    default:
      return sig ? "i64" : "u64";
  }
}

// Covers the character types too, which are therefore read and written as numbers. bool is left
// out because it has the boolean codec above.
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  template <class S>
  static bool read(S& s, Cursor& c, T& out) {
    // The sign and a 64-bit magnitude come apart, so one type can carry both the lowest i64 and
    // the highest u64.
    Integer i;
    if (!s.read_integer(c, integer_name<T>(), i)) return false;
    if constexpr (std::is_signed_v<T>) {
      using U = std::make_unsigned_t<T>;
      // A negative number may be one larger in magnitude than a positive one. For i8 the limits
      // are 128 and 127, so -128 passes while -129 and 128 fail.
      const std::uint64_t limit = i.negative ? std::uint64_t(U(std::numeric_limits<T>::max())) + 1
                                             : std::uint64_t(std::numeric_limits<T>::max());
      if (i.magnitude > limit) return out_of_range(s, i);
      // The negation is done from the unsigned magnitude because the lowest value has no positive
      // counterpart in T: for i64, a magnitude of 2^63 cannot be held in T and then negated.
      out = i.negative ? T(U(0) - U(i.magnitude)) : T(i.magnitude);
    } else {
      // A negative zero is accepted and reads as 0; other negative numbers are out of range for an
      // unsigned type.
      if ((i.negative && i.magnitude != 0) || i.magnitude > std::numeric_limits<T>::max())
        return out_of_range(s, i);
      out = T(i.magnitude);
    }
    return true;
  }
  static void write(Sink& k, T v) {
    if constexpr (std::is_signed_v<T>)
      k.integer(v);
    else
      k.uinteger(v);
  }

 private:
  // Reports the number as it was given, for example "invalid value: integer `300`, expected u8".
  // The caller's value has not been touched at this point.
  template <class S>
  static bool out_of_range(S& s, Integer i) {
    return s.fail(fmt::format("invalid value: integer `{}{}`, expected {}", i.negative ? "-" : "",
                              i.magnitude, integer_name<T>()));
  }
};

// Both widths have calls of their own on the source and the sink, so no double is narrowed to a
// float here.
template <>
struct Codec<float> {
  template <class S>
  static bool read(S& s, Cursor& c, float& out) {
    return s.read_f32(c, "f32", out);
  }
  static void write(Sink& k, float v) { k.f32(v); }
};
template <>
struct Codec<double> {
  template <class S>
  static bool read(S& s, Cursor& c, double& out) {
    return s.read_f64(c, "f64", out);
  }
  static void write(Sink& k, double v) { k.f64(v); }
};

template <>
struct Codec<std::string> {
  template <class S>
  static bool read(S& s, Cursor& c, std::string& out) {
    std::string_view v;
    if (!s.read_string(c, "a string", v)) return false;
    // The source lends a view; the copy makes the record the owner of its text.
    out.assign(v);
    return true;
  }
  static void write(Sink& k, const std::string& v) { k.string(v); }
};

// Takes whatever value comes, of any kind, without interpreting it.
template <>
struct Codec<json::Value> {
  template <class S>
  static bool read(S& s, Cursor& c, json::Value& out) {
    return s.capture(c, out);
  }
  static void write(Sink& k, const json::Value& v) { write_value(k, v); }
};

// For types that go through one string: from_text on reading, to_text on writing. A type that is
// also a Record is excluded here, so the record codec handles it and the two specialisations
// cannot both match.
template <TextForm T>
  requires(!Record<T>)
struct Codec<T> {
  template <class S>
  static bool read(S& s, Cursor& c, T& out) {
    std::string_view v;
    if (!s.read_string(c, T::text_expected, v)) return false;
    auto r = T::from_text(v);
    // The type's own error message becomes the failure of the source, and out keeps its earlier
    // value.
    if (!r) return s.fail(r.error().message());
    out = std::move(*r);
    return true;
  }
  static void write(Sink& k, const T& v) { k.string(v.to_text()); }
};

// Enums are stored by name. A name's position in the spec is the enumerator's value, so
// enumerators must count up from 0 in the order of the names; reordering one without the other
// changes what existing text means.
template <NamedEnum E>
struct Codec<E> {
  static constexpr auto spec = enum_spec(E{});

  template <class S>
  static bool read(S& s, Cursor& c, E& out) {
    // Looking at the kind does not use the value up: the same cursor is read again below, once the
    // form is known.
    Kind kind = Kind::null;
    if (!s.kind(c, kind)) return false;
    if (kind == Kind::string) {
      std::string_view name;
      if (!s.read_string(c, "", name)) return false;
      return from_name(s, name, out);
    }
    if (kind == Kind::object) {
      // The one-key form {"name": null}.
      int count = 0;
      if (!s.read_object(c, "", [&](std::string_view name, Cursor& vc) -> bool {
            // A second key fails as soon as it is met. An empty object never gets here and is
            // caught by the count after the loop.
            if (++count > 1) return s.fail(fmt::format("invalid type: map, expected {}", expected()));
            if (!from_name(s, name, out)) return false;
            bool was_null = false;
            // The name stands for the whole value, so null is the one thing allowed beside it.
            if (!s.take_null(vc, was_null)) return false;
            return was_null || s.type_error(vc, "unit variant");
          }))
        return false;
      return count == 1 || s.fail(fmt::format("invalid type: map, expected {}", expected()));
    }
    return s.type_error(c, expected());
  }
  static void write(Sink& k, E v) {
    // A negative value turns into a huge index, so the one comparison catches values on both sides
    // of the names.
    const auto i = static_cast<std::size_t>(v);
    if (i >= spec.names.size())
      return k.fail(fmt::format("{} holds the value {}, which has no name", expected(), i));
    k.string(spec.names[i]);
  }

 private:
  static std::string expected() { return fmt::format("enum {}", spec.name); }
  // Exact comparison, case included. When nothing matches, the message lists the names in order,
  // as in "unknown variant `c`, expected one of `a`, `b`".
  template <class S>
  static bool from_name(S& s, std::string_view name, E& out) {
    for (std::size_t i = 0; i < spec.names.size(); ++i)
      if (spec.names[i] == name) {
        out = static_cast<E>(i);
        return true;
      }
    std::string all;
    for (std::size_t i = 0; i < spec.names.size(); ++i)
      all += fmt::format("{}`{}`", i ? ", " : "", spec.names[i]);
    return s.fail(fmt::format("unknown variant `{}`, expected one of {}", escaped_excerpt(name), all));
  }
};

// ---------------------------------------------------------------------------------------
// Containers

// Alternatives tried in order: the value is kept, then read as each type in turn; the
// first that reads wins.
template <class... Ts>
struct Codec<std::variant<Ts...>> {
  template <class S>
  static bool read(S& s, Cursor& c, std::variant<Ts...>& out) {
    return read_named(s, c, out, "the alternatives");
  }
  // The caller passes the words that name the type in the error, which lets the untagged enums
  // below share this code.
  template <class S>
  static bool read_named(S& s, Cursor& c, std::variant<Ts...>& out, std::string_view what) {
    // The value is held in memory because several alternatives may have to read it from its
    // beginning.
    json::Value held;
    if (!s.capture(c, held)) return false;
    // Order decides between alternatives that accept the same text: with std::string before a
    // named enum, a string is taken as std::string and the enum is not tried.
    bool done = false;
    (try_one<Ts>(held, out, done), ...);
    return done || s.fail(fmt::format("data did not match any variant of {}", what));
  }
  // Writes the held alternative with nothing to say which one it was. Reading it back takes the
  // first alternative that fits.
  static void write(Sink& k, const std::variant<Ts...>& v) {
    std::visit([&](const auto& a) { Codec<std::remove_cvref_t<decltype(a)>>::write(k, a); }, v);
  }

 private:
  // Called for all the types in turn; once one has succeeded, the remaining calls return at once.
  // The read goes into a fresh A, so an alternative that fails halfway leaves nothing behind in
  // out. The alternatives must be default constructible.
  template <class A>
  static void try_one(const json::Value& held, std::variant<Ts...>& out, bool& done) {
    if (done) return;
    A a{};
    if (try_buffered(held, [&](Source& vs, Cursor& vc) { return read_as<A>(vs, vc, a); })) {
      out = std::move(a);
      done = true;
    }
  }
};

// Declared for its return type alone and not defined. Passing a class derived from a std::variant
// lets the compiler deduce the variant it derives from.
template <class... Ts>
std::variant<Ts...> variant_base(const std::variant<Ts...>&);
template <class T>
using variant_base_t = decltype(variant_base(std::declval<const T&>()));

// A type derived from std::variant whose static member untagged holds its name for messages.
template <class T>
concept UntaggedVariant = requires {
  T::untagged;
  typename variant_base_t<T>;
};
// A type derived from std::variant whose static member tags holds its name and the tags of its
// alternatives.
template <class T>
concept TaggedVariant = requires {
  T::tags;
  typename variant_base_t<T>;
};

// Reads and writes the variant base, so the text has the form of the bare alternative. The name
// shows up when nothing fits: "data did not match any variant of untagged enum" and then the name.
template <UntaggedVariant T>
struct Codec<T> {
  using V = variant_base_t<T>;
  template <class S>
  static bool read(S& s, Cursor& c, T& out) {
    return Codec<V>::read_named(s, c, static_cast<V&>(out), fmt::format("untagged enum {}", T::untagged));
  }
  static void write(Sink& k, const T& v) { Codec<V>::write(k, static_cast<const V&>(v)); }
};

// The text names its alternative. A std::monostate alternative is a bare string, the tag; another
// one is an object with the tag as its single key and the payload as its value. Tags belong to
// alternatives by position, so both lists must be reordered together.
template <TaggedVariant T>
struct Codec<T> {
  using V = variant_base_t<T>;
  static constexpr std::size_t N = std::variant_size_v<V>;
  static_assert(T::tags.tags.size() == N, "one tag per alternative");

  template <class S>
  static bool read(S& s, Cursor& c, T& out) {
    Kind kind = Kind::null;
    if (!s.kind(c, kind)) return false;
    if (kind == Kind::string) {
      std::string_view tag;
      if (!s.read_string(c, "", tag)) return false;
      std::size_t i = 0;
      if (!find(s, tag, i)) return false;
      // A bare tag carries no payload, so it completes a std::monostate alternative and is an
      // error for the others.
      return dispatch(i, [&]<std::size_t I>() {
        if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, std::monostate>) {
          out.template emplace<I>();
          return true;
        } else {
          return s.fail(
              fmt::format("invalid type: unit variant, expected newtype variant `{}`", T::tags.tags[I]));
        }
      });
    }
    if (kind == Kind::object) {
      int count = 0;
      if (!s.read_object(c, "", [&](std::string_view tag, Cursor& vc) -> bool {
            if (++count > 1) return s.fail(fmt::format("invalid type: map, expected {}", expected()));
            std::size_t i = 0;
            if (!find(s, tag, i)) return false;
            return dispatch(i, [&]<std::size_t I>() {
              using A = std::variant_alternative_t<I, V>;
              // The object form is accepted for an alternative without payload as well, provided
              // its value is null.
              if constexpr (std::is_same_v<A, std::monostate>) {
                bool was_null = false;
                if (!s.take_null(vc, was_null)) return false;
                if (!was_null) return s.type_error(vc, "unit variant");
                out.template emplace<I>();
                return true;
              } else {
                // The payload is read aside and moved in when complete, so a failed read leaves
                // the earlier alternative in place. Emplacing by index works even if two tags
                // share one payload type.
                A a{};
                if (!read_as<A>(s, vc, a)) return false;
                out.template emplace<I>(std::move(a));
                return true;
              }
            });
          }))
        return false;
      // Zero keys is the case left to catch here; a second key has already failed inside the
      // callback.
      return count == 1 || s.fail(fmt::format("invalid type: map, expected {}", expected()));
    }
    return s.type_error(c, expected());
  }

  static void write(Sink& k, const T& v) {
    const V& base = v;
    std::visit(
        [&]<class A>(const A& a) {
          const std::string_view tag = T::tags.tags[base.index()];
          if constexpr (std::is_same_v<A, std::monostate>) {
            k.string(tag);
          } else {
            // One member, the tag, matching the single key that read insists on.
            k.begin_object(1);
            k.key(tag);
            Codec<A>::write(k, a);
            k.end_object();
          }
        },
        base);
  }

 private:
  static std::string expected() { return fmt::format("enum {}", T::tags.name); }
  // Gives the position of the tag, which is also the index of the alternative. On failure the
  // source has been told and out is unchanged.
  template <class S>
  static bool find(S& s, std::string_view tag, std::size_t& out) {
    for (std::size_t i = 0; i < N; ++i)
      if (T::tags.tags[i] == tag) {
        out = i;
        return true;
      }
    std::string all;
    for (std::size_t i = 0; i < N; ++i) all += fmt::format("{}`{}`", i ? ", " : "", T::tags.tags[i]);
    return s.fail(fmt::format("unknown variant `{}`, expected one of {}", tag, all));
  }
  // Turns a run-time index into a template argument by comparing it with 0 to N - 1. The result of
  // f is kept in ok, and the comma yields true, so the search ends at the matching index even when
  // f fails. An index outside the range gives false without a message; callers pass one that find
  // returned.
  template <class F>
  static bool dispatch(std::size_t i, F&& f) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      (void)((i == I ? (ok = f.template operator()<I>(), true) : false) || ...);
      return ok;
    }(std::make_index_sequence<N>{});
  }
};

// An empty optional is null in the text, in both directions. What a key left out altogether means
// is decided by the record codec, not here.
template <class T>
struct Codec<std::optional<T>> {
  template <class S>
  static bool read(S& s, Cursor& c, std::optional<T>& out) {
    bool was_null = false;
    if (!s.take_null(c, was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    // The value is made first and then read in place, so after a failed read the optional may hold
    // a half-read value.
    out.emplace();
    return read_as<T>(s, c, *out);
  }
  static void write(Sink& k, const std::optional<T>& v) {
    if (v)
      Codec<T>::write(k, *v);
    else
      k.null();
  }
};

template <class T, class A>
struct Codec<std::vector<T, A>> {
  template <class S>
  static bool read(S& s, Cursor& c, std::vector<T, A>& out) {
    out.clear();
    return s.read_array(c, "a sequence", [&](Cursor& ec) -> bool {
      // std::vector<bool> packs its elements and has no bool to refer to, so each one is read
      // aside and then pushed.
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        if (!read_as<bool>(s, ec, b)) return false;
        out.push_back(b);
        return true;
      } else {
        // Reads straight into the new last element, which saves a move. A failure leaves that
        // element in the vector.
        return read_as<T>(s, ec, out.emplace_back());
      }
    });
  }
  static void write(Sink& k, const std::vector<T, A>& v) {
    k.begin_array(v.size());
    for (const auto& e : v) Codec<T>::write(k, e);
    k.end_array();
  }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  template <class S>
  static bool read(S& s, Cursor& c, std::array<T, N>& out) {
    // Counts every element met, including those beyond the end, so the message can give the real
    // length: five elements for an array of four say "invalid length 5".
    std::size_t n = 0;
    if (!s.read_array(c, "an array", [&](Cursor& ec) -> bool {
          if (n >= N) {
            ++n;
            return s.skip(ec);
          }
          // Elements are overwritten one after another, so a failure or a wrong length leaves the
          // ones already read changed.
          return read_as<T>(s, ec, out[n++]);
        }))
      return false;
    if (n != N) return s.fail(fmt::format("invalid length {}, expected an array of length {}", n, N));
    return true;
  }
  static void write(Sink& k, const std::array<T, N>& v) {
    k.begin_array(N);
    for (const auto& e : v) Codec<T>::write(k, e);
    k.end_array();
  }
};

// Met by std::map and std::unordered_map with std::string keys. The mapped type must be default
// constructible.
template <class M>
concept StringMap = requires(M m, std::string key) {
  typename M::mapped_type;
  requires std::is_same_v<typename M::key_type, std::string>;
  m.insert_or_assign(std::move(key), typename M::mapped_type{});
};

template <StringMap M>
struct Codec<M> {
  using V = typename M::mapped_type;
  template <class S>
  static bool read(S& s, Cursor& c, M& out) {
    // What the map held before is dropped, not merged with the new members.
    out.clear();
    return s.read_object(c, "a map", [&](std::string_view key, Cursor& vc) -> bool {
      V value{};
      if (!read_as<V>(s, vc, value)) return false;
      out.insert_or_assign(std::string(key), std::move(value));  // a repeated key keeps its last value
      return true;
    });
  }
  static void write(Sink& k, const M& m) {
    k.begin_object(m.size());
    write_members(k, m);
    k.end_object();
  }
  // Kept apart from write, without the enclosing object, so that a record can put the entries of a
  // rest map among its own members.
  static void write_members(Sink& k, const M& m) {
    // A std::map with the default order is already sorted by key and takes the plain loop below.
    // Other maps are sorted through pointers to their entries, which avoids copying keys and
    // values.
    if (k.sorted_keys() && !std::is_same_v<M, std::map<std::string, V>>) {
      std::vector<const typename M::value_type*> items;
      items.reserve(m.size());
      for (const auto& e : m) items.push_back(&e);
      std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->first < b->first; });
      for (auto* e : items) {
        k.key(e->first);
        Codec<V>::write(k, e->second);
      }
      return;
    }
    for (const auto& [key, value] : m) {
      k.key(key);
      Codec<V>::write(k, value);
    }
  }
};

// ---------------------------------------------------------------------------------------
// Records

template <class T>
inline constexpr auto spec_of = T::fields();

// The tables that are built from T::fields(), most of them at compile time. One index runs through
// them all: field i of the spec has its name in names[i], its presence in presences[i] and its
// writer in writers()[i].
template <Record T>
struct RecordTraits {
  static constexpr const auto& spec = spec_of<T>;
  static constexpr std::size_t N = std::remove_cvref_t<decltype(spec)>::size;

  template <std::size_t I>
  static constexpr const auto& field() {
    return std::get<I>(spec.fields);
  }
  template <std::size_t I>
  using member_t = typename std::remove_cvref_t<decltype(std::get<I>(spec.fields))>::value_type;

  // presence_of settles each field's own setting together with the options of the record, so the
  // rest of the code looks here and not at the field.
  static constexpr std::array<Presence, N> presences = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Presence, N>{spec.presence_of(std::get<I>(spec.fields).presence)...};
  }(std::make_index_sequence<N>{});
  static constexpr std::array<std::string_view, N> names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, N>{std::get<I>(spec.fields).name...};
  }(std::make_index_sequence<N>{});
  static_assert(
      [] {
        for (auto n : names)
          for (char ch : n)
            if (ch == '"' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20) return false;
        return true;
      }(),
      "field names may not hold quotes, backslashes or control characters");
  // The required fields as one bit set, so that a finished object can be checked with a single
  // mask instead of a loop.
  static const std::bitset<N>& required_set() {
    static const std::bitset<N> set = [] {
      std::bitset<N> b;
      for (std::size_t i = 0; i < N; ++i) b[i] = presences[i] == Presence::required;
      return b;
    }();
    return set;
  }
  // The index of the field that collects unknown keys, or -1 if the record has none.
  static constexpr int rest_index = [] {
    for (std::size_t i = 0; i < N; ++i)
      if (presences[i] == Presence::rest) return int(i);
    return -1;
  }();
  static constexpr bool has_rest = rest_index >= 0;
  static_assert(
      [] {
        int n = 0;
        for (auto p : presences) n += p == Presence::rest;
        return n <= 1;
      }(),
      "a record has at most one rest field");
  static_assert(!(has_rest && spec.options.tuple), "a tuple record cannot collect further keys");

  using Writer = void (*)(Sink&, const T&);
  template <class S, std::size_t I>
  static bool read_field(S& s, Cursor& c, T& rec) {
    return read_as<member_t<I>>(s, c, rec.*(field<I>().member));
  }
  template <std::size_t I>
  static void write_field(Sink& k, const T& rec) {
    // The rest field gets no key of its own: its members are written straight into this object.
    if constexpr (presences[I] == Presence::rest) {
      write_rest(k, rec.*(field<I>().member));
    } else {
      // Names hold no quote, backslash or control character (asserted above): one of
      // plain ASCII needs neither escape nor UTF-8 check.
      constexpr std::string_view name = field<I>().name;
      if constexpr (std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        k.plain_key(name);
      else
        k.key(name);
      k.set_field(name);
      Codec<member_t<I>>::write(k, rec.*(field<I>().member));
    }
  }
  // Reads field i; a switch the compiler can inline, rather than a call through a table.
  template <class S>
  static bool read_index(std::size_t i, S& s, Cursor& c, T& rec) {
    // The comma yields true at the matching index, so the search stops there whether or not the
    // field could be read; ok carries the outcome.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      (void)((i == I ? (ok = read_field<S, I>(s, c, rec), true) : false) || ...);
      return ok;
    }(std::make_index_sequence<N>{});
  }
  // Function pointers, because write_members picks the fields in an order known at run time when
  // keys are sorted.
  static const std::array<Writer, N>& writers() {
    static constexpr std::array<Writer, N> w = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Writer, N>{&write_field<I>...};
    }(std::make_index_sequence<N>{});
    return w;
  }

  // Files of one kind keep their keys in one order, so the search starts with the field that
  // followed the previous one the last time round. `previous` is the last field read, -1
  // before the first, or after_unknown of the one before a key the record does not know:
  // a key to skip that every object has keeps its own place in the order instead of
  // overwriting what follows the object's start.
  // (A hint shared by all threads: relaxed atomics, as a stale guess only costs a search.)
  static std::array<std::atomic<std::uint16_t>, 2 * N + 2>& next_slots() {
    // The slot is previous + 1: slot 0 for the start, 1 to N after a known field, N + 1 to 2N + 1
    // after an unknown key. All start at zero, so field 0 is the first guess everywhere.
    static std::array<std::atomic<std::uint16_t>, 2 * N + 2> next{};
    return next;
  }
  // With three fields, -1 becomes 3, 0 becomes 4 and 2 becomes 6. A value that is already in the
  // upper range stays, so a run of unknown keys shares the place of its first one.
  static constexpr int after_unknown(int previous) {
    return previous < int(N) ? int(N) + 1 + previous : previous;
  }
  // The slot's mark for "a key the record does not know comes next".
  static constexpr std::uint16_t kUnknownNext = std::uint16_t(N);
  // Returns the field for a key, or -1. With fields a, b, c and text that goes from a to c, the
  // slot after a first holds 0; the guess fails, the scan finds 2 and stores it, and the next
  // object gets c at the first comparison.
  static int index_of(std::string_view key, int previous) {
    auto& slot = next_slots()[std::size_t(previous + 1)];
    const std::size_t guess = slot.load(std::memory_order_relaxed);
    if (guess < N && matches(guess, key)) return int(guess);
    for (std::size_t i = 0; i < N; ++i)
      if (matches(i, key)) {
        slot.store(std::uint16_t(i), std::memory_order_relaxed);
        return int(i);
      }
    // Stored only when it changes, so objects that repeat the same unknown key do not keep writing
    // to memory shared between threads.
    if (guess != kUnknownNext) slot.store(kUnknownNext, std::memory_order_relaxed);
    return -1;
  }
  static constexpr std::array<FieldKey, N> keys = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldKey, N>{FieldKey(std::get<I>(spec.fields).name, int(I))...};
  }(std::make_index_sequence<N>{});
  // The key most likely to come after the previous one (see index_of), or none.
  static const FieldKey* guess_after(int previous) {
    // No guess is given when an unknown key is expected. The rest test matters for the initial
    // zero, which may point at a rest field; index_of does not store one.
    const std::size_t g = next_slots()[std::size_t(previous + 1)].load(std::memory_order_relaxed);
    return g < N && presences[g] != Presence::rest ? &keys[g] : nullptr;
  }
  // A second name accepted on reading; an empty one means there is none. Writing uses the main
  // name.
  static constexpr std::array<std::string_view, N> other_names =
      []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, N>{std::get<I>(spec.fields).other_name...};
      }(std::make_index_sequence<N>{});
  static bool matches(std::size_t i, std::string_view key) {
    // The rest field has no key, so a key that happens to equal its name is treated like any
    // unknown one.
    if (presences[i] == Presence::rest) return false;
    return same(names[i], key) || (!other_names[i].empty() && same(other_names[i], key));
  }
  static bool same(std::string_view n, std::string_view key) {
    if (n.size() != key.size()) return false;
    for (std::size_t k = 0; k < n.size(); ++k)
      if (n[k] != key[k]) return false;
    return true;
  }

  static const std::string& expected() {
    static const std::string e = fmt::format("{}struct {}", spec.options.tuple ? "tuple " : "", spec.name);
    return e;
  }

  // What a record holds before its text is read, and so the value of each field that the text may
  // leave out. A type can supply its own through read_default; otherwise its member initialisers
  // count.
  static T start_value() {
    if constexpr (requires { T::read_default(); })
      return T::read_default();
    else
      return T{};
  }

  // Uses write_members rather than write in both cases, because the enclosing object is already
  // open.
  template <class M>
  static void write_rest(Sink& k, const M& m) {
    if constexpr (Record<M>)
      RecordTraits<M>::write_members(k, m);
    else
      Codec<M>::write_members(k, m);
  }
  template <class M>
  static std::size_t rest_size(const M& m) {
    if constexpr (Record<M>)
      return RecordTraits<M>::member_count(m);
    else
      return m.size();
  }
  // The number of keys that will really be written, which begin_object is told in advance. Five
  // fields, one of them a rest map with three entries, make 4 + 3 = 7. A rest record is counted
  // the same way, recursively.
  static std::size_t member_count(const T& rec) {
    if constexpr (has_rest)
      return N - 1 + rest_size(rec.*(field<std::size_t(rest_index)>().member));
    else
      return N;
  }

  static void write_members(Sink& k, const T& rec) {
    if (k.sorted_keys()) {
      // Worked out once for each record type. The rest field is placed by its own name, and its
      // members are written there together as one block.
      static const std::array<std::size_t, N> order = [] {
        std::array<std::size_t, N> o{};
        for (std::size_t i = 0; i < N; ++i) o[i] = i;
        std::sort(o.begin(), o.end(), [](std::size_t a, std::size_t b) { return names[a] < names[b]; });
        return o;
      }();
      for (std::size_t i : order) writers()[i](k, rec);
    } else {
      for (std::size_t i = 0; i < N; ++i) writers()[i](k, rec);
    }
  }
};

template <Record T>
struct Codec<T> {
  using R = RecordTraits<T>;
  static constexpr std::size_t N = R::N;

  template <class S>
  static bool read(S& s, Cursor& c, T& out) {
    Kind kind = Kind::null;
    if (!s.kind(c, kind)) return false;
    // A tuple record is read from an array alone; other records take an object, and an array too
    // if they are marked positional. A rest field rules the array out, as elements have no keys to
    // collect.
    if (kind == Kind::object && !R::spec.options.tuple) return read_object(s, c, out);
    if (kind == Kind::array && !R::has_rest && (R::spec.options.positional || R::spec.options.tuple))
      return read_array(s, c, out);
    return s.type_error(c, R::expected());
  }

  static void write(Sink& k, const T& rec) {
    // Only tuple records are written as arrays. A positional record is still written as an object,
    // although it can be read from either.
    if constexpr (R::spec.options.tuple) {
      k.begin_array(N);
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (Codec<typename R::template member_t<I>>::write(k, rec.*(R::template field<I>().member)), ...);
      }(std::make_index_sequence<N>{});
      k.end_array();
    } else {
      k.begin_object(R::member_count(rec));
      R::write_members(k, rec);
      k.end_object();
    }
  }

 private:
  template <class S>
  static bool read_object(S& s, Cursor& c, T& out) {
    if constexpr (R::has_rest) {
      using M = typename R::template member_t<std::size_t(R::rest_index)>;
      // The direct way needs a rest field that is a record without a rest field of its own, and a
      // source that offers it and agrees at this moment. Otherwise the unknown members are
      // gathered first.
      if constexpr (Record<M> && requires { s.direct_rest(); }) {
        if constexpr (!RecordTraits<M>::has_rest)
          if (s.direct_rest()) return read_object_direct<S, M>(s, c, out);
      }
    }
    // Starts from the defaults, so nothing from an earlier use of out survives in a field the text
    // leaves out.
    out = R::start_value();
    std::bitset<N> seen;
    [[maybe_unused]] std::vector<json::Member> rest;
    if constexpr (R::has_rest) {
      // A nested record gathers up to its own field count; room for them at once.
      using M = typename R::template member_t<std::size_t(R::rest_index)>;
      if constexpr (Record<M>) rest.reserve(RecordTraits<M>::N);
    }
    int previous = -1;
    // `known` is the field the source has already matched the key with, or -1.
    auto member = [&](std::string_view key, Cursor& vc, int known = -1) -> bool {
      const int i = known >= 0 ? known : R::index_of(key, previous);
      previous = i >= 0 ? i : R::after_unknown(previous);
      if (i < 0) {
        if constexpr (R::has_rest) {
          // The member is added first and its value captured in place. Its kind does not matter
          // yet; the rest type judges it after the object has ended.
          rest.push_back({std::string(key), {}});
          return s.capture(vc, rest.back().value);
        } else {
          return s.skip(vc);
        }
      }
      // A field's main and other name lead to the same index, so giving both counts as a
      // duplicate.
      if (seen[std::size_t(i)]) {
        s.fail(fmt::format("duplicate field `{}`", R::names[std::size_t(i)]));
        s.locate_in(R::expected());
        return false;
      }
      seen[std::size_t(i)] = true;
      if (!R::read_index(std::size_t(i), s, vc, out)) {
        // The failure was raised further in; each record on the way out adds where it was, so the
        // message can lead from the outermost record to the faulty value.
        s.locate_in(fmt::format("`{}` of {}", escaped_excerpt(key), R::expected()));
        return false;
      }
      return true;
    };
    // Field I, when the source has matched its key with every field before it read in
    // order: it cannot have been seen yet.
    auto field_in_order = [&]<std::size_t I>(std::string_view key, Cursor& vc) -> bool {
      // index_of is not called on this path, so the place in the key order has to be recorded here
      // for the guesses that follow.
      previous = int(I);
      seen[I] = true;
      if (!R::template read_field<S, I>(s, vc, out)) {
        s.locate_in(fmt::format("`{}` of {}", escaped_excerpt(key), R::expected()));
        return false;
      }
      return true;
    };
    // Holds previous by reference, so every call answers for the key read last.
    auto expect = [&] { return R::guess_after(previous); };
    // A source that can check a likely key in place is told which one to expect.
    bool ok;
    // From most to least help for the source: the whole key table for records without a rest
    // field, then one expected key at a time, then the plain object read that any source has.
    if constexpr (!R::has_rest &&
                  requires { s.read_record_in_order(c, member, field_in_order, R::keys, expect); })
      ok = s.read_record_in_order(c, member, field_in_order, R::keys, expect);
    else if constexpr (requires { s.read_object_expecting(c, member, expect); })
      ok = s.read_object_expecting(c, member, expect);
    else
      ok = s.read_object(c, "", member);
    if (!ok) return false;
    // One test for the usual case that every required field came.
    if ((seen & R::required_set()) != R::required_set())
      for (std::size_t i = 0; i < N; ++i)
        if (R::presences[i] == Presence::required && !seen[i]) {
          // The first missing field in declaration order is the one reported. Fields that are not
          // required just keep their starting value.
          s.fail(fmt::format("missing field `{}`", R::names[i]));
          s.locate_in(R::expected());
          return false;
        }
    if constexpr (R::has_rest)
      return read_rest<S>(s, rest, out.*(R::template field<std::size_t(R::rest_index)>().member));
    return true;
  }

  // The object with the rest field's record M read as its members come, instead of
  // gathered and read after the object's end. Only a text source offers it, and only for
  // the text it holds to: members of M that are scalars or strings, each given once, M
  // complete. Anything else fails, and the text is read again the gathering way, which
  // gives the result and the error (see TextSource::direct_rest).
  template <class S, class M>
  static bool read_object_direct(S& s, Cursor& c, T& out) {
    using NR = RecordTraits<M>;
    s.enter_direct_rest();
    out = R::start_value();
    M& nested = out.*(R::template field<std::size_t(R::rest_index)>().member);
    // Has to follow the reset of out, which fills this member with the outer record's default. The
    // gathering way also starts from M's own default, and both ways must give the same record.
    nested = NR::start_value();
    std::bitset<N> seen;
    std::bitset<NR::N> nested_seen;
    int previous = -1;
    // Keys of the two records may be mixed, so each record follows its own chain of guesses and
    // marks its own fields.
    int nested_previous = -1;
    auto member = [&](std::string_view key, Cursor& vc, int known = -1) -> bool {
      const int i = known >= 0 ? known : R::index_of(key, previous);
      previous = i >= 0 ? i : R::after_unknown(previous);
      if (i >= 0) {
        // Gives up without a message of its own; the second reading finds the duplicate again and
        // reports it.
        if (seen[std::size_t(i)]) return s.leave_direct_rest();
        seen[std::size_t(i)] = true;
        return R::read_index(std::size_t(i), s, vc, out);
      }
      // The outer record is asked first, so a name known to both belongs to the outer one, as it
      // does when members are gathered.
      const int j = NR::index_of(key, nested_previous);
      nested_previous = j >= 0 ? j : NR::after_unknown(nested_previous);
      if (j < 0) {
        // Gathered and dropped, as M would drop it: the same limits apply to it.
        json::Value unknown;
        return s.capture(vc, unknown);
      }
      Kind kind = Kind::null;
      if (!s.kind(vc, kind)) return false;
      // Nested values and repeated keys of M are left to the gathering way.
      if (kind == Kind::array || kind == Kind::object || nested_seen[std::size_t(j)])
        return s.leave_direct_rest();
      nested_seen[std::size_t(j)] = true;
      // Must be noted before the read moves the position; charge_direct_rest needs the start of
      // the value.
      const char* from = s.pos();
      if (!NR::read_index(std::size_t(j), s, vc, nested)) return false;
      s.charge_direct_rest(from);
      return true;
    };
    auto expect = [&] { return R::guess_after(previous); };
    if (!s.read_object_expecting(c, member, expect)) return false;
    // A missing field in either record also leads to the second reading, which names it.
    if ((seen & R::required_set()) != R::required_set() ||
        (nested_seen & NR::required_set()) != NR::required_set())
      return s.leave_direct_rest();
    return true;
  }

  // Runs after the object has ended and its required fields were found. A rest record is read from
  // an object made of the gathered members, so its own rules for missing and unknown keys apply; a
  // rest map reads the values one by one.
  template <class S, class M>
  static bool read_rest(S& s, std::vector<json::Member>& rest, M& into) {
    if constexpr (Record<M>) {
      json::Value obj(std::move(rest));
      return read_buffered(s, obj, [&](Source& vs, Cursor& vc) { return read_as<M>(vs, vc, into); });
    } else {
      using V = typename M::mapped_type;
      // Entries that the record's default put into the map are dropped.
      into.clear();
      for (auto& m : rest) {
        V value{};
        if (!read_buffered(s, m.value, [&](Source& vs, Cursor& vc) { return read_as<V>(vs, vc, value); })) {
          s.locate_in(fmt::format("`{}` of {}", escaped_excerpt(m.key), R::expected()));
          return false;
        }
        // The key is moved out here and not earlier, because the error message above still needs
        // it. A repeated key keeps its last value.
        into.insert_or_assign(std::move(m.key), std::move(value));
      }
      return true;
    }
  }

  template <class S>
  static bool read_array(S& s, Cursor& c, T& out) {
    out = R::start_value();
    std::size_t n = 0;
    const bool ok = s.read_array(c, "", [&](Cursor& ec) -> bool {
      // Extra elements are skipped but counted, so the length in the message is the real one.
      if (n >= N) {
        ++n;
        return s.skip(ec);
      }
      // The position in the array is the position in fields(), so reordering the fields changes
      // how existing arrays are read. Elements are numbered from 0 in messages.
      const std::size_t i = n++;
      if (!R::read_index(i, s, ec, out)) {
        s.locate_in(fmt::format("element {} of {}", i, R::expected()));
        return false;
      }
      return true;
    });
    if (!ok) return false;
    bool fits = n == N;
    // A tuple needs exactly N elements. A positional record may stop early if all the fields left
    // over are defaulted: with four fields and two elements, fields 2 and 3 must be. Too many
    // elements fail in both cases.
    if (n < N && !R::spec.options.tuple) {
      fits = true;
      for (std::size_t i = n; i < N; ++i) fits = fits && R::presences[i] == Presence::defaulted;
    }
    if (!fits) {
      s.fail(fmt::format("invalid length {}, expected {} with {} elements", n, R::expected(), N));
      s.locate_in("");
      return false;
    }
    return true;
  }
};

}  // namespace support::codec
