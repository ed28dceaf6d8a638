/*
 * Parses an absolute URL into normalised parts and writes them back as text. parse_url takes the
 * scheme from the front, cuts the fragment and then the query off the end, and splits what is left
 * into authority and path. The helpers before it each handle one part and report bad input as a
 * failed Result, which parse_url passes on. The query stays encoded inside Url and is decoded
 * again on each call that reads its pairs.
 */
#include "support/url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

#include "support/utf8.h"

namespace support {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_special(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-encodes the bytes of `text` that `encode` names, and every byte above ASCII.
template <class F>
std::string encode_set(std::string_view text, F encode) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // A percent sign is encoded only if the predicate names it. The sets in parse_url do not, so
    // escapes already in a URL survive, while percent_encode_component turns "%" into "%25".
    if (b >= 0x80 || encode(ch)) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Segments reach these two tests still encoded, so the %2e spellings have to be matched too:
// "/a/%2e%2e/b" must resolve to "/b".
bool single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool double_dot(std::string_view s) {
  if (s.size() < 2) return false;
  std::string l;
  for (char c : s) l += lower(c);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// "." and ".." segments of a path that starts with "/".
std::string resolve_dots(std::string_view path) {
  // A stack of kept segments: "/a/b/../c" pushes a and b, pops b, pushes c and gives "/a/c".
  std::vector<std::string_view> out;
  std::string_view rest = path.substr(1);
  for (;;) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    if (double_dot(segment)) {
      // With nothing left to pop the ".." is simply dropped, so "/../a" gives "/a".
      if (!out.empty()) out.pop_back();
      // A dot segment at the end leaves an empty segment behind, which keeps the trailing slash:
      // "/a/b/.." becomes "/a/".
      if (last) out.emplace_back();
    } else if (single_dot(segment)) {
      if (last) out.emplace_back();
    } else {
      out.push_back(segment);
    }
    if (last) break;
    rest.remove_prefix(slash + 1);
  }
  std::string joined;
  for (const auto& s : out) {
    joined += '/';
    joined += s;
  }
  return joined.empty() ? "/" : joined;
}

// Accepts four decimal parts only; short forms such as "127.1" fail.
Result<std::string> parse_ipv4(std::string_view host) {
  int parts = 0;
  std::string_view rest = host;
  while (true) {
    const auto dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    unsigned value = 0;
    // Three digits at most keep the value below 1000, so the sum cannot overflow. A leading zero
    // is refused; inet_aton would read such a part as octal.
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
      return fail("invalid IPv4 address");
    for (char c : part) {
      if (!is_digit(c)) return fail("invalid IPv4 address");
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return fail("invalid IPv4 address");
    ++parts;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (parts != 4) return fail("invalid IPv4 address");
  // The checks leave one spelling per address, so the input is already in normal form.
  return std::string(host);
}

Result<std::string> parse_host(std::string_view host, bool special) {
  if (host.empty()) {
    if (special) return fail("empty host");
    return std::string();
  }
  if (host.front() == '[') {
    if (host.back() != ']') return fail("invalid IPv6 address");
    const std::string inner(host.substr(1, host.size() - 2));
    // The trip through binary form gives equal addresses one spelling: "[0:0:0:0:0:0:0:1]" becomes
    // "[::1]".
    in6_addr addr{};
    if (::inet_pton(AF_INET6, inner.c_str(), &addr) != 1) return fail("invalid IPv6 address");
    char text[INET6_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET6, &addr, text, sizeof text)) return fail("invalid IPv6 address");
    return "[" + std::string(text) + "]";
  }
  std::string out;
  out.reserve(host.size());
  for (char c : host) {
    // Percent escapes and non-ASCII letters fail here, so an international name must arrive in its
    // Punycode form.
    if (!(is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_'))
      return fail("invalid domain character");
    out += special ? lower(c) : c;
  }
  if (!special) return out;
  // A name whose last label is a number is meant as an IPv4 address.
  const auto last_dot = out.rfind('.');
  const std::string_view last =
      std::string_view(out).substr(last_dot == std::string::npos ? 0 : last_dot + 1);
  // Names such as "foo.12" therefore fail as bad addresses instead of passing as domains.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return parse_ipv4(out);
  // Reached by a trailing dot, as in "example.com.".
  if (last.empty()) return fail("invalid domain character");
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An incomplete or malformed escape is copied as it stands: "100%" and "%zz" come out
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Keeps only letters, digits and four marks, so separators are encoded as well: "a b/c" becomes
// "a%20b%2Fc".
std::string percent_encode_component(std::string_view text) {
  return encode_set(text, [](char c) {
    return !(is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~');
  });
}

Result<Url> parse_url(std::string_view text) {
  if (text.empty()) return fail("empty URL");
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return fail("control character in URL");
    if (c == '\\') return fail("backslash in URL");
  }
  Url url;
  std::size_t i = 0;
  if (!is_alpha(text[0])) return fail("relative URL without a base");
  while (i < text.size() &&
         (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  if (i >= text.size() || text[i] != ':') return fail("relative URL without a base");
  for (char c : text.substr(0, i)) url.scheme += lower(c);
  std::string_view rest = text.substr(i + 1);
  const bool special = is_special(url.scheme);

  // Cuts `rest` at the first mark and returns what follows. No mark gives nullopt, a mark at the
  // very end gives an empty view, and to_string keeps that difference.
  const auto split_off = [&](char mark) -> std::optional<std::string_view> {
    const auto at = rest.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view tail = rest.substr(at + 1);
    rest = rest.substr(0, at);
    return tail;
  };
  // The fragment goes first because it may contain "?": in "p?a#b?c" the query is "a" and the
  // fragment "b?c".
  const auto fragment = split_off('#');
  const auto query = split_off('?');

  std::string_view path = rest;
  if (rest.starts_with("//")) {
    std::string_view authority = rest.substr(2);
    const auto slash = authority.find('/');
    path = slash == std::string_view::npos ? std::string_view() : authority.substr(slash);
    authority = authority.substr(0, slash);
    // Only the authority is searched, so "@" in a path or query is fine.
    if (authority.find('@') != std::string_view::npos) return fail("credentials in URL are not accepted");
    std::string_view host = authority;
    std::string_view port;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A colon before the closing bracket belongs to the IPv6 address: "[::1]" has no port,
    // "[::1]:8080" has one.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    url.host = TRY(parse_host(host, special));
    if (!port.empty()) {
      unsigned value = 0;
      const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
      if (ec != std::errc() || end != port.data() + port.size() || value > 65535 ||
          !std::all_of(port.begin(), port.end(), is_digit))
        return fail("invalid port number");
      if (default_port(url.scheme) != value) url.port = static_cast<std::uint16_t>(value);
    }
  } else if (special) {
    return fail("missing \"//\" after the scheme");
  }

  const auto path_set = [](char c) {
    return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}';
  };
  url.path = encode_set(path, path_set);
  // resolve_dots drops the first character unchecked, so it needs a leading "/". A path after an
  // authority has one or is empty. Without a host, dot segments stay as written.
  if (url.host && (special || !url.path.empty())) url.path = resolve_dots(url.path.empty() ? "/" : url.path);
  if (query) {
    url.query = encode_set(*query, [special](char c) {
      return c == ' ' || c == '"' || c == '<' || c == '>' || (special && c == '\'');
    });
  }
  if (fragment) {
    url.fragment = encode_set(
        *fragment, [](char c) { return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`'; });
  }
  return url;
}

std::vector<std::pair<std::string, std::string>> Url::query_pairs() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (!query) return out;
  std::string_view rest = *query;
  const auto decode = [](std::string_view s) {
    // Plus signs turn into spaces before the escapes are decoded, so an encoded plus survives:
    // "a%2Bb+c" gives "a+b c".
    std::string plus(s);
    for (char& c : plus)
      if (c == '+') c = ' ';
    return utf8_lossy(percent_decode(plus));
  };
  while (true) {
    const auto amp = rest.find('&');
    const std::string_view piece = rest.substr(0, amp);
    // Empty pieces are skipped and the first "=" splits: "a=b=c&&d" gives a with "b=c", and d with
    // an empty value.
    if (!piece.empty()) {
      const auto eq = piece.find('=');
      out.emplace_back(decode(piece.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : decode(piece.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

// With duplicate keys the first one wins.
std::optional<std::string> Url::query_value(std::string_view key) const {
  for (auto& [k, v] : query_pairs())
    if (k == key) return v;
  return std::nullopt;
}

std::string Url::to_string() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//" + *host;
    if (port) out += ":" + std::to_string(*port);
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

}  // namespace support
