#pragma once
// Names, name colours and avatars of other players, for screens that draw them every frame.
//
//   cache.request(id);                      // once, when the id arrives
//   if (auto n = cache.name(id)) ...        // each frame; none while loading
//   if (auto a = cache.avatar(id)) ...      // none: loading; an inner none: no avatar
//
// One job per id fetches the user (through the object cache) and decodes the avatar on a
// worker; the texture is made on the window thread by the first avatar() after the job
// ended. Every operation here is for the window thread: the maps' locks are taken by
// blocking, which a runtime thread may not do. Lock order: pending map, then display map.
//
// Each request of an id takes a new generation; a job writes the display entry only while
// its generation is still the id's, so a job left running by invalidate() cannot put back
// the stale name after the new job wrote its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/ext/shared_texture.h"
#include "framework/color.h"
#include "framework/image.h"

namespace tarvo::client {

// The colour a user's name is drawn in: admins purple, sponsors orange, everyone else white.
framework::Color user_name_color(std::span<const std::string> badges);

struct CachedUser {
  enum class Avatar { NotLoaded, None, Loaded };
  std::string name;
  framework::Color color;
  Avatar avatar_state = Avatar::NotLoaded;
  std::optional<engine::SharedTexture> avatar;  // while Loaded
};

class UserCache {
 public:
  // Makes a texture of a decoded avatar, on the window thread.
  using TextureMaker = std::function<engine::SharedTexture(const framework::Image&)>;
  // SharedTexture::from_image, then with_mipmap.
  static TextureMaker default_texture_maker();

  explicit UserCache(TextureMaker make_texture = default_texture_maker());
  ~UserCache();
  UserCache(const UserCache&) = delete;
  UserCache& operator=(const UserCache&) = delete;

  // Starts the id's job unless one is pending; a job that already failed is handed over
  // (logged) and replaced.
  void request(std::int32_t id);
  std::optional<std::pair<std::string, framework::Color>> name(std::int32_t id) const;
  // Hands a finished job over first.
  std::optional<std::optional<engine::SharedTexture>> avatar(std::int32_t id);
  // Forgets the id; a job still running carries on, but its result is never handed over.
  void invalidate(std::int32_t id);

  // The maps, shared with the jobs so that a job may outlive its cache.
  struct State;

 private:
  std::shared_ptr<State> state_;
  TextureMaker make_texture_;
};

// The process's cache.
UserCache& user_cache();

}  // namespace tarvo::client
