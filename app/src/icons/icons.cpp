#include "app/icons.h"

#include <optional>
#include <utility>

#include "app/kit/slots.h"
#include "framework/file.h"
#include "support/panic.h"

namespace tarvo::icons {

const std::array<std::string_view, 30> kIconFiles = {
    "icon.png",        "resume.png",       "medal.png",  "respack.png",       "message.png",
    "settings.png",    "language.png",     "",           "download.png",      "user.png",
    "info.png",        "delete.png",       "menu.png",   "edit.png",          "leaderboard.png",
    "close.png",       "search.png",       "order.png",  "filter.png",        "mod.png",
    "star.png",        "star_outline.png", "heart.png",  "heart_outline.png", "cloud_none.png",
    "cloud_check.png", "plus.png",         "select.png", "export.png",        "abstract.jpg",
};

namespace {

using Field = engine::SharedTexture Icons::*;
constexpr std::array<Field, 30> kFields = {
    &Icons::icon,        &Icons::resume,       &Icons::medal,  &Icons::respack,       &Icons::message,
    &Icons::settings,    &Icons::language,     &Icons::back,   &Icons::download,      &Icons::user,
    &Icons::info,        &Icons::delete_,      &Icons::menu,   &Icons::edit,          &Icons::leaderboard,
    &Icons::close,       &Icons::search,       &Icons::order,  &Icons::filter,        &Icons::mod,
    &Icons::star,        &Icons::star_outline, &Icons::heart,  &Icons::heart_outline, &Icons::cloud_none,
    &Icons::cloud_check, &Icons::plus,         &Icons::select, &Icons::export_,       &Icons::abstract,
};

}  // namespace

support::FrameTask<support::Result<Icons>> Icons::load(TextureLoader loader) {
  if (!loader) loader = [](std::string path) { return framework::load_texture(std::move(path)); };
  // Filled as the files arrive; on a failure it goes out of scope and releases them.
  std::optional<Icons> icons;
  icons.emplace();
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kIconFiles[i].empty()) {
      auto back = scene::back_icon_texture();
      if (!back) support::panic("back icon slot is empty");
      (*icons).*kFields[i] = std::move(*back);
      continue;
    }
    auto texture = co_await loader(std::string(kIconFiles[i]));
    if (!texture) co_return std::unexpected(std::move(texture).error());
    (*icons).*kFields[i] = engine::SharedTexture::create(*texture);
  }
  co_return std::move(*icons);
}

}  // namespace tarvo::icons
