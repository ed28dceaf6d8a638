#pragma once
// Records of the online service that the data file also keeps: the signed-in user, the
// chosen character and the session's tokens. Read by the service's rules (keys matched
// exactly, unknown keys skipped, a repeated key an error, the array form in key order).

#include <array>
#include <string_view>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "service/client/model/object.h"
#include "service/real.h"
#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::client {

// No key is required: a missing one keeps the default user's value. Null is accepted
// only for the optional values.
struct User {
  // The word of its paths on the service ("/user/{id}", "/user?page=…").
  static constexpr const char* QUERY_PATH = "user";

  std::int32_t id = 0;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::int64_t> zuvo_uid;  // the account at the game store
  std::optional<RemoteFile> avatar;
  std::optional<std::string> badge;  // the badge shown, one of `badges`
  std::vector<std::string> badges;
  std::map<std::string, std::string> badge_names;
  std::string language;
  std::optional<std::string> bio;
  std::optional<std::string> status;
  std::optional<RemoteFile> profile_bg;
  std::int64_t exp = 0;
  F32 rks;
  std::int32_t roles = 0;  // role bits; unnamed bits are kept as they are
  support::ServiceTime joined;
  support::ServiceTime last_login;

  bool operator==(const User&) const = default;

  static constexpr auto fields() {
    using S = User;
    using support::field;
    return support::record(
        "User", {.fields = support::Presence::defaulted}, field("id", &S::id), field("name", &S::name),
        field("email", &S::email), field("zuvo_uid", &S::zuvo_uid), field("avatar", &S::avatar),
        field("badge", &S::badge), field("badges", &S::badges), field("badgeNames", &S::badge_names),
        field("language", &S::language), field("bio", &S::bio), field("status", &S::status),
        field("profile_bg", &S::profile_bg), field("exp", &S::exp), field("rks", &S::rks),
        field("roles", &S::roles), field("joined", &S::joined), field("last_login", &S::last_login));
  }
};

struct Character {
  std::string id;
  std::string name;
  std::string intro;
  std::string illust;  // "@": the character's built-in illustration
  std::string artist;
  std::string designer;
  std::optional<F32> name_size;  // none: the home page's own size
  bool baseline = false;
  std::array<F32, 4> illu_adjust{};  // added to x, y, width and height of the picture

  // The built-in character, with its name and introduction in the current language.
  static Character make_default();

  // The English name: the words of `id` between underscores, each with its first letter
  // in upper case, joined by spaces. Made once per value.
  const std::string& name_en();

  bool operator==(const Character&) const = default;

  static constexpr auto fields() {
    using S = Character;
    using support::defaulted;
    using support::required;
    return support::record("Character", required("id", &S::id), required("name", &S::name),
                           required("intro", &S::intro), required("illust", &S::illust),
                           required("artist", &S::artist), required("designer", &S::designer),
                           defaulted("name_size", &S::name_size), defaulted("baseline", &S::baseline),
                           defaulted("illu_adjust", &S::illu_adjust));
  }

 private:
  // Never read or written, and not part of what a character is.
  struct NameCache {
    std::optional<std::string> text;
    bool operator==(const NameCache&) const { return true; }
  };
  NameCache name_en_;
};

// The session's access and refresh tokens, kept as a two-text array.
struct TokenPair {
  std::string access;
  std::string refresh;

  bool operator==(const TokenPair&) const = default;

  static constexpr auto fields() {
    using S = TokenPair;
    return support::record("TokenPair", {.tuple = true}, support::required("access", &S::access),
                           support::required("refresh", &S::refresh));
  }
};

}  // namespace tarvo::client

// The tokens are secrets: no log line or debug text shows them.
template <>
struct fmt::formatter<tarvo::client::TokenPair> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const tarvo::client::TokenPair&, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format("TokenPair(<redacted>)", ctx);
  }
};
