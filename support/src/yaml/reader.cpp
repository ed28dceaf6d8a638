// YAML documents are small (chart descriptions, resource-pack descriptions, staff lists):
// libyaml's events are gathered into a node tree first, which resolves aliases by sharing
// nodes and lets the expanded size be checked before anything is read.
#include <yaml.h>

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "support/codec/text.h"
#include "support/yaml/read.h"
#include "yaml/scalar.h"

namespace support::yaml {

namespace text = codec::text;
using codec::Cursor;
using codec::Kind;

namespace {

// An empty view is no number, so a bare prefix such as "0x" fails once its two characters are cut
// off. With `oct` set, `hex` is ignored.
bool is_digits(std::string_view s, bool hex = false, bool oct = false) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok =
        oct ? (c >= '0' && c <= '7')
            : (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!ok) return false;
  }
  return true;
}

// The base a prefixed integer literal names ("0x" 16, "0o" 8, "0b" 2), or 0.
int prefix_base(std::string_view s) {
  // Prefixes are matched in lower case and at the very start, so "0X1F" and "-0x1F" name no base
  // and end up as strings. The digits after the prefix are not looked at here; callers check them
  // with is_base_digits or by parsing.
  if (s.starts_with("0x")) return 16;
  if (s.starts_with("0o")) return 8;
  if (s.starts_with("0b")) return 2;
  return 0;
}

// `s` is the text after the prefix. "0b12" passes prefix_base but fails here on the '2', and so
// resolves to a string.
bool is_base_digits(std::string_view s, int base) {
  if (base == 2) return !s.empty() && s.find_first_not_of("01") == std::string_view::npos;
  return is_digits(s, base == 16, base == 8);
}

// Takes off one sign at most: "+-5" becomes "-5", which the digit checks then refuse.
std::string_view unsign(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return s;
}

// One left-to-right scan that must use up the whole text. It accepts "5.", ".5" and "1.5e-3" and
// refuses ".", "1e" and "1.2.3". Plain integers match as well, so a caller that tells the two
// apart has to test for integers first.
bool is_decimal_float(std::string_view s) {
  s = unsign(s);
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto digits = [&] {
    const std::size_t from = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from;
  };
  // A leading point needs digits after it, or "." alone would pass. After leading digits the
  // fraction may be empty, so the result of digits() is ignored there.
  if (i < n && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  } else {
    if (!digits()) return false;
    if (i < n && s[i] == '.') {
      ++i;
      digits();
    }
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n;
}

// The sign is allowed before infinity but not before NaN: "-.inf" matches, while "-.nan" does not
// and stays a string when untagged.
bool is_special_float(std::string_view s) {
  const auto u = unsign(s);
  if (u == ".inf" || u == ".Inf" || u == ".INF") return true;
  return s == ".nan" || s == ".NaN" || s == ".NAN";
}

}  // namespace

bool is_null_word(std::string_view s) {
  return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL";
}

// The order matters. "12" also satisfies is_decimal_float, so the integer tests come before it.
// What no test claims is a string: "0x" has no digits after its prefix and is no decimal float
// either. The writer relies on this function too, to decide whether a text may stand unquoted.
Resolved resolve_plain(std::string_view s) {
  if (is_null_word(s)) return Resolved::null;
  if (s == "true" || s == "True" || s == "TRUE" || s == "false" || s == "False" || s == "FALSE")
    return Resolved::boolean;
  if (is_digits(unsign(s))) return Resolved::integer;
  if (const int base = prefix_base(s); base != 0 && is_base_digits(s.substr(2), base))
    return Resolved::integer;
  if (is_decimal_float(s) || is_special_float(s)) return Resolved::floating;
  return Resolved::string;
}

namespace {

// `none` leaves the type to the scalar's style and text; the sequence and mapping tags also map to
// it. Nodes tagged `other` are refused while parsing.
enum class Tag : std::uint8_t { none, str, null, boolean, integer, floating, other };

// Nodes refer to each other by index into Parser::nodes, so the vector can grow without breaking
// links, and an alias is just the same index listed a second time. Scalars keep the default count
// of 1 and depth of 0; containers get their totals when they close.
struct Node {
  enum class Type : std::uint8_t { scalar, sequence, mapping };
  Type type = Type::scalar;
  bool plain = false;
  Tag tag = Tag::none;
  std::string text;                  // a scalar's value, or an unknown tag's name
  std::vector<std::uint32_t> items;  // sequence items, or mapping keys and values in turn
  std::uint32_t line = 0, column = 0;
  std::uint64_t expanded = 1;  // nodes once every alias is expanded
  std::uint32_t depth = 0;     // nesting once every alias is expanded
  std::uint64_t bytes = 0;     // scalar text once every alias is expanded
  // False while a container is still being filled. An alias that meets such a node would make a
  // cycle.
  bool done = false;
};

// `name` is written just when the result is Tag::other; in the other cases it keeps what the
// caller had in it.
Tag tag_of(const yaml_char_t* tag, std::string& name) {
  if (!tag) return Tag::none;
  const std::string_view t(reinterpret_cast<const char*>(tag));
  if (t == "!") return Tag::str;  // the non-specific tag of a quoted scalar
  if (t == YAML_STR_TAG) return Tag::str;
  if (t == YAML_NULL_TAG) return Tag::null;
  if (t == YAML_BOOL_TAG) return Tag::boolean;
  if (t == YAML_INT_TAG) return Tag::integer;
  if (t == YAML_FLOAT_TAG) return Tag::floating;
  if (t == YAML_SEQ_TAG || t == YAML_MAP_TAG) return Tag::none;
  name = t;
  return Tag::other;
}

// What a scalar node stands for, tags first.
Resolved resolve(const Node& n) {
  // A tag wins without a look at the text: `!!int abc` resolves to integer. The read functions
  // therefore have to check the text again before they convert it.
  switch (n.tag) {
    case Tag::str:
      return Resolved::string;
    case Tag::null:
      return Resolved::null;
    case Tag::boolean:
      return Resolved::boolean;
    case Tag::integer:
      return Resolved::integer;
    case Tag::floating:
      return Resolved::floating;
    case Tag::other:
      return Resolved::string;
    case Tag::none:
      break;
  }
  // Quoted and block scalars are strings whatever they hold, so `"12"` is a string and `12` an
  // integer.
  return n.plain ? resolve_plain(n.text) : Resolved::string;
}

// Turns the event stream into `nodes` and `root`, or into a message with a position. `input` is a
// view, so the text behind it must stay alive until parse() has returned.
struct Parser {
  explicit Parser(std::string_view t, const ReadOptions& o) : input(t), options(o) {}
  // The libyaml parser is released only if its initialisation succeeded.
  ~Parser() {
    if (initialised) yaml_parser_delete(&parser);
  }

  std::string_view input;
  ReadOptions options;
  yaml_parser_t parser{};
  bool initialised = false;
  std::vector<Node> nodes;
  // Stays -1 when the stream holds no document; Document::run checks for that.
  int root = -1;
  std::uint64_t expanded_bytes = 0;  // scalar text attached so far, aliases expanded
  std::uint64_t expanded_nodes = 0;  // nodes attached so far, aliases expanded
  std::string message;
  std::uint32_t line = 0, column = 0;

  bool fail(std::string msg, const yaml_mark_t& mark) {
    message = std::move(msg);
    line = std::uint32_t(mark.line + 1);
    column = std::uint32_t(mark.column + 1);
    return false;
  }

  // push_back may move the nodes, so a reference into `nodes` must not be held across this call;
  // keep the returned index instead.
  std::uint32_t add(Node n, const yaml_mark_t& mark) {
    n.line = std::uint32_t(mark.line + 1);
    n.column = std::uint32_t(mark.column + 1);
    nodes.push_back(std::move(n));
    return std::uint32_t(nodes.size() - 1);
  }

  bool parse() {
    if (!yaml_parser_initialize(&parser)) return fail("out of memory", {});
    initialised = true;
    // libyaml asserts on a null pointer, which an empty view may hold.
    static constexpr unsigned char nothing[1] = {0};
    const auto* bytes = input.empty() ? nothing : reinterpret_cast<const unsigned char*>(input.data());
    yaml_parser_set_input_string(&parser, bytes, input.size());
    // Naming the encoding stops libyaml from detecting one, so the input is read as UTF-8.
    yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);

    // A document without aliases is never more text than its input.
    const std::uint64_t byte_cap = std::max<std::uint64_t>(options.max_bytes, input.size());
    // Maps an anchor to its latest node. A name defined again replaces the earlier entry, while
    // aliases already read keep the index they were given.
    std::unordered_map<std::string, std::uint32_t> anchors;
    std::vector<std::uint32_t> open;                    // containers being filled
    // Grows and shrinks together with `open`. Sequences get a set too, which stays unused, so that
    // back() belongs to the innermost container in both vectors.
    std::vector<std::unordered_set<std::string>> keys;  // keys seen, per open container
    int documents = 0;
    for (;;) {
      yaml_event_t ev;
      if (!yaml_parser_parse(&parser, &ev)) {
        std::string msg = parser.problem ? parser.problem : "invalid YAML";
        if (parser.context) msg += fmt::format(" {}", parser.context);
        return fail(std::move(msg), parser.problem_mark);
      }
      // Declared after the parse call has succeeded, so each event obtained is deleted on every
      // way out of the loop body, early returns included.
      struct Guard {
        yaml_event_t* e;
        ~Guard() { yaml_event_delete(e); }
      } guard{&ev};
      const yaml_mark_t mark = ev.start_mark;

      // Places a node under the innermost open container, or as the root. A new container is
      // attached while empty, counting one node and no text, and its children then count
      // themselves; an alias adds the full totals of its target. In `{a: &x [1, 2], b: *x}` the
      // count reaches 5 after the sequence, 6 with key b, and 9 with the alias, which stands for
      // three nodes.
      auto attach = [&](std::uint32_t idx) -> bool {
        // Counted as the text is attached, before a key of it is copied: each alias to a
        // long text costs a copy of it when read.
        expanded_bytes += nodes[idx].bytes;
        if (expanded_bytes > byte_cap)
          return fail(fmt::format("document expands to more than {} bytes of text", byte_cap), mark);
        // Counted as each node arrives (an alias with everything below it), so a long
        // sequence is refused at its limit, not once it closes.
        expanded_nodes += nodes[idx].expanded;
        if (expanded_nodes > options.max_nodes)
          return fail(fmt::format("document expands to more than {} nodes", options.max_nodes), mark);
        if (open.empty()) {
          root = int(idx);
          return true;
        }
        Node& parent = nodes[open.back()];
        // Keys and values alternate in `items`, so an even count means that the arriving node is a
        // key.
        if (parent.type == Node::Type::mapping && parent.items.size() % 2 == 0) {
          if (nodes[idx].type != Node::Type::scalar) return fail("mapping keys must be scalars", mark);
          // Keys are compared by text alone, so `1` and `"1"` in one mapping are duplicates.
          if (!keys.back().insert(nodes[idx].text).second)
            return fail(fmt::format("duplicate field `{}`", escaped_excerpt(nodes[idx].text)), mark);
        }
        parent.items.push_back(idx);
        return true;
      };
      auto anchor = [&](const yaml_char_t* a, std::uint32_t idx) {
        // Runs before the node is closed, so an alias inside an anchored container finds the
        // anchor and is then refused as recursive, not as unknown.
        if (a) anchors[reinterpret_cast<const char*>(a)] = idx;
      };

      switch (ev.type) {
        case YAML_STREAM_START_EVENT:
        case YAML_NO_EVENT:
          break;
        case YAML_STREAM_END_EVENT:
          // The one successful way out. `root` may still be -1 here.
          return true;
        case YAML_DOCUMENT_START_EVENT:
          if (++documents > 1)
            return fail("deserializing from YAML containing more than one document is not supported", mark);
          break;
        case YAML_DOCUMENT_END_EVENT:
          break;
        case YAML_SCALAR_EVENT: {
          Node n;
          n.type = Node::Type::scalar;
          n.text.assign(reinterpret_cast<const char*>(ev.data.scalar.value), ev.data.scalar.length);
          n.plain = ev.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
          // Taken before tag_of, which may overwrite the text with the name of an unknown tag.
          n.bytes = n.text.size();
          n.tag = tag_of(ev.data.scalar.tag, n.text);
          if (n.tag == Tag::other) {
            return fail(fmt::format("unsupported tag `{}`",
                                    escaped_excerpt(reinterpret_cast<const char*>(ev.data.scalar.tag))),
                        mark);
          }
          n.done = true;
          const auto idx = add(std::move(n), mark);
          anchor(ev.data.scalar.anchor, idx);
          if (!attach(idx)) return false;
          break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
          // Checked before the container is added, which bounds direct nesting as it grows. With
          // max_depth 2, the third bracket of `[[[` is refused.
          if (open.size() + 1 > options.max_depth) return fail("recursion limit exceeded", mark);
          Node n;
          n.type = ev.type == YAML_SEQUENCE_START_EVENT ? Node::Type::sequence : Node::Type::mapping;
          const yaml_char_t* tag =
              ev.type == YAML_SEQUENCE_START_EVENT ? ev.data.sequence_start.tag : ev.data.mapping_start.tag;
          std::string tag_name;
          if (tag_of(tag, tag_name) == Tag::other)
            return fail(fmt::format("unsupported tag `{}`", escaped_excerpt(tag_name)), mark);
          const auto idx = add(std::move(n), mark);
          anchor(ev.type == YAML_SEQUENCE_START_EVENT ? ev.data.sequence_start.anchor
                                                      : ev.data.mapping_start.anchor,
                 idx);
          if (!attach(idx)) return false;
          // Opened only after attach(), which takes the back of `open` as the parent; the other
          // way round the container would become its own child.
          open.push_back(idx);
          keys.emplace_back();
          break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
          // This reference stays valid because nothing is added to `nodes` in this case.
          Node& n = nodes[open.back()];
          std::uint64_t size = 1;
          std::uint32_t depth = 0;
          std::uint64_t bytes = 0;
          // Every child is finished by now: nested containers have closed, and aliases to
          // unfinished nodes were refused. Their totals can therefore simply be summed, without
          // walking down the tree.
          for (auto c : n.items) {
            size += nodes[c].expanded;
            bytes += nodes[c].bytes;
            depth = std::max(depth, nodes[c].depth);
          }
          n.expanded = size;
          n.bytes = bytes;
          // A container of scalars has depth 1, an empty one as well.
          n.depth = depth + 1;
          n.done = true;
          if (n.expanded > options.max_nodes)
            return fail(fmt::format("document expands to more than {} nodes", options.max_nodes), mark);
          // Aliases add nesting that the size of `open` does not show. With max_depth 3, a
          // sequence of `&a [[1]]` and `[*a]` never has more than three containers open, yet its
          // depth is 4: `a` has 2, the one around the alias 3, the root 4.
          if (n.depth > options.max_depth) return fail("recursion limit exceeded", mark);
          open.pop_back();
          keys.pop_back();
          break;
        }
        case YAML_ALIAS_EVENT: {
          const auto it = anchors.find(reinterpret_cast<const char*>(ev.data.alias.anchor));
          if (it == anchors.end())
            return fail(fmt::format("unknown anchor `{}`",
                                    escaped_excerpt(reinterpret_cast<const char*>(ev.data.alias.anchor))),
                        mark);
          // Keeps the graph free of cycles, which the recursion in capture() needs in order to
          // end.
          if (!nodes[it->second].done) return fail("recursive alias", mark);
          // The target is shared, not copied, so errors found in it later give the position of the
          // anchored node and not that of the alias.
          if (!attach(it->second)) return false;
          break;
        }
      }
    }
  }
};

// Answers the codec's questions from the finished tree. A cursor holds nothing but a node index,
// so values can be visited in any order and more than once. Each access through at() also records
// the node in `cur_`, which is where fail() places its message.
class NodeSource final : public codec::Source {
 public:
  explicit NodeSource(const std::vector<Node>& nodes) : nodes_(nodes) {}
  // Builds the index in the cursor's raw storage; at() reads it back as the same type, and the two
  // must agree.
  static void point(Cursor& c, std::uint32_t idx) { new (c.raw) std::uint32_t(idx); }

  bool kind(Cursor& c, Kind& out) override {
    const Node& n = at(c);
    if (n.type == Node::Type::sequence) {
      out = Kind::array;
    } else if (n.type == Node::Type::mapping) {
      out = Kind::object;
    } else {
      switch (resolve(n)) {
        case Resolved::null:
          out = Kind::null;
          break;
        case Resolved::boolean:
          out = Kind::boolean;
          break;
        case Resolved::integer:
        case Resolved::floating:
          out = Kind::number;
          break;
        case Resolved::string:
          out = Kind::string;
          break;
      }
    }
    return true;
  }

  // Never fails: a container or any other scalar just gives false. A null is a plain `~`, `null`
  // or empty value, or a scalar tagged as null.
  bool take_null(Cursor& c, bool& was_null) override {
    const Node& n = at(c);
    was_null = n.type == Node::Type::scalar && resolve(n) == Resolved::null;
    return true;
  }

  bool read_bool(Cursor& c, std::string_view expected, bool& out) override {
    const Node& n = at(c);
    if (n.type != Node::Type::scalar || resolve(n) != Resolved::boolean) return type_error(c, expected);
    // Tested again because a tag alone can make a boolean: `!!bool maybe` gets this far and fails
    // with a value error, not a type error.
    if (n.text == "true" || n.text == "True" || n.text == "TRUE") {
      out = true;
    } else if (n.text == "false" || n.text == "False" || n.text == "FALSE") {
      out = false;
    } else {
      return fail(fmt::format("invalid value: `{}`, expected a boolean", escaped_excerpt(n.text)));
    }
    return true;
  }

  bool read_integer(Cursor& c, std::string_view expected, codec::Integer& out) override {
    const Node& n = at(c);
    if (n.type != Node::Type::scalar || resolve(n) != Resolved::integer) return type_error(c, expected);
    if (!integer(n.text, out))
      return fail(fmt::format("invalid value: integer `{}`, expected {}", escaped_excerpt(n.text), expected));
    return true;
  }

  bool read_f64(Cursor& c, std::string_view expected, double& out) override {
    return number(c, expected, out);
  }

  bool read_f32(Cursor& c, std::string_view expected, float& out) override {
    const Node& n = at(c);
    // Containers count as strings here, so they fall through to number(), which reports the type
    // error.
    const Resolved r = n.type == Node::Type::scalar ? resolve(n) : Resolved::string;
    if (r == Resolved::floating && !is_special_float(n.text)) {
      if (!is_decimal_float(n.text)) return not_a_float(expected);
      // Straight to the nearest 32-bit value, without a detour through 64 bits.
      if (!text::parse_f32(normalised(n.text), out)) out = n.text[0] == '-' ? -INFINITY : INFINITY;
      return true;
    }
    // Integers, infinities and NaN are converted by number() and then narrowed.
    double d;
    if (!number(c, expected, d)) return false;
    out = static_cast<float>(d);
    return true;
  }

  // Any scalar will do, whatever it resolves to: `12` gives "12" and `~` gives "~". The view
  // points into the node, so it lives as long as the node tree.
  bool read_string(Cursor& c, std::string_view expected, std::string_view& out) override {
    const Node& n = at(c);
    if (n.type != Node::Type::scalar) return type_error(c, expected);
    out = n.text;
    return true;
  }

  bool read_object(Cursor& c, std::string_view expected,
                   codec::FnRef<bool(std::string_view, Cursor&)> fn) override {
    // Kept because the callbacks move `cur_` while they read the values.
    const std::uint32_t idx = c.as<std::uint32_t>();
    const Node& n = at(c);
    if (n.type != Node::Type::mapping) return type_error(c, expected);
    for (std::size_t k = 0; k + 1 < n.items.size(); k += 2) {
      // Set before the callback, so that an error it raises without touching its cursor is placed
      // at this field's value.
      cur_ = n.items[k + 1];
      Cursor vc;
      point(vc, n.items[k + 1]);
      if (!fn(nodes_[n.items[k]].text, vc)) return false;
    }
    // Back to the mapping itself, so that an error raised after the loop points at its start. When
    // a callback fails, `cur_` is left alone and keeps the position of the failure.
    cur_ = idx;
    return true;
  }

  bool read_array(Cursor& c, std::string_view expected, codec::FnRef<bool(Cursor&)> fn) override {
    const std::uint32_t idx = c.as<std::uint32_t>();
    const Node& n = at(c);
    if (n.type != Node::Type::sequence) return type_error(c, expected);
    for (auto item : n.items) {
      Cursor ec;
      point(ec, item);
      if (!fn(ec)) return false;
    }
    // As in read_object, later errors belong to the sequence and not to its last item.
    cur_ = idx;
    return true;
  }

  // There is no input to move past, since each value has its own cursor; the call just moves the
  // error position.
  bool skip(Cursor& c) override {
    at(c);
    return true;
  }

  // Copies the subtree into a JSON value. A shared node is copied once for each place that refers
  // to it, so the work is bounded by the expanded node and text limits, and the recursion by the
  // depth limit, all checked in parse().
  bool capture(Cursor& c, json::Value& out) override {
    const Node& n = at(c);
    switch (n.type) {
      case Node::Type::sequence: {
        json::Value::Array arr;
        for (auto item : n.items) {
          Cursor ec;
          point(ec, item);
          if (!capture(ec, arr.emplace_back())) return false;
        }
        out = json::Value(std::move(arr));
        break;
      }
      case Node::Type::mapping: {
        json::Value::Object obj;
        for (std::size_t k = 0; k + 1 < n.items.size(); k += 2) {
          obj.push_back({nodes_[n.items[k]].text, {}});
          Cursor vc;
          point(vc, n.items[k + 1]);
          if (!capture(vc, obj.back().value)) return false;
        }
        out = json::Value(std::move(obj));
        break;
      }
      case Node::Type::scalar:
        switch (resolve(n)) {
          case Resolved::null:
            out = json::Value();
            break;
          case Resolved::boolean: {
            bool b;
            if (!read_bool(c, "a boolean", b)) return false;
            out = json::Value(b);
            break;
          }
          case Resolved::integer:
          case Resolved::floating: {
            codec::Integer i;
            if (resolve(n) == Resolved::integer && integer(n.text, i)) {
              // Written anew from the parsed value, since JSON has no prefixed literals: `0x1F`
              // becomes 31. A zero magnitude loses its sign, so `-0` becomes 0.
              out =
                  json::Value::number(fmt::format("{}{}", i.negative && i.magnitude ? "-" : "", i.magnitude));
              break;
            }
            // Reached by floats and by integers that do not fit codec::Integer; number() handles
            // both and rejects tagged text that is neither.
            double d;
            if (!number(c, "f64", d)) return false;
            if (std::isfinite(d)) {
              std::string t;
              text::append_float(t, d, false);
              out = json::Value::number(std::move(t));
            } else {
              // JSON numbers cannot express infinity or NaN, so the original text is kept as a
              // string, such as ".inf".
              out = json::Value(n.text);
            }
            break;
          }
          case Resolved::string:
            out = json::Value(n.text);
            break;
        }
    }
    out.line = n.line;
    out.column = n.column;
    return true;
  }

  // Goes through at(), so the message is placed at the offending value even if `cur_` was
  // elsewhere.
  bool type_error(Cursor& c, std::string_view expected) override {
    const Node& n = at(c);
    std::string what;
    if (n.type == Node::Type::sequence) {
      what = "sequence";
    } else if (n.type == Node::Type::mapping) {
      what = "map";
    } else {
      switch (resolve(n)) {
        case Resolved::null:
          what = "null";
          break;
        case Resolved::boolean:
          what = fmt::format("boolean `{}`", escaped_excerpt(n.text));
          break;
        case Resolved::integer:
          what = fmt::format("integer `{}`", escaped_excerpt(n.text));
          break;
        case Resolved::floating:
          what = fmt::format("floating point `{}`", escaped_excerpt(n.text));
          break;
        case Resolved::string:
          what = text::describe_string(n.text);
          break;
      }
    }
    return fail(fmt::format("invalid type: {}, expected {}", what, expected));
  }

  bool fail(std::string message) override {
    const Node& n = nodes_[cur_];
    return set_error(std::move(message), n.line, n.column);
  }

 private:
  // Moves the error position as a side effect; read functions call it first so that their errors
  // point at the right node.
  const Node& at(Cursor& c) {
    cur_ = c.as<std::uint32_t>();
    return nodes_[cur_];
  }

  // from_chars does not take a "0x" prefix itself, hence the start at offset 2. The whole text
  // must be used: a tagged `0b12` stops at the '2' and fails. A value too large for the magnitude
  // fails too, which number() then takes up with wide_integer.
  static bool integer(std::string_view t, codec::Integer& out) {
    if (const int base = prefix_base(t); base != 0) {
      out.negative = false;
      const auto r = std::from_chars(t.data() + 2, t.data() + t.size(), out.magnitude, base);
      return r.ec == std::errc() && r.ptr == t.data() + t.size();
    }
    return text::parse_integer(t, out);
  }

  // A decimal float in the form the float parsers take: digits on both sides of the point.
  static std::string normalised(std::string_view t) {
    // "-.5" becomes "-0.5", "5." becomes "5.0", "1.e4" becomes "1.0e4" and "+2.5" becomes "2.5".
    // Callers have already checked the syntax, so nothing is validated here.
    std::string s;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) s += t[i++];
    if (i < t.size() && t[i] == '.') s += '0';
    for (; i < t.size(); ++i) {
      s += t[i];
      if (t[i] == '.' && (i + 1 == t.size() || t[i + 1] == 'e' || t[i + 1] == 'E')) s += '0';
    }
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    return s;
  }

  bool number(Cursor& c, std::string_view expected, double& out) {
    const Node& n = at(c);
    const Resolved r = n.type == Node::Type::scalar ? resolve(n) : Resolved::string;
    if (r == Resolved::integer) {
      codec::Integer i;
      if (!integer(n.text, i)) {
        // Beyond 64 bits: still a number to a float. (Under an explicit tag the text may be
        // no integer at all.)
        if (!wide_integer(n.text, out))
          return fail(
              fmt::format("invalid value: integer `{}`, expected {}", escaped_excerpt(n.text), expected));
        return true;
      }
      // The magnitude is unsigned and held apart from its sign, so the sign is applied after the
      // conversion to double.
      out = i.negative ? -double(i.magnitude) : double(i.magnitude);
      return true;
    }
    if (r != Resolved::floating) return type_error(c, expected);
    const auto u = unsign(n.text);
    if (u == ".inf" || u == ".Inf" || u == ".INF") {
      out = n.text[0] == '-' ? -INFINITY : INFINITY;
      return true;
    }
    if (u == ".nan" || u == ".NaN" || u == ".NAN") {
      out = NAN;
      return true;
    }
    // Keeps tagged text such as `!!float abc` away from the parser below, whose failure is read as
    // infinity with the sign of the text.
    if (!is_decimal_float(n.text)) return not_a_float(expected);
    if (!text::parse_f64(normalised(n.text), out)) out = n.text[0] == '-' ? -INFINITY : INFINITY;
    return true;
  }

  // Only an explicit tag makes a float of text that is none.
  bool not_a_float(std::string_view expected) {
    // Takes no cursor, so `cur_` must still be the node that was being read.
    return fail(fmt::format("invalid value: floating point `{}`, expected {}",
                            escaped_excerpt(nodes_[cur_].text), expected));
  }

  // An integer literal too wide for 64 bits, as the float nearest to it; false when the
  // text is no integer literal.
  static bool wide_integer(std::string_view t, double& out) {
    if (const int base = prefix_base(t); base != 0) {
      const std::string_view digits = t.substr(2);
      if (!is_base_digits(digits, base)) return false;
      out = 0.0;
      // Each digit shifts the value by one place of the base: for the digits "1F" it goes 1, then
      // 1 * 16 + 15 = 31.
      for (char c : digits) out = out * double(base) + double(text::hex_digit(c));
      return true;
    }
    if (!is_digits(unsign(t))) return false;
    if (!text::parse_f64(normalised(t), out)) out = t[0] == '-' ? -INFINITY : INFINITY;
    return true;
  }

  // A reference to the parser's vector, which has to outlive this object.
  const std::vector<Node>& nodes_;
  std::uint32_t cur_ = 0;
};

}  // namespace

// Owns the parser and with it the nodes, so string views handed out by read_string stay valid
// after run() returns, until the Document is destroyed.
struct detail::Document::Impl {
  explicit Impl(std::string_view t, const ReadOptions& o) : parser(t, o) {}
  Parser parser;
  std::string message;
  std::uint32_t line = 0, column = 0;
};

detail::Document::Document(std::string_view text, const ReadOptions& options)
    : impl_(std::make_unique<Impl>(text, options)) {}
detail::Document::~Document() = default;

// Parses, then hands `fn` a cursor on the root. If either step fails, its message and position are
// copied for error() to use, since the NodeSource is gone once this returns. Meant for one call
// per Document: the parser and its nodes are not reset in between.
bool detail::Document::run(codec::FnRef<bool(codec::Source&, codec::Cursor&)> fn) {
  Impl& d = *impl_;
  Parser& p = d.parser;
  if (!p.parse()) {
    d.message = p.message;
    d.line = p.line;
    d.column = p.column;
    return false;
  }
  // No document, or a document holding nothing, reads as an empty mapping.
  if (p.root < 0 ||
      (p.nodes[std::size_t(p.root)].type == Node::Type::scalar && p.nodes[std::size_t(p.root)].plain &&
       p.nodes[std::size_t(p.root)].tag == Tag::none && p.nodes[std::size_t(p.root)].text.empty())) {
    Node empty;
    empty.type = Node::Type::mapping;
    empty.line = 1;
    empty.column = 1;
    empty.done = true;
    p.nodes.push_back(std::move(empty));
    p.root = int(p.nodes.size() - 1);
  }
  NodeSource s(p.nodes);
  Cursor c;
  NodeSource::point(c, std::uint32_t(p.root));
  if (!fn(s, c)) {
    d.message = s.error_message();
    d.line = s.error_line();
    d.column = s.error_column();
    return false;
  }
  return true;
}

Error detail::Document::error() const {
  if (impl_->line == 0) return Error(impl_->message, ErrorKind::InvalidData);
  return Error(fmt::format("{} at line {} column {}", impl_->message, impl_->line, impl_->column),
               ErrorKind::InvalidData);
}

}  // namespace support::yaml
