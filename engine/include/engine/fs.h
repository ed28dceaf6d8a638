#pragma once
// One interface over the sources of charts and resource packs: a folder, a zip archive
// held in memory, or a folder inside the assets folder. Paths are relative to the
// source's root; reads run on the runtime's blocking pool.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "support/error.h"

namespace engine::fs {

using Bytes = std::vector<std::uint8_t>;
using support::Result;

// Limits on outside input: an archive is read whole into memory, and so is every entry.
inline constexpr std::uint64_t kMaxArchiveBytes = 1ull << 30;  // 1 GiB
inline constexpr std::uint64_t kMaxEntries = 65535;
inline constexpr std::uint64_t kMaxFileBytes = 512ull << 20;  // 512 MiB
// What one extraction may write in all, counted as it is written.
inline constexpr std::uint64_t kMaxExtractBytes = 2ull << 30;  // 2 GiB

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole file; a missing file is an error of kind NotFound.
  virtual asio::awaitable<Result<Bytes>> load_file(std::string path) = 0;
  virtual asio::awaitable<Result<bool>> exists(std::string path) = 0;
  // Names at the source's root, each usable with load_file and exists.
  virtual Result<std::vector<std::string>> list_root() = 0;
  virtual std::unique_ptr<FileSystem> clone_box() const = 0;

  // The concrete object when it is a T, else nullptr.
  template <class T>
  T* as_any() {
    return dynamic_cast<T*>(this);
  }
};

// A folder on disk. Every path is joined with join_inside, and files are opened beneath
// the root without following links out of it; a path or link that leads out is an error
// of kind PathTraversal.
class DirFileSystem final : public FileSystem {
 public:
  // The path must name a folder ("not dir").
  static Result<DirFileSystem> open(std::filesystem::path root);

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override;
  std::unique_ptr<FileSystem> clone_box() const override;

  const std::filesystem::path& root() const { return *root_; }

 private:
  explicit DirFileSystem(std::shared_ptr<const std::filesystem::path> root) : root_(std::move(root)) {}
  std::shared_ptr<const std::filesystem::path> root_;
};

// A zip archive held in memory. When the archive has exactly one top-level folder entry,
// paths are taken relative to it. Clones share the archive and its lock.
class ZipFileSystem final : public FileSystem {
 public:
  // `name` (the archive's path, say) names the archive in the errors of its entries.
  static Result<ZipFileSystem> open(Bytes bytes, std::string name = "");

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override;
  std::unique_ptr<FileSystem> clone_box() const override;

  const std::string& prefix() const { return prefix_; }

  struct Archive;

 private:
  ZipFileSystem(std::string prefix, std::shared_ptr<Archive> archive)
      : prefix_(std::move(prefix)), archive_(std::move(archive)) {}
  std::string prefix_;
  std::shared_ptr<Archive> archive_;
};

// A folder inside the assets folder; `prefix` (such as "respack/") is put before every
// path, and the result must stay inside the assets folder.
class AssetFileSystem final : public FileSystem {
 public:
  explicit AssetFileSystem(std::string prefix) : prefix_(std::move(prefix)) {}

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override { return std::vector<std::string>{}; }
  std::unique_ptr<FileSystem> clone_box() const override {
    return std::make_unique<AssetFileSystem>(prefix_);
  }

 private:
  std::string prefix_;
};

// Files held in memory in front of another file system. It cannot be cloned.
class OverlayFileSystem final : public FileSystem {
 public:
  OverlayFileSystem(std::unique_ptr<FileSystem> inner, std::map<std::string, Bytes> files)
      : inner_(std::move(inner)), files_(std::move(files)) {}

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override;
  // Panics: an overlay is never copied.
  std::unique_ptr<FileSystem> clone_box() const override;

 private:
  std::unique_ptr<FileSystem> inner_;
  std::map<std::string, Bytes> files_;
};

// A folder becomes a DirFileSystem; any other path is read whole and opened as a zip.
Result<std::unique_ptr<FileSystem>> fs_from_path(const std::string& path);
std::unique_ptr<FileSystem> fs_from_assets(std::string prefix);

// One component of a path text read by the Windows rules that chart archives and
// names typed on Windows follow: "/" and "\" both separate, runs of separators count once.
struct PathComponent {
  enum class Kind : std::uint8_t {
    Prefix,   // at the start only: "C:", "\\server\share", "\\.\COM1", "\\?\C:", "\\?\UNC\server\share"
    Root,     // a separator at the start or right after a prefix
    Current,  // "."
    Parent,   // ".."
    Name,
  };
  Kind kind;
  std::string_view text;  // a view into the path; the separator itself for Root
  bool operator==(const PathComponent&) const = default;
};

// Prefix extents: a letter and a colon; two leading separators then "?" or "." and a
// separator (verbatim or device) through the next name, and for "\\?\UNC\" through
// server and share; any other two leading separators (UNC) through server and share.
std::vector<PathComponent> split_path(std::string_view path);

// Joins `path` below `root` component by component: a prefix fails with
// "prefix inside dir", a NUL with "invalid path" (both InvalidInput), a ".." above the
// root with "path traversal" of kind PathTraversal. Roots and "." are skipped; a name is
// always put below the result, even one that reads as a drive ("a/C:x" gives root/a/C:x).
Result<std::filesystem::path> join_inside(const std::filesystem::path& root, std::string_view path);

// The relative path an archive entry name stands for, as names kept in order: "." is
// dropped; ".." drops the last name, and above the top fails; a prefix or root is dropped
// before the first name and fails after one; a NUL fails. Every failure is "invalid zip".
// `prefix` is set when a prefix was dropped.
Result<std::vector<std::string_view>> zip_entry_path(std::string_view name, bool* prefix = nullptr);

// A folder that existed when the handle was made.
class Dir {
 public:
  // Fails with "not dir" unless the path names a folder.
  static Result<Dir> open(std::filesystem::path path);
  const std::filesystem::path& path() const { return path_; }

  // Makes the folder `name` in this one: a single plain name (no separator, not "." or
  // ".."), one level, never over an existing entry of that name (AlreadyExists).
  Result<void> create_dir(std::string_view name) const;
  // Removes the entry at `path` (joined with join_inside) and, for a folder, everything in
  // it. Links are removed, never followed: neither a link on the way nor one inside the
  // folder leads the removal elsewhere. A path naming this folder itself is refused.
  Result<void> remove_dir_all(std::string_view path) const;

 private:
  explicit Dir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// Whether something exists at `path` joined below the folder (join_inside's errors are
// passed on unchanged).
Result<bool> exists_inside(const std::filesystem::path& dir, std::string_view path);
inline Result<bool> exists_inside(const Dir& dir, std::string_view path) {
  return exists_inside(dir.path(), path);
}

// Awaits exists(candidate): when present, moves the candidate out and yields it;
// otherwise yields nothing and leaves it as it was.
asio::awaitable<Result<std::optional<std::string>>> keep_if_exists(FileSystem& fs, std::string& candidate);

// The assets folder that AssetFileSystem reads under ("assets", relative to the working
// folder, unless set otherwise).
void set_assets_folder(std::filesystem::path folder);
std::filesystem::path assets_folder();

// The nearest folder, from the running executable's folder upwards, that holds an entry
// named "assets"; nullopt when none does.
std::optional<std::filesystem::path> find_assets_root();
// Makes `root` the working folder; when it cannot, keeps the previous one and logs a
// warning. False then.
bool enter_assets_root(const std::filesystem::path& root);
// Start-up: enters find_assets_root() when there is one (enter_assets_root) and sets the
// assets folder to "assets".
void init_assets();

}  // namespace engine::fs
