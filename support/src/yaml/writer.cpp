#include <cmath>

#include <fmt/format.h>

#include "support/codec/text.h"
#include "support/utf8.h"
#include "support/yaml/write.h"
#include "yaml/scalar.h"

namespace support::yaml {

namespace text = codec::text;

struct YamlSink::Node {
  enum class Type { scalar, sequence, mapping } type = Type::scalar;
  std::string scalar;             // already in its written form, or the raw text of a literal block
  std::vector<std::string> keys;  // a mapping's keys, one per item
  std::vector<Node> items;
  bool block = false;  // `scalar` is written as a literal block
};

namespace {

// Decodes one UTF-8 sequence of text already checked; returns its length.
std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& cp) {
  if (const auto scalar = support::decode_utf8_at(s, i)) {
    cp = scalar->value;
    return scalar->length;
  }
  cp = 0xFFFD;
  return 1;
}

// Characters that YAML does not allow to stand unescaped.
bool printable(std::uint32_t cp) {
  if (cp == 0x09 || cp == 0x0A) return false;  // kept out of plain text; escaped when quoted
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp >= 0x80 && cp <= 0x9F) return false;
  if (cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) return false;
  return true;
}

std::string double_quoted(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp;
    const std::size_t len = decode(s, i, cp);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (printable(cp))
          out.append(s.substr(i, len));
        else if (cp <= 0xFF)
          out += fmt::format("\\x{:02x}", cp);
        else
          out += fmt::format("\\u{:04x}", cp);
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string scalar_text(std::string_view s) { return plain_safe(s) ? std::string(s) : double_quoted(s); }

// Whether a text with line breaks can stand as a literal block and read back as itself:
// only printable characters and tabs between the breaks, no carriage return (a reader
// folds it into a line feed), and something on at least one line.
bool literal_safe(std::string_view s) {
  if (s.find('\n') == std::string_view::npos) return false;
  bool content = false;
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp;
    const std::size_t len = decode(s, i, cp);
    if (cp != '\n' && cp != '\t' && !printable(cp)) return false;
    content = content || cp != '\n';
    i += len;
  }
  return content;
}

// "|" with an indentation indicator when the first line starts with white space or is
// empty (the reader could not tell the indentation otherwise), and the chomping indicator
// that keeps exactly the trailing line breaks of the text; then each line at `indent`.
void literal_block(std::string& out, std::string_view s, std::size_t indent) {
  std::size_t trailing = 0;
  while (trailing < s.size() && s[s.size() - 1 - trailing] == '\n') ++trailing;
  out += '|';
  if (s.front() == ' ' || s.front() == '\t' || s.front() == '\n') out += '2';
  out += trailing == 0 ? "-" : trailing == 1 ? "" : "+";
  out += '\n';
  const std::string_view body = s.substr(0, s.size() - trailing);
  for (std::size_t pos = 0;;) {
    const std::size_t end = std::min(body.find('\n', pos), body.size());
    const std::string_view line = body.substr(pos, end - pos);
    if (!line.empty()) out.append(indent, ' ').append(line);
    out += '\n';
    if (end == body.size()) break;
    pos = end + 1;
  }
  // Kept breaks beyond the last line's own.
  for (std::size_t i = 1; i < trailing; ++i) out += '\n';
}

void render(std::string& out, const YamlSink::Node& n, std::size_t indent, bool inline_first);

// A value after "key:" or "- ".
void render_value(std::string& out, const YamlSink::Node& v, std::size_t indent, bool after_dash) {
  using T = YamlSink::Node::Type;
  if (v.type == T::scalar && v.block) {
    out += ' ';
    // The block's lines go two columns in from the collection that holds it, which is
    // what the indentation indicator 2 says.
    literal_block(out, v.scalar, indent);
  } else if (v.type == T::scalar) {
    out += ' ';
    out += v.scalar;
    out += '\n';
  } else if (v.type == T::mapping && v.items.empty()) {
    out += " {}\n";
  } else if (v.type == T::sequence && v.items.empty()) {
    out += " []\n";
  } else if (after_dash) {
    out += ' ';
    render(out, v, indent, true);
  } else {
    out += '\n';
    render(out, v, indent, false);
  }
}

// A block container whose lines start at indent; with inline_first its first line follows
// text already on the current line (a "- " of the enclosing sequence).
void render(std::string& out, const YamlSink::Node& n, std::size_t indent, bool inline_first) {
  using T = YamlSink::Node::Type;
  bool first = true;
  auto start_line = [&] {
    if (!(first && inline_first)) out.append(indent, ' ');
    first = false;
  };
  if (n.type == T::mapping) {
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      start_line();
      out += scalar_text(n.keys[i]);
      out += ':';
      render_value(out, n.items[i], indent + 2, false);
    }
  } else {
    for (const auto& item : n.items) {
      start_line();
      out += '-';
      render_value(out, item, indent + 2, true);
    }
  }
}

}  // namespace

bool plain_safe(std::string_view s) {
  if (s.empty()) return false;
  static constexpr std::string_view leading = "-?:,[]{}#&*!|>'\"%@` .+0123456789=<~";
  if (leading.find(s.front()) != std::string_view::npos) return false;
  if (s.back() == ' ' || s.back() == ':') return false;
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) return false;
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp;
    const std::size_t len = decode(s, i, cp);
    if (!printable(cp) || cp == ',' || cp == '[' || cp == ']' || cp == '{' || cp == '}') return false;
    i += len;
  }
  if (resolve_plain(s) != Resolved::string) return false;
  // Words that older YAML readers take for booleans.
  static constexpr std::string_view words[] = {"y",  "Y",  "yes", "Yes", "YES", "n",   "N",   "no",
                                               "No", "NO", "on",  "On",  "ON",  "off", "Off", "OFF"};
  for (auto w : words)
    if (s == w) return false;
  return true;
}

YamlSink::YamlSink() = default;
YamlSink::~YamlSink() = default;

void YamlSink::add(Node node) {
  if (open_.empty()) {
    root_ = std::make_unique<Node>(std::move(node));
    if (root_->type != Node::Type::scalar) open_.push_back(root_.get());
    return;
  }
  Node& parent = *open_.back();
  if (parent.type == Node::Type::mapping) parent.keys.push_back(std::move(pending_key_));
  parent.items.push_back(std::move(node));
  Node* placed = &parent.items.back();
  if (placed->type != Node::Type::scalar) open_.push_back(placed);
}

void YamlSink::null() { add({Node::Type::scalar, "null", {}, {}}); }
void YamlSink::boolean(bool b) { add({Node::Type::scalar, b ? "true" : "false", {}, {}}); }
void YamlSink::integer(std::int64_t i) { add({Node::Type::scalar, std::to_string(i), {}, {}}); }
void YamlSink::uinteger(std::uint64_t u) { add({Node::Type::scalar, std::to_string(u), {}, {}}); }

static std::string float_text(double d, bool single) {
  if (std::isnan(d)) return ".nan";
  if (std::isinf(d)) return d < 0 ? "-.inf" : ".inf";
  std::string t;
  text::append_float(t, d, single);
  return t;
}

void YamlSink::f32(float f) { add({Node::Type::scalar, float_text(f, true), {}, {}}); }
void YamlSink::f64(double d) { add({Node::Type::scalar, float_text(d, false), {}, {}}); }
void YamlSink::number_text(std::string_view t) { add({Node::Type::scalar, std::string(t), {}, {}}); }

void YamlSink::string(std::string_view s) {
  if (text::invalid_utf8_at(s) != text::npos) return fail("cannot write a string that is not valid UTF-8");
  if (literal_safe(s))
    add({Node::Type::scalar, std::string(s), {}, {}, true});
  else
    add({Node::Type::scalar, scalar_text(s), {}, {}});
}

void YamlSink::begin_object(std::size_t) { add({Node::Type::mapping, {}, {}, {}}); }
void YamlSink::key(std::string_view k) {
  if (text::invalid_utf8_at(k) != text::npos) return fail("cannot write a key that is not valid UTF-8");
  pending_key_.assign(k);
}
void YamlSink::end_object() { open_.pop_back(); }
void YamlSink::begin_array(std::size_t) { add({Node::Type::sequence, {}, {}, {}}); }
void YamlSink::end_array() { open_.pop_back(); }

std::string YamlSink::finish() {
  std::string out;
  if (!root_) return out;
  const Node& r = *root_;
  if (r.type == Node::Type::scalar) {
    out = (r.block ? double_quoted(r.scalar) : r.scalar) + "\n";
  } else if (r.type == Node::Type::mapping && r.items.empty()) {
    out = "{}\n";
  } else if (r.type == Node::Type::sequence && r.items.empty()) {
    out = "[]\n";
  } else {
    render(out, r, 0, false);
  }
  return out;
}

}  // namespace support::yaml
