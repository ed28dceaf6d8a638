/*
 * Swaps a freshly written chart folder into the place of an old one, so that a failed step does
 * not lose the old folder. replace_folder moves the old folder aside, moves the new one in, and
 * then deletes the old or, on failure, moves it back. The renames go through a function the caller
 * passes.
 */
#include "replace.h"

#include <cerrno>
#include <cstdio>

#include "engine/fs.h"
#include "log/log.h"
#include "platform/os_error.h"
#include "support/uuid.h"

namespace tarvo::scene::detail {

namespace {
constexpr std::string_view kTarget = "tarvo::scene::song";
}

support::Result<void> os_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    return std::unexpected(
        ::platform::os_error(fmt::format("cannot rename {} to {}", from.string(), to.string()), errno));
  return {};
}

support::Result<void> remove_tree(const std::filesystem::path& path) {
  auto parent = TRY(quil::fs::Dir::open(path.parent_path()));
  return parent.remove_dir_all(path.filename().string());
}

void remove_tree_or_warn(const std::filesystem::path& path, std::string_view what) {
  if (auto removed = remove_tree(path); !removed)
    QUIL_WARN(kTarget, "failed to remove {} {}: {}", what, path.string(), removed.error().one_line());
}

support::Result<void> replace_folder(const std::filesystem::path& fresh, const std::filesystem::path& dest,
                                     const RenameFn& rename) {
  std::error_code ec;
  // Does not follow links, so a dangling link at `dest` still counts as present and is moved
  // aside.
  const auto status = std::filesystem::symlink_status(dest, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    return std::unexpected(::platform::os_error("cannot look at " + dest.string(), ec.value()));
  if (!std::filesystem::exists(status)) return rename(fresh, dest);

  // A sibling name keeps the rename within one parent folder, and the random part avoids
  // leftovers.
  const std::filesystem::path aside =
      dest.parent_path() / (dest.filename().string() + ".old-" + support::Uuid::new_v4().to_text());
  TRY(rename(dest, aside));
  if (auto moved = rename(fresh, dest); !moved) {
    if (auto back = rename(aside, dest); !back)
      QUIL_WARN(kTarget, "failed to put {} back: {}", dest.string(), back.error().one_line());
    // The caller gets the error of the move itself; a failed way back is only logged.
    return moved;
  }
  // The new folder is already in place, so a failed cleanup is no failure of the swap.
  remove_tree_or_warn(aside, "old chart folder");
  return {};
}

}  // namespace tarvo::scene::detail
