// The record layer: how each C++ type is read from a Source and written to a Sink.
// Formats never appear here; the same rules serve JSON and YAML.
#pragma once

#include <algorithm>
#include <array>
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
#include <vector>

#include <fmt/format.h>

#include "support/codec/source.h"
#include "support/json/value.h"
#include "support/record.h"

namespace support::codec {

// Specialise for a type with a form of its own; the primary template is never defined, so a
// type the layer cannot handle fails to compile with "incomplete type Codec<X>".
template <class T>
struct Codec;

template <class T>
inline bool read(Source& s, Cursor& c, T& out) {
  return Codec<T>::read(s, c, out);
}
template <class T>
inline void write(Sink& k, const T& v) {
  Codec<T>::write(k, v);
}

// Reads a buffered value on its own (defined in the JSON module).
bool read_buffered(Source& outer, const json::Value& v,
                   FnRef<bool(Source&, Cursor&)> fn);
void write_value(Sink& k, const json::Value& v);

// ---------------------------------------------------------------------------------------
// Scalars

template <>
struct Codec<bool> {
  static bool read(Source& s, Cursor& c, bool& out) { return s.read_bool(c, "a boolean", out); }
  static void write(Sink& k, bool v) { k.boolean(v); }
};

template <class T>
constexpr std::string_view integer_name() {
  constexpr bool sig = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1: return sig ? "i8" : "u8";
    case 2: return sig ? "i16" : "u16";
    case 4: return sig ? "i32" : "u32";
    default: return sig ? "i64" : "u64";
  }
}

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  static bool read(Source& s, Cursor& c, T& out) {
    Integer i;
    if (!s.read_integer(c, integer_name<T>(), i)) return false;
    if constexpr (std::is_signed_v<T>) {
      using U = std::make_unsigned_t<T>;
      const std::uint64_t limit = i.negative ? std::uint64_t(U(std::numeric_limits<T>::max())) + 1
                                             : std::uint64_t(std::numeric_limits<T>::max());
      if (i.magnitude > limit) return out_of_range(s, i);
      out = i.negative ? T(U(0) - U(i.magnitude)) : T(i.magnitude);
    } else {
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
  static bool out_of_range(Source& s, Integer i) {
    return s.fail(fmt::format("invalid value: integer `{}{}`, expected {}", i.negative ? "-" : "",
                              i.magnitude, integer_name<T>()));
  }
};

template <>
struct Codec<float> {
  static bool read(Source& s, Cursor& c, float& out) { return s.read_f32(c, "f32", out); }
  static void write(Sink& k, float v) { k.f32(v); }
};
template <>
struct Codec<double> {
  static bool read(Source& s, Cursor& c, double& out) { return s.read_f64(c, "f64", out); }
  static void write(Sink& k, double v) { k.f64(v); }
};

template <>
struct Codec<std::string> {
  static bool read(Source& s, Cursor& c, std::string& out) {
    std::string_view v;
    if (!s.read_string(c, "a string", v)) return false;
    out.assign(v);
    return true;
  }
  static void write(Sink& k, const std::string& v) { k.string(v); }
};

template <>
struct Codec<json::Value> {
  static bool read(Source& s, Cursor& c, json::Value& out) { return s.capture(c, out); }
  static void write(Sink& k, const json::Value& v) { write_value(k, v); }
};

template <TextForm T>
  requires(!Record<T>)
struct Codec<T> {
  static bool read(Source& s, Cursor& c, T& out) {
    std::string_view v;
    if (!s.read_string(c, T::text_expected, v)) return false;
    auto r = T::from_text(v);
    if (!r) return s.fail(r.error().message());
    out = std::move(*r);
    return true;
  }
  static void write(Sink& k, const T& v) { k.string(v.to_text()); }
};

template <NamedEnum E>
struct Codec<E> {
  static constexpr auto spec = enum_spec(E{});

  static bool read(Source& s, Cursor& c, E& out) {
    Kind kind;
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
            if (++count > 1) return s.fail(fmt::format("invalid type: map, expected {}", expected()));
            if (!from_name(s, name, out)) return false;
            bool was_null = false;
            if (!s.take_null(vc, was_null)) return false;
            return was_null || s.type_error(vc, "unit variant");
          }))
        return false;
      return count == 1 || s.fail(fmt::format("invalid type: map, expected {}", expected()));
    }
    return s.type_error(c, expected());
  }
  static void write(Sink& k, E v) {
    const auto i = static_cast<std::size_t>(v);
    if (i >= spec.names.size())
      return k.fail(fmt::format("{} holds the value {}, which has no name", expected(), i));
    k.string(spec.names[i]);
  }

 private:
  static std::string expected() { return fmt::format("enum {}", spec.name); }
  static bool from_name(Source& s, std::string_view name, E& out) {
    for (std::size_t i = 0; i < spec.names.size(); ++i)
      if (spec.names[i] == name) {
        out = static_cast<E>(i);
        return true;
      }
    std::string all;
    for (std::size_t i = 0; i < spec.names.size(); ++i)
      all += fmt::format("{}`{}`", i ? ", " : "", spec.names[i]);
    return s.fail(fmt::format("unknown variant `{}`, expected one of {}", name, all));
  }
};

// ---------------------------------------------------------------------------------------
// Containers

template <class T>
struct Codec<std::optional<T>> {
  static bool read(Source& s, Cursor& c, std::optional<T>& out) {
    bool was_null = false;
    if (!s.take_null(c, was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    out.emplace();
    return Codec<T>::read(s, c, *out);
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
  static bool read(Source& s, Cursor& c, std::vector<T, A>& out) {
    out.clear();
    return s.read_array(c, "a sequence", [&](Cursor& ec) -> bool {
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        if (!Codec<bool>::read(s, ec, b)) return false;
        out.push_back(b);
        return true;
      } else {
        return Codec<T>::read(s, ec, out.emplace_back());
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
  static bool read(Source& s, Cursor& c, std::array<T, N>& out) {
    std::size_t n = 0;
    if (!s.read_array(c, "an array", [&](Cursor& ec) -> bool {
          if (n >= N) {
            ++n;
            return s.skip(ec);
          }
          return Codec<T>::read(s, ec, out[n++]);
        }))
      return false;
    if (n != N)
      return s.fail(fmt::format("invalid length {}, expected an array of length {}", n, N));
    return true;
  }
  static void write(Sink& k, const std::array<T, N>& v) {
    k.begin_array(N);
    for (const auto& e : v) Codec<T>::write(k, e);
    k.end_array();
  }
};

template <class M>
concept StringMap = requires(M m, std::string key) {
  typename M::mapped_type;
  requires std::is_same_v<typename M::key_type, std::string>;
  m.insert_or_assign(std::move(key), typename M::mapped_type{});
};

template <StringMap M>
struct Codec<M> {
  using V = typename M::mapped_type;
  static bool read(Source& s, Cursor& c, M& out) {
    out.clear();
    return s.read_object(c, "a map", [&](std::string_view key, Cursor& vc) -> bool {
      V value{};
      if (!Codec<V>::read(s, vc, value)) return false;
      out.insert_or_assign(std::string(key), std::move(value));  // a repeated key keeps its last value
      return true;
    });
  }
  static void write(Sink& k, const M& m) {
    k.begin_object(m.size());
    write_members(k, m);
    k.end_object();
  }
  static void write_members(Sink& k, const M& m) {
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

  static constexpr std::array<Presence, N> presences = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Presence, N>{spec.presence_of(std::get<I>(spec.fields).presence)...};
  }(std::make_index_sequence<N>{});
  static constexpr std::array<std::string_view, N> names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, N>{std::get<I>(spec.fields).name...};
  }(std::make_index_sequence<N>{});
  static constexpr int rest_index = [] {
    for (std::size_t i = 0; i < N; ++i)
      if (presences[i] == Presence::rest) return int(i);
    return -1;
  }();
  static constexpr bool has_rest = rest_index >= 0;
  static_assert([] {
    int n = 0;
    for (auto p : presences) n += p == Presence::rest;
    return n <= 1;
  }(), "a record has at most one rest field");
  static_assert(!(has_rest && spec.options.tuple), "a tuple record cannot collect further keys");

  using Reader = bool (*)(Source&, Cursor&, T&);
  using Writer = void (*)(Sink&, const T&);
  template <std::size_t I>
  static bool read_field(Source& s, Cursor& c, T& rec) {
    return Codec<member_t<I>>::read(s, c, rec.*(field<I>().member));
  }
  template <std::size_t I>
  static void write_field(Sink& k, const T& rec) {
    if constexpr (presences[I] == Presence::rest) {
      write_rest(k, rec.*(field<I>().member));
    } else {
      k.key(field<I>().name);
      Codec<member_t<I>>::write(k, rec.*(field<I>().member));
    }
  }
  static const std::array<Reader, N>& readers() {
    static constexpr std::array<Reader, N> r = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Reader, N>{&read_field<I>...};
    }(std::make_index_sequence<N>{});
    return r;
  }
  static const std::array<Writer, N>& writers() {
    static constexpr std::array<Writer, N> w = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Writer, N>{&write_field<I>...};
    }(std::make_index_sequence<N>{});
    return w;
  }

  static int index_of(std::string_view key) {
    for (std::size_t i = 0; i < N; ++i)
      if (names[i] == key && presences[i] != Presence::rest) return int(i);
    return -1;
  }

  static const std::string& expected() {
    static const std::string e =
        fmt::format("{}struct {}", spec.options.tuple ? "tuple " : "", spec.name);
    return e;
  }

  static T start_value() {
    if constexpr (requires { T::read_default(); })
      return T::read_default();
    else
      return T{};
  }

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
  static std::size_t member_count(const T& rec) {
    if constexpr (has_rest)
      return N - 1 + rest_size(rec.*(field<std::size_t(rest_index)>().member));
    else
      return N;
  }

  static void write_members(Sink& k, const T& rec) {
    if (k.sorted_keys()) {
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

  static bool read(Source& s, Cursor& c, T& out) {
    Kind kind;
    if (!s.kind(c, kind)) return false;
    if (kind == Kind::object && !R::spec.options.tuple) return read_object(s, c, out);
    if (kind == Kind::array && !R::has_rest && (R::spec.options.positional || R::spec.options.tuple))
      return read_array(s, c, out);
    return s.type_error(c, R::expected());
  }

  static void write(Sink& k, const T& rec) {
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
  static bool read_object(Source& s, Cursor& c, T& out) {
    out = R::start_value();
    std::bitset<N> seen;
    [[maybe_unused]] std::vector<json::Member> rest;
    const bool ok = s.read_object(c, "", [&](std::string_view key, Cursor& vc) -> bool {
      const int i = R::index_of(key);
      if (i < 0) {
        if constexpr (R::has_rest) {
          rest.push_back({std::string(key), {}});
          return s.capture(vc, rest.back().value);
        } else {
          return s.skip(vc);
        }
      }
      if (seen[std::size_t(i)]) {
        s.fail(fmt::format("duplicate field `{}`", key));
        s.locate_in(R::expected());
        return false;
      }
      seen[std::size_t(i)] = true;
      if (!R::readers()[std::size_t(i)](s, vc, out)) {
        s.locate_in(fmt::format("`{}` of {}", key, R::expected()));
        return false;
      }
      return true;
    });
    if (!ok) return false;
    for (std::size_t i = 0; i < N; ++i)
      if (R::presences[i] == Presence::required && !seen[i]) {
        s.fail(fmt::format("missing field `{}`", R::names[i]));
        s.locate_in(R::expected());
        return false;
      }
    if constexpr (R::has_rest) return read_rest(s, rest, out.*(R::template field<std::size_t(R::rest_index)>().member));
    return true;
  }

  template <class M>
  static bool read_rest(Source& s, std::vector<json::Member>& rest, M& into) {
    if constexpr (Record<M>) {
      json::Value obj(std::move(rest));
      return read_buffered(s, obj, [&](Source& vs, Cursor& vc) { return Codec<M>::read(vs, vc, into); });
    } else {
      using V = typename M::mapped_type;
      into.clear();
      for (auto& m : rest) {
        V value{};
        if (!read_buffered(s, m.value, [&](Source& vs, Cursor& vc) { return Codec<V>::read(vs, vc, value); })) {
          s.locate_in(fmt::format("`{}` of {}", m.key, R::expected()));
          return false;
        }
        into.insert_or_assign(std::move(m.key), std::move(value));
      }
      return true;
    }
  }

  static bool read_array(Source& s, Cursor& c, T& out) {
    out = R::start_value();
    std::size_t n = 0;
    const bool ok = s.read_array(c, "", [&](Cursor& ec) -> bool {
      if (n >= N) {
        ++n;
        return s.skip(ec);
      }
      const std::size_t i = n++;
      if (!R::readers()[i](s, ec, out)) {
        s.locate_in(fmt::format("element {} of {}", i, R::expected()));
        return false;
      }
      return true;
    });
    if (!ok) return false;
    bool fits = n == N;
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
