#pragma once
// The logged-in account: the token pair the service issued, the session every request
// shares, logging in by password, refreshing an expired access token once however many
// requests found it expired, logging out, and installing the stored session at start-up
// and after a language change.
//
// Locks, in the only order they may nest: a session's refresh lock (asynchronous, the one
// lock held across a request), then CLIENT_STATE_LOCK, then the data record's lock or a
// session's issued set. set_token, logout and sign_in take CLIENT_STATE_LOCK and then the
// data record's lock, so calling them while holding a Data guard panics.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

#include <asio/awaitable.hpp>
#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/model/user.h"
#include "support/async_mutex.h"
#include "support/error.h"
#include "support/snapshot.h"

namespace tarvo::client {

// Serialises every change of HTTP_CLIENT, ACCESS_TOKEN, AUTH_SESSION and the stored
// tokens. Held only for short work that never waits on the network.
inline std::mutex CLIENT_STATE_LOCK;

// One logged-in session, shared between AUTH_SESSION and the requests in flight that took
// it. Shared as const: what changes (the pair, the issued set) is synchronised inside.
class AuthSession {
 public:
  explicit AuthSession(TokenPair pair);
  static std::shared_ptr<const AuthSession> make(TokenPair pair);

  std::shared_ptr<const TokenPair> current() const { return current_.load(); }
  // Whether the token was current at some time in this session.
  bool knows_token(std::string_view access) const;
  // Adds its access token to the issued set, then makes it the current pair.
  void set_tokens(std::shared_ptr<const TokenPair> pair) const;
  // Whether AUTH_SESSION holds this very session.
  static bool is_current(const std::shared_ptr<const AuthSession>& session);

  // Logs in again with the refresh token, unless the current token already differs from
  // `failed_token` (another refresh replaced it). One refresh at a time per session.
  static asio::awaitable<support::Result<void>> refresh(std::shared_ptr<const AuthSession> session,
                                                        std::string failed_token, bool cancel_delete_request);
  // Wraps the error in SessionExpired when the session is still installed and the service
  // said "EXPIRED" or "UNAUTHENTICATED".
  static support::Error classify_refresh_error(support::Error error,
                                               const std::shared_ptr<const AuthSession>& session);

 private:
  mutable support::SnapshotSlot<TokenPair> current_;
  mutable std::mutex issued_mutex_;
  mutable std::unordered_set<std::string> issued_;
  mutable support::AsyncMutex refresh_lock_;
};

// An error layer: the service refused to refresh this session.
struct SessionExpired {
  std::shared_ptr<const AuthSession> session;
  bool operator==(const SessionExpired&) const = default;
};

struct LoginParams {
  struct Password {
    std::string email;
    std::string password;
  };
  struct RefreshToken {
    std::string refresh_token;
  };
  std::variant<Password, RefreshToken> form;
  bool cancel_delete_request = false;
};

// The compact JSON body of a login, keys in the service's order; an error for text that
// is not UTF-8.
support::Result<std::string> login_body(const LoginParams& params, std::string_view flavor);

struct LoginResp {
  std::int32_t id = 0;
  std::string token;
  std::string refresh_token;

  static constexpr auto fields() {
    using S = LoginResp;
    return support::record("LoginResp", support::required("id", &S::id),
                           support::required("token", &S::token),
                           support::required("refreshToken", &S::refresh_token));
  }
};

// Sends the login on its client (a 401 to a login is never refreshed) and reads the answer.
asio::awaitable<support::Result<LoginResp>> login(LoginParams params);
// Logs in by password and installs the new session; a failed save is returned, the
// session staying installed.
asio::awaitable<support::Result<void>> sign_in(LoginParams params);
// A forced refresh of the installed session ("not logged in" without one).
asio::awaitable<support::Result<void>> refresh_token(bool cancel_delete_request);
// An access token the service accepted a moment ago.
asio::awaitable<support::Result<std::string>> valid_token();
asio::awaitable<support::Result<User>> get_me();
// Installs `token` with a new API client. The stored pair's session is kept (or made)
// when the token is the stored one; any other token is sent but can never be refreshed.
support::Result<void> set_token(std::optional<std::string> token);
void logout();
// The text of the "flavor" file with Unicode white space trimmed, or "none" when it is
// missing, unreadable or not UTF-8.
asio::awaitable<std::string> load_flavor();

}  // namespace tarvo::client

template <>
struct fmt::formatter<tarvo::client::AuthSession> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const tarvo::client::AuthSession&, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format("AuthSession(<redacted>)", ctx);
  }
};

template <>
struct fmt::formatter<tarvo::client::LoginParams> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const tarvo::client::LoginParams& p, Ctx& ctx) const {
    const bool password = std::holds_alternative<tarvo::client::LoginParams::Password>(p.form);
    return fmt::formatter<std::string_view>::format(
        password ? "LoginParams::Password(<redacted>)" : "LoginParams::RefreshToken(<redacted>)", ctx);
  }
};

template <>
struct fmt::formatter<tarvo::client::LoginResp> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const tarvo::client::LoginResp&, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format("LoginResp(<redacted>)", ctx);
  }
};
