#include "app/kit/respack_folder.h"

#include "engine/fs.h"

namespace tarvo::page::respack {

bool is_plain_pack_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  const auto parts = engine::fs::split_path(name);
  return parts.size() == 1 && parts[0].kind == engine::fs::PathComponent::Kind::Name && parts[0].text == name;
}

support::Result<std::filesystem::path> pack_folder(const std::filesystem::path& respack_dir,
                                                   std::string_view name) {
  if (!is_plain_pack_name(name))
    return support::fail("invalid resource pack name", support::ErrorKind::InvalidInput);
  return engine::fs::join_inside(respack_dir, name);
}

}  // namespace tarvo::page::respack
