/*
 * Turns catalog text into patterns, and patterns back into text. The parser is a recursive descent
 * with one read position: messages hold patterns, patterns hold placeables, and a select's
 * variants hold patterns again. The first fault ends the whole parse. A Bundle then stores the
 * patterns by identifier and formats them by walking their elements and following message
 * references within itself. Formatting has no failure result: what cannot be resolved is reported
 * in the error list, and a marker or the default variant stands in the output.
 */
#include "support/utf8.h"
#include "l10n/fluent.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include <fmt/format.h>

namespace l10n {
namespace {

bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

using support::append_utf8;

using support::Result;

// s_ is a view, so the text must outlive the parser; the patterns it returns own copies of their
// strings. p_ is the offset of the next unread byte and stays within 0 to s_.size().
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Every branch that continues leaves p_ at a line end, at the start of a line or at the end of
  // the text. The character tested here is therefore the first of its line, which is what lets '#'
  // and '-' be judged by that character alone.
  Result<Resource> resource() {
    Resource res;
    while (!eof()) {
      char c = s_[p_];
      if (at_line_end()) {
        skip_line_end();
      } else if (c == ' ') {
        std::size_t start = p_;
        skip_inline_blank();
        if (!eof() && !at_line_end()) return fail_at(start, "unexpected indented text");
      } else if (c == '#') {
        while (!eof() && !at_line_end()) ++p_;
      } else if (c == '-') {
        return fail("terms are not supported");
      } else if (is_ident_start(c)) {
        std::size_t start = p_;
        auto entry = TRY(message());
        // Bundle's emplace would silently keep the first of two equal identifiers, so the
        // duplicate has to be refused here. The fault is placed at start because p_ already stands
        // after the value, possibly several lines further down.
        for (const auto& [id, _] : res.messages) {
          if (id == entry.first) return fail_at(start, fmt::format("message {} is defined twice", id));
        }
        res.messages.push_back(std::move(entry));
      } else {
        return fail("expected a message identifier");
      }
    }
    return res;
  }

  std::size_t line_of(std::size_t pos) const {
    return 1 + static_cast<std::size_t>(std::count(s_.begin(), s_.begin() + std::min(pos, s_.size()), '\n'));
  }

 private:
  // A fault of the text: "line <n>: <what>", with the line and the reason as a CatalogError
  // for callers that name the catalog themselves.
  std::unexpected<support::Error> fail_at(std::size_t pos, std::string what) const {
    CatalogError error{line_of(pos), std::move(what)};
    support::Error out(fmt::format("line {}: {}", error.line, error.what), support::ErrorKind::InvalidData);
    return std::unexpected(std::move(out).attach(std::move(error)));
  }
  std::unexpected<support::Error> fail(std::string what) const { return fail_at(p_, std::move(what)); }

  bool eof() const { return p_ >= s_.size(); }
  bool at_line_end(std::size_t q) const {
    // "\r\n" is one line end, recognised at its '\r'. A '\r' without '\n' after it is ordinary
    // text.
    return q < s_.size() && (s_[q] == '\n' || (s_[q] == '\r' && q + 1 < s_.size() && s_[q + 1] == '\n'));
  }
  bool at_line_end() const { return at_line_end(p_); }
  // Requires at_line_end(q): it reads s_[q] unchecked and takes any '\r' for the first half of
  // "\r\n".
  std::size_t after_line_end(std::size_t q) const { return q + (s_[q] == '\r' ? 2 : 1); }
  void skip_line_end() { p_ = after_line_end(p_); }
  void skip_inline_blank() {
    while (!eof() && s_[p_] == ' ') ++p_;
  }
  void skip_blank() {
    while (!eof() && (s_[p_] == ' ' || at_line_end())) {
      if (s_[p_] == ' ') {
        ++p_;
      } else {
        skip_line_end();
      }
    }
  }
  Result<void> expect(char c, const char* what) {
    // On a mismatch p_ does not move, so the error carries the line of the unexpected character.
    if (eof() || s_[p_] != c) return fail(what);
    ++p_;
    return {};
  }

  Result<std::string> identifier() {
    std::size_t start = p_;
    if (eof() || !is_ident_start(s_[p_])) return fail("expected an identifier");
    while (!eof() && is_ident_char(s_[p_])) ++p_;
    return std::string(s_.substr(start, p_ - start));
  }

  Result<std::pair<std::string, Pattern>> message() {
    std::size_t start = p_;
    std::string id = TRY(identifier());
    skip_inline_blank();
    TRY(expect('=', "expected '=' after the message identifier"));
    skip_inline_blank();
    bool had_value = false;
    Pattern value = TRY(pattern(had_value));
    // pattern() stops at '}' because inside a select that closes the placeable. At message level
    // no brace is open.
    if (!eof() && s_[p_] == '}') return fail("unbalanced '}'");
    // Whatever indented line follows the value is not part of our subset.
    std::size_t q = p_;
    // Looks ahead with q and w only. p_ stays at the line end, from where resource() carries on.
    while (at_line_end(q)) {
      q = after_line_end(q);
      std::size_t w = q;
      while (w < s_.size() && s_[w] == ' ') ++w;
      if (w == q || w >= s_.size()) break;
      if (at_line_end(w)) {
        q = w;
        continue;
      }
      if (s_[w] == '.') return fail_at(w, "attributes are not supported");
      return fail_at(w, fmt::format("unexpected '{}'", s_[w]));
    }
    if (!had_value) return fail_at(start, fmt::format("message {} has no value", id));
    return std::pair{std::move(id), std::move(value)};
  }

  // A piece of a pattern before continuation lines are dedented.
  struct Piece {
    enum Kind { Text, Indent, Placeable } kind;
    std::string text;
    std::size_t width = 0;
    std::size_t newlines = 0;
    Element element;
  };

  // Stops before a line end whose next line does not continue the pattern, and at '}'.
  Result<Pattern> pattern(bool& had_value) {
    std::vector<Piece> pieces;
    had_value = false;
    while (!eof()) {
      char c = s_[p_];
      if (c == '{') {
        ++p_;
        auto value = TRY(placeable());
        pieces.push_back(Piece{Piece::Placeable, {}, 0, 0, std::move(value)});
        had_value = true;
      } else if (c == '}') {
        break;
      } else if (at_line_end()) {
        // The lookahead runs on q and w and moves p_ only once the next line is known to continue
        // the pattern. Otherwise p_ stays at the line end, where message() and placeable() expect
        // it.
        std::size_t q = after_line_end(p_);
        std::size_t newlines = 1;
        std::size_t w = 0;
        bool more = false;
        while (q < s_.size()) {
          w = 0;
          while (q + w < s_.size() && s_[q + w] == ' ') ++w;
          // Blank lines inside a value are kept as line breaks: "a", an empty line and "  b" give
          // one Indent piece with newlines 2 and width 2. If no continuation follows, the count is
          // discarded.
          if (at_line_end(q + w)) {
            ++newlines;
            q = after_line_end(q + w);
            continue;
          }
          char first = q + w < s_.size() ? s_[q + w] : '\0';
          // A line without indentation starts a new entry. '[' and '*' start a variant, '}' closes
          // a select and '.' would be an attribute, so a continuation line can begin with one of
          // these only through a string literal such as { "[" }.
          more = w > 0 && first != '\0' && first != '[' && first != '*' && first != '.' && first != '}';
          break;
        }
        if (!more) break;
        pieces.push_back(Piece{Piece::Indent, {}, w, newlines, {}});
        p_ = q + w;
      } else {
        std::size_t start = p_;
        while (!eof() && s_[p_] != '{' && s_[p_] != '}' && !at_line_end()) ++p_;
        pieces.push_back(Piece{Piece::Text, std::string(s_.substr(start, p_ - start)), 0, 0, {}});
        had_value = true;
      }
    }
    return assemble(pieces);
  }

  // Removes the indentation shared by the continuation lines: with widths 4 and 6, common is 4 and
  // the second line keeps two spaces. Variants are assembled by their own pattern() call, so their
  // indentation does not affect the message around them.
  static Pattern assemble(std::vector<Piece>& pieces) {
    // Stays SIZE_MAX when there is no Indent piece. It is subtracted only from Indent widths,
    // which are never smaller than it, so the subtraction cannot wrap.
    std::size_t common = SIZE_MAX;
    for (const auto& piece : pieces) {
      if (piece.kind == Piece::Indent) common = std::min(common, piece.width);
    }
    Pattern out;
    std::string text;
    bool first = true;
    auto flush = [&] {
      if (!text.empty()) out.elements.emplace_back(std::move(text));
      // A moved-from string has an unspecified value, so it is cleared before text is gathered
      // again.
      text.clear();
    };
    for (auto& piece : pieces) {
      switch (piece.kind) {
        case Piece::Indent:
          // A value that begins on the line below its '=' or variant key starts with an Indent
          // piece, which must not put a line break in front of the text.
          if (!first) text.append(piece.newlines, '\n');
          text.append(piece.width - common, ' ');
          break;
        case Piece::Text:
          text += piece.text;
          break;
        case Piece::Placeable:
          if (auto* literal = std::get_if<std::string>(&piece.element)) {
            // Joining literals to their neighbours keeps a value such as "a{ "{" }b" a single
            // text, so it still counts as plain.
            text += *literal;
          } else {
            flush();
            out.elements.push_back(std::move(piece.element));
          }
          break;
      }
      first = false;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    flush();
    // Reached when the value is only blanks or empty literals. The pattern is then plain with an
    // empty text.
    if (out.elements.empty()) {
      out.plain = true;
    } else if (out.elements.size() == 1 && std::holds_alternative<std::string>(out.elements[0])) {
      out.plain = true;
      out.text = std::move(std::get<std::string>(out.elements[0]));
      // A plain pattern keeps its value in text alone, so code that walks elements must test plain
      // first, as format_into does.
      out.elements.clear();
    }
    return out;
  }

  // After '{'.
  Result<Element> placeable() {
    // Blanks here include line ends, so a placeable may spread over several lines.
    skip_blank();
    Element expr = TRY(inline_expression());
    skip_blank();
    // p_ never exceeds the size, so substr does not throw; near the end it returns a shorter view
    // that does not match.
    if (s_.substr(p_, 2) == "->") {
      auto* var = std::get_if<VariableRef>(&expr);
      if (var == nullptr) return fail("a selector must be a variable");
      p_ += 2;
      Select select{var->name, {}, 0};
      bool has_default = false;
      skip_blank();
      while (!eof() && s_[p_] != '}') {
        bool is_default = false;
        if (s_[p_] == '*') {
          if (has_default) return fail("a select has more than one default variant");
          is_default = has_default = true;
          ++p_;
        }
        TRY(expect('[', "expected a variant '['"));
        skip_inline_blank();
        std::string key = TRY(variant_key());
        skip_inline_blank();
        TRY(expect(']', "expected ']' after the variant key"));
        for (const auto& v : select.variants) {
          if (v.key == key) return fail(fmt::format("variant [{}] appears twice", key));
        }
        // Only spaces are skipped: a line end after the key belongs to pattern(), which accepts a
        // value starting on the next line.
        skip_inline_blank();
        bool had_value = false;
        Pattern value = TRY(pattern(had_value));
        if (!had_value) return fail(fmt::format("variant [{}] has no value", key));
        // The size before the push is the index this variant is about to get.
        if (is_default) select.default_index = select.variants.size();
        select.variants.push_back(Variant{std::move(key), std::move(value)});
        skip_blank();
      }
      if (!has_default) return fail("a select needs a default variant *[...]");
      expr = std::move(select);
    }
    TRY(expect('}', "expected '}'"));
    return expr;
  }

  // The key is kept as written and later compared as text. A number 1.0 is formatted as "1", so it
  // selects [1] and not [1.0].
  Result<std::string> variant_key() {
    std::size_t start = p_;
    if (!eof() && is_ident_start(s_[p_])) return identifier();
    if (!eof() && s_[p_] == '-') ++p_;
    if (eof() || !is_digit(s_[p_])) return fail("expected a variant key");
    while (!eof() && is_digit(s_[p_])) ++p_;
    if (!eof() && s_[p_] == '.') {
      ++p_;
      if (eof() || !is_digit(s_[p_])) return fail("expected a variant key");
      while (!eof() && is_digit(s_[p_])) ++p_;
    }
    return std::string(s_.substr(start, p_ - start));
  }

  Result<Element> inline_expression() {
    if (eof()) return fail("expected an expression");
    char c = s_[p_];
    if (c == '"') return Element(TRY(string_literal()));
    if (c == '$') {
      ++p_;
      auto name = TRY(identifier());
      return VariableRef{std::move(name)};
    }
    if (c == '{') {
      ++p_;
      // The inner call consumes the inner '}', and the outer placeable() then expects its own.
      return placeable();
    }
    if (c == '-' && p_ + 1 < s_.size() && is_ident_start(s_[p_ + 1])) return fail("terms are not supported");
    if (c == '-' || is_digit(c)) return fail("number literals are not supported");
    if (is_ident_start(c)) {
      std::string id = TRY(identifier());
      if (!eof() && s_[p_] == '.') return fail("attributes are not supported");
      if (!eof() && s_[p_] == '(') return fail("functions are not supported");
      return MessageRef{std::move(id)};
    }
    return fail("expected an expression");
  }

  Result<std::string> string_literal() {
    ++p_;  // opening quote
    std::string out;
    while (true) {
      // A literal must close on its own line, so a forgotten quote is reported there instead of
      // swallowing the messages below.
      if (eof() || at_line_end()) return fail("unterminated string literal");
      char c = s_[p_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (eof()) return fail("unterminated string literal");
      char e = s_[p_++];
      if (e == '"' || e == '\\') {
        out += e;
      } else if (e == 'u' || e == 'U') {
        std::size_t digits = e == 'u' ? 4 : 6;
        std::uint32_t cp = 0;
        for (std::size_t i = 0; i < digits; ++i) {
          // At the end of the text the '\0' is no hex digit, so a cut-off escape is refused
          // without reading past the view.
          char h = eof() ? '\0' : s_[p_];
          int v = is_digit(h)              ? h - '0'
                  : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                  : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                           : -1;
          if (v < 0) return fail("invalid unicode escape");
          cp = cp * 16 + static_cast<std::uint32_t>(v);
          ++p_;
        }
        // Surrogates and values above 0x10FFFF are not characters that UTF-8 can encode.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail("invalid unicode escape");
        append_utf8(out, cp);
      } else {
        return fail(fmt::format("unknown escape \\{}", e));
      }
    }
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

}  // namespace

Result<Resource> parse_resource(std::string_view text) { return Parser(text).resource(); }

L10nArgs& L10nArgs::set(std::string_view name, std::string value) {
  return set_value(name, ArgValue(std::move(value)));
}

L10nArgs& L10nArgs::set_value(std::string_view name, ArgValue value) {
  for (auto& [n, v] : values_) {
    if (n == name) {
      v = std::move(value);
      return *this;
    }
  }
  values_.emplace_back(std::string(name), std::move(value));
  return *this;
}

// The pointer leads into values_, so a later set() may invalidate it or change what it points to.
const ArgValue* L10nArgs::get(std::string_view name) const {
  for (const auto& [n, v] : values_) {
    if (n == name) return &v;
  }
  return nullptr;
}

namespace {

void append_value(std::string& out, const ArgValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) {
    out += *s;
  } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
    fmt::format_to(std::back_inserter(out), "{}", *i);
  } else {
    double d = std::get<double>(value);
    // Whole doubles print without a fraction, 3.0 as "3" and 2.5 as "2.5". The bound is 2^53, up
    // to which a double holds every integer exactly; it also keeps the cast within int64 range.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) {
      fmt::format_to(std::back_inserter(out), "{}", static_cast<std::int64_t>(d));
    } else {
      fmt::format_to(std::back_inserter(out), "{}", d);
    }
  }
}

}  // namespace

std::string format_number(const ArgValue& value) {
  std::string out;
  append_value(out, value);
  return out;
}

Bundle::Bundle(Resource resource) {
  messages_.reserve(resource.messages.size());
  for (auto& [id, pattern] : resource.messages) messages_.emplace(std::move(id), std::move(pattern));
}

// The transparent hash allows a lookup by view without building a string. The map's nodes do not
// move, so the pointer stays valid as long as the bundle lives unchanged.
const Pattern* Bundle::find(std::string_view id) const {
  auto it = messages_.find(id);
  return it == messages_.end() ? nullptr : &it->second;
}

void Bundle::format(const Pattern& pattern, const L10nArgs* args, std::string& out,
                    std::vector<std::string>& errors) const {
  // The message itself is the outermost frame, so a reference straight back to it is already a
  // cycle.
  ActiveFrame top{&pattern, nullptr};
  format_into(pattern, args, out, errors, top);
}

void Bundle::format_into(const Pattern& pattern, const L10nArgs* args, std::string& out,
                         std::vector<std::string>& errors, const ActiveFrame& active) const {
  if (pattern.plain) {
    out += pattern.text;
    return;
  }
  for (const auto& element : pattern.elements) {
    if (const auto* text = std::get_if<std::string>(&element)) {
      out += *text;
    } else if (const auto* var = std::get_if<VariableRef>(&element)) {
      const ArgValue* value = args != nullptr ? args->get(var->name) : nullptr;
      if (value == nullptr) {
        errors.push_back(fmt::format("unknown variable: ${}", var->name));
        // Doubled braces are fmt's escape for single ones: for the name user this writes
        // "{$user}".
        out += fmt::format("{{${}}}", var->name);
      } else {
        append_value(out, *value);
      }
    } else if (const auto* ref = std::get_if<MessageRef>(&element)) {
      const Pattern* target = find(ref->id);
      if (target == nullptr) {
        errors.push_back(fmt::format("unknown message: {}", ref->id));
        out += fmt::format("{{{}}}", ref->id);
      } else if (active.contains(target)) {
        errors.push_back(fmt::format("cyclic reference: {}", ref->id));
        out += fmt::format("{{{}}}", ref->id);
      } else {
        // Frames live on the call stack and link outwards, so tracking the active messages needs
        // no allocation.
        ActiveFrame frame{target, &active};
        format_into(*target, args, out, errors, frame);
      }
    } else {
      const auto& select = std::get<Select>(element);
      // The parser accepts no select without a default, so this index is valid even when there is
      // no argument.
      const Variant* chosen = &select.variants[select.default_index];
      const ArgValue* value = args != nullptr ? args->get(select.variable) : nullptr;
      if (value == nullptr) {
        errors.push_back(fmt::format("unknown variable: ${}", select.variable));
      } else {
        const auto* text = std::get_if<std::string>(value);
        // Must outlive key, which views it when the argument is a number.
        std::string number = text != nullptr ? std::string() : format_number(*value);
        std::string_view key = text != nullptr ? std::string_view(*text) : std::string_view(number);
        for (const auto& v : select.variants) {
          // Keys are unique within a select, so at most one variant matches; without a match the
          // default remains, and no error is reported.
          if (v.key == key) chosen = &v;
        }
      }
      // A variant is part of the message being formatted, so it gets no frame of its own; a
      // reference inside it back to that message is still caught.
      format_into(chosen->value, args, out, errors, active);
    }
  }
}

}  // namespace l10n
