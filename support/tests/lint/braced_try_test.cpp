// g++ 12 does not destroy the members a braced initialiser has already built when a
// statement expression inside it returns: `Line{std::string(...), TRY(read())}` leaks the
// string on every failed read. A TRY-style early return (any macro named TRY or ending in
// _TRY) therefore never stands inside a braced initialiser list; the value is taken into a
// local first. This test scans the tree's C++ sources for the shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Blanks comments, string and character literals and preprocessor lines (macro bodies may
// open statement expressions with `({`), keeping newlines so line numbers stay right.
std::string code_only(std::string_view in) {
  std::string out(in);
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  std::size_t i = 0;
  bool line_start = true;
  while (i < in.size()) {
    char c = in[i];
    if (line_start && c == '#') {
      std::size_t j = i;
      while (j < in.size() && !(in[j] == '\n' && in[j - 1] != '\\')) ++j;
      blank(i, j);
      i = j;
      continue;
    }
    if (c == '\n') {
      line_start = true;
      ++i;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) line_start = false;
    if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
      std::size_t j = in.find('\n', i);
      if (j == std::string_view::npos) j = in.size();
      blank(i, j);
      i = j;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      std::size_t j = in.find("*/", i + 2);
      j = j == std::string_view::npos ? in.size() : j + 2;
      blank(i, j);
      i = j;
    } else if (c == 'R' && i + 1 < in.size() && in[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(in[i - 1])) || in[i - 1] == '_'))) {
      std::size_t open = in.find('(', i);
      std::string close = ")" + std::string(in.substr(i + 2, open - i - 2)) + "\"";
      std::size_t j = open == std::string_view::npos ? in.size() : in.find(close, open);
      j = j == std::string_view::npos ? in.size() : j + close.size();
      blank(i, j);
      i = j;
    } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(in[i - 1]))))) {
      // A quote after a hex digit is a digit separator (1'000), not a character literal.
      std::size_t j = i + 1;
      while (j < in.size() && in[j] != c && in[j] != '\n') j += in[j] == '\\' ? 2 : 1;
      blank(i, j + 1);
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool is_try_macro(std::string_view word) {
  return word == "TRY" || (word.size() > 4 && word.ends_with("_TRY"));
}

// Words after which a `{` opens a block, not a braced initialiser.
bool opens_block_after(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "else",     "do",       "try",    "const", "noexcept", "override", "final", "mutable",
      "volatile", "requires", "extern", "enum",  "struct",   "class",    "union", "namespace"};
  return std::ranges::find(kWords, word) != std::end(kWords);
}

struct Token {
  std::string text;
  int line;
};

std::vector<Token> tokens_of(const std::string& code) {
  std::vector<Token> out;
  int line = 1;
  for (std::size_t i = 0; i < code.size();) {
    char c = code[i];
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (is_word(c)) {
      std::size_t j = i;
      while (j < code.size() && is_word(code[j])) ++j;
      out.push_back({code.substr(i, j - i), line});
      i = j;
    } else if (c == '-' && i + 1 < code.size() && code[i + 1] == '>') {
      out.push_back({"->", line});
      i += 2;
    } else if (c == ':' && i + 1 < code.size() && code[i + 1] == ':') {
      out.push_back({"::", line});
      i += 2;
    } else {
      out.push_back({std::string(1, c), line});
      ++i;
    }
  }
  return out;
}

// Whether the `{` at `at` opens a braced initialiser: it follows a value position (`=`, `(`,
// `,`, `return`, an operator), a type name or a template's closing `>`. It opens a block after
// `)` or `]`, a block keyword, the start of a statement, and in a declaration of a type,
// namespace or function with a trailing return type.
bool opens_initialiser(const std::vector<Token>& t, std::size_t at, bool inside_initialiser) {
  if (at == 0) return false;
  const std::string& prev = t[at - 1].text;
  if (prev == ")" || prev == "]" || prev == ";" || prev == "}" || prev == ":") return false;
  if (prev == "{") return inside_initialiser;
  bool word = is_word(prev[0]);
  if (word && opens_block_after(prev)) return false;
  if (word || prev == ">") {
    // Look back over the declaration this brace may close: a type or namespace head, or a
    // trailing return type `) -> Type {`.
    for (std::size_t k = at - 1; k-- > 0;) {
      const std::string& s = t[k].text;
      if (s == ";" || s == "{" || s == "}" || s == "=" || s == "(" || s == ",") break;
      if (opens_block_after(s) && s != "const" && s != "mutable") return false;
      if (s == "->" && k > 0 &&
          (t[k - 1].text == ")" || t[k - 1].text == "mutable" || t[k - 1].text == "noexcept" ||
           t[k - 1].text == "const"))
        return false;
    }
  }
  return true;
}

struct Finding {
  int line;
  std::string macro;
};

std::vector<Finding> braced_try_findings(std::string_view source) {
  std::vector<Token> t = tokens_of(code_only(source));
  enum class Open { Block, Initialiser, Paren };
  std::vector<Open> stack;
  std::vector<Finding> found;
  auto inside_initialiser = [&] {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (*it == Open::Block) return false;
      if (*it == Open::Initialiser) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (s == "{") {
      stack.push_back(opens_initialiser(t, i, inside_initialiser()) ? Open::Initialiser : Open::Block);
    } else if (s == "(" || s == "[") {
      stack.push_back(Open::Paren);
    } else if (s == "}" || s == ")" || s == "]") {
      if (!stack.empty()) stack.pop_back();
    } else if (is_try_macro(s) && i + 1 < t.size() && t[i + 1].text == "(" && inside_initialiser()) {
      found.push_back({t[i].line, s});
    }
  }
  return found;
}

std::vector<int> lines_of(std::string_view source) {
  std::vector<int> lines;
  for (const Finding& f : braced_try_findings(source)) lines.push_back(f.line);
  return lines;
}

TEST(BracedTry, RefusesAnEarlyReturnInsideABracedInitialiser) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"member after a built one", "Result<Line> f() {\n  return Line{std::string(), TRY(read())};\n}", {2}},
      {"assigned aggregate", "void f() {\n  x.kind = Kind{Tex(),\n    TRY(r.read_string())};\n}", {3}},
      {"nested list inside a call", "R f() {\n  g(a, {b, CO_TRY(c)});\n}", {2}},
      {"initialiser of a declaration", "R f() {\n  Pair p{1, TRY(g())};\n}", {2}},
      {"template type", "R f() {\n  return std::pair<A, B>{a, AV_TRY(g())};\n}", {2}},
      {"inside a call inside the list", "R f() {\n  return P(Q{n, h(TRY(g()))});\n}", {2}},
      {"return of a bare list", "R f() {\n  return {std::move(a), TRY(g())};\n}", {2}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.source), c.lines) << c.name;
}

TEST(BracedTry, AcceptsEarlyReturnsInBlocksAndCalls) {
  const char* cases[] = {
      "R f() {\n  auto v = TRY(g());\n  return Line{std::string(), v};\n}",
      "R f() {\n  if (x) {\n    TRY(g());\n  } else {\n    TRY(h());\n  }\n}",
      "R f() {\n  out.emplace_back(a, TRY(g()));\n  return h(std::string(), TRY(k()));\n}",
      "R f() {\n  auto l = [&]() -> Result<void> {\n    TRY(g());\n  };\n}",
      "R f() {\n  auto l = [&] { return TRY(g()); };\n}",
      "struct S {\n  R f() const {\n    return TRY(g());\n  }\n};",
      "namespace n {\nR f() noexcept {\n  do {\n    TRY(g());\n  } while (x);\n}\n}",
      "R f() {\n  switch (x) {\n    case 1: {\n      TRY(g());\n    }\n  }\n}",
      "R f() {\n  auto a = A{B{1}};\n  TRY(g());\n}",
      "R f() {\n  // Line{a, TRY(g())} in a comment\n  s = \"Line{a, TRY(g())}\";\n}",
      "#define X(v) ({ auto t = TRY(v); t; })\nR f() {\n  return X(g());\n}",
      "R f() {\n  auto l = [&]() -> Result<std::vector<int>> {\n    return TRY(g());\n  };\n}",
      "R f() {\n  return Line{a, [&]() { return TRY(g()); }()};\n}",
  };
  for (const char* c : cases) EXPECT_EQ(lines_of(c), std::vector<int>()) << c;
}

TEST(BracedTry, NoSourceOfTheTreeHasTheShape) {
  const fs::path root = fs::path(TARVO_TEST_DATA).parent_path().parent_path().parent_path();
  ASSERT_TRUE(fs::exists(root / "CMakeLists.txt")) << root;
  std::vector<std::string> problems;
  bool saw_the_macro = false;
  for (const auto& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name.starts_with(".") || name == "build") continue;
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      saw_the_macro |= entry.path() == root / "support/include/support/error.h";
      for (const Finding& f : braced_try_findings(text.str()))
        problems.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(f.line) + ": " +
                           f.macro + " inside a braced initialiser; take the value into a local first");
    }
  }
  // The scan reached the tree's own sources (a wrong root would pass vacuously).
  EXPECT_TRUE(saw_the_macro);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
