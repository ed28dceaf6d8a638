/*
 * Decides in two stages what kind of target an address means. The text is first split into host
 * and port as views into the caller's string, with the user part checked and then dropped. The
 * port then settles the kind: one that reads as a number gives a HostPort; without it an IP
 * address is refused and a name becomes an SRV lookup. Nothing here touches the network.
 */
#include "mp-client/address.h"

#include <cctype>
#include <optional>

#include <asio/ip/address.hpp>
#include <fmt/format.h>

namespace tarvo_mp_client {

namespace {

bool unreserved_or_sub_delim(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':  // unreserved
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':  // sub-delims
    case ';':
    case '=':
      return true;
    default:
      return false;
  }
}

// Both views point into the text given to parse_authority and last no longer than it does.
struct Authority {
  std::string_view host;  // brackets kept
  std::string_view port;  // after the colon; empty without one
};

// A small reader of RFC 3986's authority: userinfo "@", then host ("[" IPv6 "]" or a name
// of unreserved characters and sub-delims, which covers IPv4), then ":" and the rest. The
// part after the colon is checked for URI characters only: whether it is a port is the
// caller's question.
support::Result<Authority> parse_authority(std::string_view text) {
  if (text.empty()) return support::fail("the address is empty");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '/' || c == '?' || c == '#')
      return support::failf("'{}' ends the authority at byte {}", char(c), i);
    // The five characters let through besides the plain ones are legal only in certain places,
    // which the steps below check. Spaces and non-ASCII bytes end here.
    if (!unreserved_or_sub_delim(c) && c != ':' && c != '@' && c != '[' && c != ']' && c != '%') {
      return support::failf("byte {:#04x} at {} is not allowed in a URI", c, i);
    }
  }
  std::string_view rest = text;
  if (const auto at = text.find('@'); at != std::string_view::npos) {
    const std::string_view user = text.substr(0, at);
    for (std::size_t i = 0; i < user.size(); ++i) {
      const auto c = static_cast<unsigned char>(user[i]);
      if (c == '%') {
        // The length test comes first so that user[i + 2] is never read past the end: in "a%4", i
        // is 1 and i + 2 equals the size 3.
        if (i + 2 >= user.size() || !std::isxdigit(static_cast<unsigned char>(user[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(user[i + 2]))) {
          return support::fail("'%' in the user part is not followed by two hexadecimal digits");
        }
      } else if (c == '[' || c == ']') {
        return support::fail("square brackets in the user part");
      }
    }
    rest = text.substr(at + 1);
  }
  // The split was at the first '@', so a second one is left in rest: "a@b@h" leaves "b@h".
  if (rest.find('@') != std::string_view::npos) return support::fail("more than one '@'");
  if (rest.find('%') != std::string_view::npos) return support::fail("'%' outside the user part");

  Authority out;
  std::string_view after_host;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return support::fail("'[' without ']'");
    // For "[::1]:80", close is 4, inside is "::1", the host is "[::1]" and after_host is ":80".
    // Only the characters are checked, not whether they form an address.
    const std::string_view inside = rest.substr(1, close - 1);
    if (inside.empty()) return support::fail("empty IP literal");
    for (char c : inside) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
        return support::failf("'{}' in an IP literal", c);
      }
    }
    out.host = rest.substr(0, close + 1);
    after_host = rest.substr(close + 1);
  } else {
    const auto colon = rest.find(':');
    out.host = rest.substr(0, colon);
    after_host = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
  }
  if (out.host.empty()) return support::fail("the host is empty");
  // front() needs a non-empty rest, which the host check above ensures.
  if (rest.front() != '[' && out.host.find_first_of("[]") != std::string_view::npos) {
    return support::fail("unbalanced square brackets");
  }
  if (!after_host.empty()) {
    if (after_host.front() != ':') return support::fail("text after the IP literal");
    out.port = after_host.substr(1);
    // An IPv6 address without brackets ends here: "fe80::1" splits into the host "fe80" and the
    // port ":1".
    if (out.port.find_first_of(":[]") != std::string_view::npos) {
      return support::fail("more than one ':' outside square brackets, or a bracket in the port");
    }
  }
  return out;
}

// Decimal digits with an optional leading '+', at most 65535.
std::optional<std::uint16_t> port_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    // Tested after each digit, so v never exceeds 655359 and cannot overflow however long the text
    // is. For "65536", 6553 passes and 65536 does not.
    if (v > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(v);
}

}  // namespace

support::Result<ServerTarget> parse_server_address(std::string_view address) {
  auto authority = parse_authority(address);
  if (!authority) return std::unexpected(std::move(authority).error().context("Invalid server address"));
  std::string_view host = authority->host;
  while (!host.empty() && host.front() == '[') host.remove_prefix(1);
  while (!host.empty() && host.back() == ']') host.remove_suffix(1);
  // "play:7000" gives the host "play" and port 7000; "play" and "play:" both go on to the SRV
  // name.
  if (auto port = port_number(authority->port)) return ServerTarget(HostPort{std::string(host), *port});
  asio::error_code ec;
  (void)asio::ip::make_address(std::string(host), ec);
  // No error means the host is an IP address. The brackets must be off by now, because
  // make_address does not accept them.
  if (!ec) return support::fail("Bare IP address is not supported", support::ErrorKind::InvalidInput);
  return ServerTarget(SrvName{"_tarvo._tcp." + std::string(host)});
}

}  // namespace tarvo_mp_client
