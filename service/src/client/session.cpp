#include "service/client/session.h"

#include <unicode/uchar.h>

#include <fmt/format.h>

#include "service/client/model/read.h"
#include "service/data/data.h"
#include "service/version.h"
#include "log/log.h"
#include "framework/file.h"
#include "support/json/write.h"
#include "support/panic.h"
#include "support/record.h"
#include "support/utf8.h"

namespace tarvo::client {

using support::Error;
using support::Result;

namespace {

constexpr std::string_view kTarget = "tarvo::client";
constexpr std::string_view kSessionChanged = "session changed while refreshing token";

struct PasswordBody {
  std::string email;
  std::string password;
  bool cancel_delete_request = false;
  std::string client_version;
  std::string client_flavor;

  static constexpr auto fields() {
    using S = PasswordBody;
    using support::required;
    return support::record("LoginBody", required("email", &S::email), required("password", &S::password),
                           required("cancelDeleteRequest", &S::cancel_delete_request),
                           required("clientVersion", &S::client_version),
                           required("clientFlavor", &S::client_flavor));
  }
};

struct RefreshBody {
  std::string refresh_token;
  bool cancel_delete_request = false;
  std::string client_version;
  std::string client_flavor;

  static constexpr auto fields() {
    using S = RefreshBody;
    using support::required;
    return support::record("LoginBody", required("refreshToken", &S::refresh_token),
                           required("cancelDeleteRequest", &S::cancel_delete_request),
                           required("clientVersion", &S::client_version),
                           required("clientFlavor", &S::client_flavor));
  }
};

// Taking CLIENT_STATE_LOCK under a Data guard would invert the lock order (and the data
// lock is taken again inside), so it is refused before anything can hang.
void refuse_under_data_guard(std::string_view what) {
  if (data::DATA.held_by_this_thread())
    support::panic(fmt::format("client::{} called while holding the data record's lock", what));
}

Result<void> check_bearer(std::string_view token) {
  return http::check_header_value(fmt::format("Bearer {}", token));
}

// Unicode white space at both ends removed.
std::string trim_unicode(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    auto s = support::decode_utf8_at(text, begin);
    if (!s || !u_isUWhiteSpace(static_cast<UChar32>(s->value))) break;
    begin += s->length;
  }
  while (end > begin) {
    // Step back to the start of the last scalar.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto s = support::decode_utf8_at(text, start);
    if (!s || !u_isUWhiteSpace(static_cast<UChar32>(s->value))) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// AuthSession

AuthSession::AuthSession(TokenPair pair) {
  issued_.insert(pair.access);
  current_.store(std::make_shared<const TokenPair>(std::move(pair)));
}

std::shared_ptr<const AuthSession> AuthSession::make(TokenPair pair) {
  return std::make_shared<const AuthSession>(std::move(pair));
}

bool AuthSession::knows_token(std::string_view access) const {
  std::lock_guard lock(issued_mutex_);
  return issued_.contains(std::string(access));
}

void AuthSession::set_tokens(std::shared_ptr<const TokenPair> pair) const {
  {
    std::lock_guard lock(issued_mutex_);
    issued_.insert(pair->access);
  }
  current_.store(std::move(pair));
}

bool AuthSession::is_current(const std::shared_ptr<const AuthSession>& session) {
  auto installed = AUTH_SESSION.load();
  return installed && installed == session;
}

asio::awaitable<Result<void>> AuthSession::refresh(std::shared_ptr<const AuthSession> session,
                                                   std::string failed_token, bool cancel_delete_request) {
  auto held = co_await session->refresh_lock_.lock();
  const auto pair = session->current();
  if (pair->access != failed_token) co_return Result<void>{};
  if (!is_current(session)) co_return support::fail(std::string(kSessionChanged));

  LoginParams params{LoginParams::RefreshToken{pair->refresh}, cancel_delete_request};
  auto answer = co_await login(std::move(params));
  if (!answer) co_return std::unexpected(classify_refresh_error(std::move(answer).error(), session));

  auto fresh = std::make_shared<const TokenPair>(TokenPair{answer->token, answer->refresh_token});
  std::lock_guard state(CLIENT_STATE_LOCK);
  if (!is_current(session)) co_return support::fail(std::string(kSessionChanged));
  if (auto ok = check_bearer(fresh->access); !ok) co_return ok;
  session->set_tokens(fresh);
  ACCESS_TOKEN.store(std::make_shared<const std::string>(fresh->access));
  {
    auto data = data::get_data_mut();
    data->tokens = *fresh;
  }
  if (auto saved = data::save_data(); !saved)
    QUIL_WARN(kTarget, {tarvo_log::field("err", saved.error())}, "failed to persist refreshed tokens");
  co_return Result<void>{};
}

Error AuthSession::classify_refresh_error(Error error, const std::shared_ptr<const AuthSession>& session) {
  if (!is_current(session)) return error;
  const auto* code = support::find_layer<ApiErrorCode>(error);
  if (!code || (code->code != "EXPIRED" && code->code != "UNAUTHENTICATED")) return error;
  return std::move(error).context_with("refresh token is no longer valid", SessionExpired{session});
}

// ---------------------------------------------------------------------------------------
// Logging in and out

Result<std::string> login_body(const LoginParams& params, std::string_view flavor) {
  if (const auto* p = std::get_if<LoginParams::Password>(&params.form)) {
    return support::json::write(PasswordBody{p->email, p->password, params.cancel_delete_request,
                                             std::string(CLIENT_VERSION), std::string(flavor)});
  }
  const auto& r = std::get<LoginParams::RefreshToken>(params.form);
  return support::json::write(RefreshBody{r.refresh_token, params.cancel_delete_request,
                                          std::string(CLIENT_VERSION), std::string(flavor)});
}

asio::awaitable<Result<LoginResp>> login(LoginParams params) {
  const std::string flavor = co_await load_flavor();
  auto body = login_body(params, flavor);
  if (!body) co_return std::unexpected(std::move(body).error());
  auto [client, req] = request(http::Method::Post, "/login").json_text(std::move(*body)).split();
  if (!req) co_return std::unexpected(std::move(req).error());
  auto response = co_await client->execute(std::move(*req));
  if (!response) co_return std::unexpected(std::move(response).error());
  auto ok = check_response(std::move(*response));
  if (!ok) co_return std::unexpected(std::move(ok).error());
  co_return with_context(read<LoginResp>(ok->body), "error decoding response body");
}

asio::awaitable<Result<void>> sign_in(LoginParams params) {
  refuse_under_data_guard("sign_in");
  auto answer = co_await login(std::move(params));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  refuse_under_data_guard("sign_in");
  std::lock_guard state(CLIENT_STATE_LOCK);
  auto client = build_api_client();
  if (!client) co_return std::unexpected(std::move(client).error());
  if (auto ok = check_bearer(answer->token); !ok) co_return ok;
  TokenPair pair{answer->token, answer->refresh_token};
  {
    auto data = data::get_data_mut();
    data->tokens = pair;
  }
  HTTP_CLIENT.store(std::move(*client));
  ACCESS_TOKEN.store(std::make_shared<const std::string>(pair.access));
  AUTH_SESSION.store(AuthSession::make(std::move(pair)));
  co_return data::save_data();
}

asio::awaitable<Result<void>> refresh_token(bool cancel_delete_request) {
  auto session = AUTH_SESSION.load();
  if (!session) co_return support::fail("not logged in");
  std::string access = session->current()->access;
  auto result = co_await AuthSession::refresh(std::move(session), std::move(access), cancel_delete_request);
  co_return result;
}

asio::awaitable<Result<std::string>> valid_token() {
  auto me = co_await get_me();
  if (!me) co_return std::unexpected(std::move(me).error());
  auto token = ACCESS_TOKEN.load();
  if (!token) co_return support::fail("not logged in");
  co_return *token;
}

asio::awaitable<Result<User>> get_me() {
  auto response = co_await send(request(http::Method::Get, "/me"));
  if (!response) co_return std::unexpected(std::move(response).error());
  co_return with_context(read<User>(response->body), "error decoding response body");
}

Result<void> set_token(std::optional<std::string> token) {
  refuse_under_data_guard("set_token");
  std::lock_guard state(CLIENT_STATE_LOCK);
  auto client = TRY(build_api_client());
  if (token) TRY(check_bearer(*token));
  std::optional<TokenPair> match;
  if (token) {
    auto data = data::get_data();
    if (data->tokens && data->tokens->access == *token) match = data->tokens;
  }
  auto installed = AUTH_SESSION.load();
  const bool keep = installed ? (match && *installed->current() == *match) : !match;
  if (!keep) AUTH_SESSION.store(match ? AuthSession::make(std::move(*match)) : nullptr);
  HTTP_CLIENT.store(std::move(client));
  ACCESS_TOKEN.store(token ? std::make_shared<const std::string>(std::move(*token)) : nullptr);
  return {};
}

void logout() {
  refuse_under_data_guard("logout");
  std::lock_guard state(CLIENT_STATE_LOCK);
  AUTH_SESSION.reset();
  ACCESS_TOKEN.reset();
  {
    auto data = data::get_data_mut();
    data->me.reset();
    data->login_source.reset();
    data->tokens.reset();
  }
  if (auto saved = data::save_data(); !saved)
    QUIL_WARN(kTarget, {tarvo_log::field("err", saved.error())}, "failed to persist logout");
}

asio::awaitable<std::string> load_flavor() {
  // The loader completes at once off the frame loop; the file is a few bytes.
  auto bytes = framework::load_file("flavor").poll();
  if (!bytes || !*bytes) co_return std::string("none");
  std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
  if (!support::is_valid_utf8(text)) co_return std::string("none");
  co_return trim_unicode(text);
}

}  // namespace tarvo::client
