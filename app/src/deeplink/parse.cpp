#include <charconv>

#include "app/deeplink.h"
#include "support/utf8.h"

namespace tarvo::deeplink {

namespace {

bool is_web_wrapper(const support::Url& url, const LinkHosts& hosts) {
  return url.host && *url.host == hosts.web_host && url.path.size() >= 7 && url.path.starts_with("/dlink/");
}

// A signed 32-bit decimal number: an optional sign, then digits only.
support::Result<std::int32_t> parse_id(std::string_view text) {
  std::string_view digits = text;
  const bool plus = digits.starts_with('+');
  if (plus) digits.remove_prefix(1);
  if (digits.empty() || (plus && digits.starts_with('-'))) return support::fail("not a decimal number");
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) return support::fail("number out of range");
  if (ec != std::errc() || end != digits.data() + digits.size()) return support::fail("not a decimal number");
  return value;
}

}  // namespace

std::string service_web_host() { return TARVO_WEB_HOST; }

support::Result<DeepLink> parse_deeplink(std::string_view text, const LinkHosts& hosts) {
  const support::Url url = TRY(support::parse_url(support::trim_white_space(text)));
  std::string action;
  if (url.scheme == "tarvo") {
    if (!url.host || url.host->empty()) return support::fail("missing action");
    action = *url.host + url.path;
  } else if (is_web_wrapper(url, hosts) && (url.scheme == "https" || url.scheme == "http")) {
    // Only web addresses act on this road; the wrapper's own scheme is otherwise free.
    action = url.path.substr(7);
  } else {
    return support::fail("unsupported scheme");
  }

  if (action == "import") {
    const auto src_text = url.query_value("src");
    if (!src_text) return support::fail("missing src");
    auto src = support::parse_url(*src_text);
    if (!src) {
      support::Error e = std::move(src).error();
      e.context("invalid src");
      return std::unexpected(std::move(e));
    }
    if (is_web_wrapper(*src, hosts)) return support::fail("nested wrapper");
    if (src->scheme != "http" && src->scheme != "https") return support::fail("unsupported scheme");
    // Plain http would let anyone on the way stand in for the service.
    const bool on_service = src->scheme == "https" && src->host == hosts.service_host && !src->port;
    return DeepLink(ImportLink{std::move(*src), on_service});
  }
  if (action == "chart") {
    const auto id_text = url.query_value("id");
    if (!id_text) return support::fail("missing id");
    auto id = parse_id(*id_text);
    if (!id) {
      support::Error e = std::move(id).error();
      e.context("invalid id");
      return std::unexpected(std::move(e));
    }
    return DeepLink(ChartLink{*id});
  }
  return support::fail("unknown action");
}

std::string deeplink_text(const DeepLink& link) {
  if (const auto* import = std::get_if<ImportLink>(&link))
    return "tarvo://import?src=" + support::percent_encode_component(import->src.to_string());
  return "tarvo://chart?id=" + std::to_string(std::get<ChartLink>(link).id);
}

}  // namespace tarvo::deeplink
