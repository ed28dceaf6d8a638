#include <functional>

#include <fmt/format.h>

#include "app/uml/attr.h"
#include "app/uml/element.h"
#include "app/uml/lexer.h"
#include "app/uml/uml.h"

namespace tarvo::uml {
namespace {

using support::fail;
using support::failf;
using support::Result;

bool is(const Lexed& l, TokenKind kind) { return l && *l && (*l)->kind == kind; }

class Parser {
 public:
  Parser(std::string_view text, ElementFactory& factory) : tokens_(text), factory_(factory) {}

  Result<Uml> run() {
    while (TRY(next_statement())) {
    }
    return Uml::create(std::move(statements_), std::move(globals_));
  }

 private:
  using Parsed = std::variant<UmlStatement, UmlGlobal>;

  // Appends the next statement or global; false at the end of the input. Each "#>if-no-v2"
  // drops one further statement; a run of them is counted rather than recursed, so a long
  // run cannot exhaust the stack.
  Result<bool> next_statement() {
    std::size_t skip = 0;
    while (true) {
      Lexed lexed = tokens_.next();
      if (!lexed) return false;
      if (!*lexed) return std::unexpected(std::move(*lexed).error());
      Token& tok = **lexed;
      if (tok.kind == TokenKind::IfNoV2) {
        ++skip;
        continue;
      }
      Parsed p = TRY(parse_one(tok));
      if (skip > 0) {
        --skip;
        continue;
      }
      if (auto* st = std::get_if<UmlStatement>(&p)) {
        statements_.push_back(std::move(*st));
      } else {
        globals_.push_back(std::move(std::get<UmlGlobal>(p)));
      }
      return true;
    }
  }

  Result<Parsed> parse_one(const Token& tok) {
    switch (tok.kind) {
      case TokenKind::Global: {
        std::string name = TRY(variable_name());
        TRY(expect_token(tokens_, Token::of(TokenKind::Assign)));
        const Lexed& next = tokens_.peek();
        if (is(next, TokenKind::Ident) && (*next)->text == "@btn") {
          tokens_.drop();
          return Parsed(UmlGlobal{std::move(name), UmlExpr::button()});
        }
        UmlExpr value = TRY(parse_expr(tokens_));
        return Parsed(UmlGlobal{std::move(name), std::move(value)});
      }
      case TokenKind::If:
      case TokenKind::ElseIf: {
        UmlStatement st;
        st.kind = tok.kind == TokenKind::If ? UmlStatement::Kind::If : UmlStatement::Kind::ElseIf;
        st.condition = TRY(parse_expr(tokens_));
        return Parsed(std::move(st));
      }
      case TokenKind::Else:
      case TokenKind::EndIf: {
        UmlStatement st;
        st.kind = tok.kind == TokenKind::Else ? UmlStatement::Kind::Else : UmlStatement::Kind::EndIf;
        return Parsed(std::move(st));
      }
      case TokenKind::Ident: {
        UmlStatement st;
        st.kind = UmlStatement::Kind::Element;
        st.element = TRY(parse_element(tok.text));
        return Parsed(std::move(st));
      }
      default:
        return fail("expected element");
    }
  }

  Result<std::string> variable_name() {
    Lexed l = tokens_.next();
    if (!is(l, TokenKind::Ident)) return fail("expected variable name");
    return std::string((*l)->text);
  }

  Result<std::unique_ptr<UmlElement>> parse_element(std::string_view tag) {
    if (tag == "r") return factory_.rect(TRY(read_rect_config(TRY(attributes()))));
    if (tag == "p") {
      TextConfig config = TRY(read_text_config(TRY(attributes())));
      Lexed l = tokens_.next();
      if (!is(l, TokenKind::Text)) return fail("expected text");
      return factory_.text(std::string((*l)->text), std::move(config));
    }
    if (tag == "img") return factory_.image(TRY(read_image_config(TRY(attributes()))));
    if (tag == "col") return factory_.collection(TRY(read_collection_config(TRY(attributes()))));
    if (tag == "btn") return factory_.button(TRY(read_button_config(TRY(attributes()))));
    if (tag == "let") {
      std::string name = TRY(variable_name());
      TRY(expect_token(tokens_, Token::of(TokenKind::Assign)));
      return std::unique_ptr<UmlElement>(std::make_unique<UmlLet>(std::move(name), TRY(parse_expr(tokens_))));
    }
    if (tag == "#>tr") {
      return std::unique_ptr<UmlElement>(
          std::make_unique<UmlTranslate>(TRY(read_translation_config(TRY(attributes())))));
    }
    if (tag == "#>rot") {
      return std::unique_ptr<UmlElement>(
          std::make_unique<UmlRotate>(TRY(read_rotation_config(TRY(attributes())))));
    }
    if (tag == "#>mat") {
      return std::unique_ptr<UmlElement>(
          std::make_unique<UmlMatrix>(TRY(read_mat_config(TRY(attributes())))));
    }
    if (tag == "#>alpha") {
      return std::unique_ptr<UmlElement>(
          std::make_unique<UmlAlpha>(TRY(read_alpha_config(TRY(attributes())))));
    }
    if (tag == "#>pop") return std::unique_ptr<UmlElement>(std::make_unique<UmlPop>());
    return failf("unknown element type: {}", tag);
  }

  // The attribute list in parentheses, or an empty map when none follows the tag. One map
  // serves every element in turn, so its storage is reused.
  Result<std::reference_wrapper<AttrMap>> attributes() {
    AttrMap& map = attrs_;
    map.clear();
    if (!is(tokens_.peek(), TokenKind::LBrace)) return std::ref(map);
    tokens_.drop();
    while (true) {
      Lexed name = tokens_.next();
      if (!is(name, TokenKind::Ident)) return fail("expected attribute name");
      TRY(expect_token(tokens_, Token::of(TokenKind::Colon)));
      const Lexed& peek = tokens_.peek();
      if (is(peek, TokenKind::Quoted)) {
        Lexed v = tokens_.next();
        map.set((*name)->text, std::string((*v)->text));
      } else if (is(peek, TokenKind::Bool)) {
        bool b = (*peek)->boolean;
        tokens_.drop();
        map.set((*name)->text, b);
      } else {
        // An expression value is kept as its canonical text, which text fields read;
        // expression fields take the tree itself.
        map.set((*name)->text, TRY(parse_expr(tokens_)));
      }
      Lexed sep = tokens_.next();
      if (!sep) return fail("expected brace or comma, got end of input");
      if (!*sep) return fail("expected brace or comma, got invalid character");
      if ((*sep)->kind == TokenKind::Comma) continue;
      if ((*sep)->kind == TokenKind::RBrace) return std::ref(map);
      return failf("expected brace or comma, got {}", debug_form(**sep));
    }
  }

  TokenStream tokens_;
  ElementFactory& factory_;
  AttrMap attrs_;
  std::vector<UmlStatement> statements_;
  std::vector<UmlGlobal> globals_;
};

}  // namespace

Result<Uml> Uml::parse(std::string_view text, ElementFactory& factory) { return Parser(text, factory).run(); }

}  // namespace tarvo::uml
