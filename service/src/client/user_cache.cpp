#include "service/client/user_cache.h"

#include <algorithm>
#include <unordered_map>

#include "service/client/cache.h"
#include "service/client/model/user.h"
#include "service/client/remote_file.h"
#include "log/log.h"
#include "support/async_mutex.h"
#include "support/task.h"

namespace tarvo::client {

using support::Result;

namespace {

constexpr const char* kTarget = "tarvo::client::model::user";

using JobResult = Result<std::optional<framework::Image>>;

struct Pending {
  support::Task<JobResult> task;
};

}  // namespace

struct UserCache::State {
  support::AsyncMutex pending_mutex;
  std::unordered_map<std::int32_t, Pending> pending;  // under pending_mutex
  support::AsyncMutex display_mutex;
  std::unordered_map<std::int32_t, CachedUser> display;        // under display_mutex
  std::unordered_map<std::int32_t, std::uint64_t> generation;  // under display_mutex
};

namespace {

asio::awaitable<JobResult> user_info_task(std::shared_ptr<UserCache::State> state, std::int32_t id,
                                          std::uint64_t generation) {
  auto user = co_await load<User>(id);
  if (!user) co_return std::unexpected(std::move(user).error());
  const framework::Color color = user_name_color((*user)->badges);
  {
    auto guard = co_await state->display_mutex.lock();
    if (state->generation[id] == generation) {
      auto [it, fresh] = state->display.try_emplace(id);
      it->second.name = (*user)->name;
      it->second.color = color;
    }
  }
  if (!(*user)->avatar) co_return std::optional<framework::Image>();
  const RemoteFile avatar = *(*user)->avatar;
  auto bytes = co_await avatar.fetch();
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  const auto* data = reinterpret_cast<const std::uint8_t*>((*bytes)->data());
  auto image = framework::Image::from_file_with_format(std::span(data, (*bytes)->size()), std::nullopt);
  if (!image) co_return std::unexpected(std::move(image).error());
  co_return std::optional<framework::Image>(std::move(*image));
}

void warn(const support::Error& error) {
  QUIL_WARN(kTarget, "Failed to fetch user info: {}", error.display());
}

}  // namespace

framework::Color user_name_color(std::span<const std::string> badges) {
  auto has = [&](std::string_view badge) { return std::ranges::find(badges, badge) != badges.end(); };
  auto rgb = [](int r, int g, int b) { return framework::Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; };
  if (has("admin")) return rgb(103, 58, 183);
  if (has("sponsor")) return rgb(255, 112, 67);
  return rgb(255, 255, 255);
}

UserCache::TextureMaker UserCache::default_texture_maker() {
  return [](const framework::Image& image) {
    auto texture = engine::SharedTexture::from_image(image);
    texture.with_mipmap();
    return texture;
  };
}

UserCache::UserCache(TextureMaker make_texture)
    : state_(std::make_shared<State>()), make_texture_(std::move(make_texture)) {}

UserCache::~UserCache() = default;

void UserCache::request(std::int32_t id) {
  auto pending = state_->pending_mutex.lock_blocking();
  if (auto it = state_->pending.find(id); it != state_->pending.end()) {
    const bool failed = [&] {
      auto peek = it->second.task.peek();
      return peek->has_value() && !(*peek)->has_value();
    }();
    if (!failed) return;
    if (auto result = it->second.task.take(); result && !*result) warn(result->error());
    state_->pending.erase(it);
  }
  std::uint64_t generation = 0;
  {
    auto display = state_->display_mutex.lock_blocking();
    generation = ++state_->generation[id];
  }
  auto job = [state = state_, id, generation]() { return user_info_task(state, id, generation); };
  state_->pending.emplace(id, Pending{support::Task<JobResult>(std::move(job))});
}

std::optional<std::pair<std::string, framework::Color>> UserCache::name(std::int32_t id) const {
  auto display = state_->display_mutex.lock_blocking();
  auto it = state_->display.find(id);
  if (it == state_->display.end()) return std::nullopt;
  return std::pair(it->second.name, it->second.color);
}

std::optional<std::optional<engine::SharedTexture>> UserCache::avatar(std::int32_t id) {
  auto pending = state_->pending_mutex.lock_blocking();
  if (auto it = state_->pending.find(id); it != state_->pending.end()) {
    if (auto result = it->second.task.take()) {
      if (!*result) {
        warn(result->error());
        state_->pending.erase(it);
      } else {
        std::optional<engine::SharedTexture> texture;
        if (**result) texture = make_texture_(***result);
        auto display = state_->display_mutex.lock_blocking();
        if (auto entry = state_->display.find(id); entry != state_->display.end()) {
          entry->second.avatar_state = texture ? CachedUser::Avatar::Loaded : CachedUser::Avatar::None;
          entry->second.avatar = std::move(texture);
        }
      }
    }
  }
  auto display = state_->display_mutex.lock_blocking();
  auto it = state_->display.find(id);
  if (it == state_->display.end() || it->second.avatar_state == CachedUser::Avatar::NotLoaded)
    return std::nullopt;
  // In place: from a plain optional, an empty inner value would become an empty outer one.
  return std::optional<std::optional<engine::SharedTexture>>(std::in_place, it->second.avatar);
}

void UserCache::invalidate(std::int32_t id) {
  {
    auto pending = state_->pending_mutex.lock_blocking();
    state_->pending.erase(id);
  }
  auto display = state_->display_mutex.lock_blocking();
  state_->display.erase(id);
  // The running job's generation is no longer current, so its write is dropped.
  ++state_->generation[id];
}

UserCache& user_cache() {
  static UserCache cache;
  return cache;
}

}  // namespace tarvo::client
